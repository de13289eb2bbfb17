package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static velom.Fixtures.TOLERANCE;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Networks as XML text and in the XML and XMLBIF files. */
class XmlStringTest {
    @TempDir Path folder;

    /** A -> B with non-round numbers; by hand P(B = b0) = 0.125 * 0.3 + 0.875 * 0.6 = 0.5625. */
    static Network handKnown() {
        Network net = Fixtures.networkOf("A", "B");
        net.addArc("A", "B");
        net.setNodeDefinition(0, new double[] {0.125, 0.875});
        net.setNodeDefinition(1, new double[] {0.3, 0.7, 0.6, 0.4});
        net.setNodeName(1, "Second node");
        return net;
    }

    static void assertHandKnownBeliefs(Network net) {
        net.updateBeliefs();
        assertArrayEquals(new double[] {0.125, 0.875}, net.getNodeValue("A"), TOLERANCE);
        assertArrayEquals(new double[] {0.5625, 0.4375}, net.getNodeValue("B"), TOLERANCE);
    }

    @Test
    void stringsRoundTripWithAndWithoutTheFrontEnd() {
        try (Network net = handKnown()) {
            String full = net.writeString(), min = net.writeMinString();
            assertTrue(full.contains("<narvo"), full);
            assertFalse(min.contains("<extensions>"), min);
            assertFalse(min.contains("<!--"), min);
            // The same document less the comment and the extension element.
            String stripped = full.replaceAll("<!--[^\n]*-->\n", "").replaceAll("(?s)\t<extensions>.*</extensions>\n", "");
            assertEquals(stripped, min);
            assertFalse(Pattern.compile("\\d,\\d").matcher(full).find(), full);
            try (Network back = new Network()) {
                back.readString(full);
                assertHandKnownBeliefs(back);
                assertEquals("Second node", back.getNodeName("B"));
                assertEquals(full, back.writeString());
                back.readString(min);
                assertHandKnownBeliefs(back);
                assertEquals("B", back.getNodeName("B"));
            }
        }
    }

    @Test
    void filesByExtension() throws Exception {
        try (Network net = handKnown()) {
            // XMLBIF names variables by their names, which the reader makes into ids.
            Path bif = folder.resolve("named.bif");
            net.writeFile(bif.toString());
            try (Network back = new Network()) {
                back.readFile(bif.toString());
                assertEquals("Second_node", back.getNodeId(1));
            }
            net.setNodeName(1, "B");
            for (String name : new String[] {"n.xzun", "n.XZUN", "n.bif"}) {
                Path file = folder.resolve(name);
                net.writeFile(file.toString());
                assertTrue(Files.size(file) > 0, name);
                try (Network back = new Network()) {
                    back.readFile(file.toString());
                    assertHandKnownBeliefs(back);
                }
            }
        }
    }

    @Test
    void aFailedReadReportsTheLoggedLines() {
        try (Network net = new Network()) {
            VELOMException e = assertThrows(VELOMException.class,
                () -> net.readString("<velom version=\"1.0\" id=\"N\"><nodes><cpt id=\"a\"><parents>z</parents>"));
            assertEquals("VELOM error -103 in function ReadString. \n"
                    + "Error at 1, 57: Node parent not found: 'z'", e.getMessage());
        }
    }
}
