package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.Test;

/** Outcome and node ids that a written file could not give back are refused. */
class OutcomeIdsReadBackTest {
    @Test
    void takenAndNulHoldingIdsAreRefused() {
        try (Network net = Fixtures.networkOf("né中", "B")) {
            net.addArc(0, 1);
            // Ids the node already has: -2, the outcomes as they were.
            for (Runnable call : new Runnable[] {() -> net.addOutcome(0, "State1"),
                                                 () -> net.insertOutcome(0, 0, "State0"),
                                                 () -> net.addOutcome("B", "State0")}) {
                VELOMException refused = assertThrows(VELOMException.class, call::run);
                assertEquals(Status.OUT_OF_RANGE.code(), refused.getErrorCode(), refused.getMessage());
            }
            assertArrayEquals(new String[] {"State0", "State1"}, net.getOutcomeIds(0));
            // A NUL would cut the id short: refused, never taken as "a".
            VELOMException nul = assertThrows(VELOMException.class, () -> net.addOutcome(0, "a\0b"));
            assertEquals("A string argument of Network.addOutcome holds the character U+0000, which no native text "
                + "can hold", nul.getMessage());
            assertThrows(VELOMException.class, () -> net.addNode(NodeType.CPT.code(), "né中\0x"));
            assertThrows(VELOMException.class, () -> net.setOutcomeId(0, 0, "State1\0"));
            assertThrows(VELOMException.class, () -> net.getNode("B\0"));
            assertEquals(2, net.getNodeCount());
        }
    }
}
