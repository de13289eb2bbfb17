package velom;

import static velom.NetworkTest.assertFails;
import static velom.NetworkTest.networkOf;

import org.junit.jupiter.api.Test;

/**
 * The annealed MPE and MAP entries. The engine does not have the annealed search yet: every
 * request that reaches it is refused with -51, so these tests check what the binding does on
 * the way there (argument checks, their order, the tuning hand-over) and the reports.
 */
class AnnealedTest {
    static final String MPE_REFUSED = "VELOM error -51 in function AnnealedMPE";
    static final String MAP_REFUSED = "VELOM error -51 in function AnnealedMAP";

    static AnnealedMapTuning tuning(double speed) {
        AnnealedMapTuning tuning = new AnnealedMapTuning();
        tuning.speed = speed;
        tuning.kMAP = 3;
        tuning.kRFC = 0.25;
        tuning.randSeed = 12345;
        return tuning;
    }

    @Test
    void mostProbableExplanationReachesTheSearch() {
        try (Network net = networkOf("A", "B", "C")) {
            assertFails(MPE_REFUSED, -51, net::mostProbableExplanation);
        }
    }

    @Test
    void mapByHandlesWithEveryKindOfTuningReachesTheSearch() {
        try (Network net = networkOf("A", "B", "C")) {
            int[] mapNodes = {2, 0};
            // The network's own tuning, an accepted one, and one whose speed the network
            // refuses: a refused tuning is dropped without an error and the search still runs.
            assertFails(MAP_REFUSED, -51, () -> net.annealedMap(mapNodes, null));
            assertFails(MAP_REFUSED, -51, () -> net.annealedMap(mapNodes, tuning(0.9)));
            assertFails(MAP_REFUSED, -51, () -> net.annealedMap(mapNodes, tuning(1.0)));
            assertFails(MAP_REFUSED, -51, () -> net.annealedMap(new int[0], tuning(0.5)));
            // The MAP handles go to the engine unchecked by the binding; the engine refuses
            // those that name no node.
            assertFails("VELOM error -2 in function AnnealedMAP", -2, () -> net.annealedMap(new int[] {0, 3}, null));
            net.deleteNode("A");
            assertFails("VELOM error -2 in function AnnealedMAP", -2, () -> net.annealedMap(new int[] {0}, tuning(0.8)));
        }
    }

    @Test
    void mapByIdsResolvesEveryIdFirst() {
        try (Network net = networkOf("A", "B", "C")) {
            assertFails(MAP_REFUSED, -51, () -> net.annealedMap(new String[] {"C", "A"}, tuning(0.8)));
            assertFails(MAP_REFUSED, -51, () -> net.annealedMap(new String[] {"B"}, null));
            // An unknown id fails with the id, not with the search's refusal, wherever it stands.
            assertFails("Invalid node identifier: 'x'", 0, () -> net.annealedMap(new String[] {"x"}, tuning(0.8)));
            assertFails("Invalid node identifier: 'x'", 0, () -> net.annealedMap(new String[] {"A", "C", "x"}, null));
            assertFails("Invalid node identifier: null", 0, () -> net.annealedMap(new String[] {"A", null}, null));
        }
    }

    @Test
    void nullMapNodeArraysAreRefused() {
        try (Network net = networkOf("A", "B", "C")) {
            assertFails("MAP nodes array cannot be null", 0, () -> net.annealedMap((int[]) null, tuning(0.8)));
            assertFails("MAP nodes array cannot be null", 0, () -> net.annealedMap((String[]) null, null));
        }
    }

    @Test
    void closedNetworkIsNotReached() {
        Network net = networkOf("A", "B", "C");
        net.close();
        String closed = "The Network has been closed";
        assertFails(closed, 0, net::mostProbableExplanation);
        assertFails(closed, 0, () -> net.annealedMap(new int[] {0}, null));
        assertFails(closed, 0, () -> net.annealedMap(new String[] {"A"}, null));
    }
}
