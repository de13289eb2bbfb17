package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;

import java.util.Random;
import org.junit.jupiter.api.Test;

/** Texts and identifiers between Java's UTF-16 and the engine's UTF-8, in both directions. */
class StringConversionTest {
    /** A random code point of the plane mix: ASCII, Latin, CJK, supplementary planes; no surrogates. */
    static int randomCodePoint(Random random) {
        int[][] ranges = {{0x20, 0x5f}, {0xa0, 0x700}, {0x4e00, 0x5000}, {0x10000, 0x100000 - 0x10000}};
        int[] range = ranges[random.nextInt(4)];
        return range[0] + random.nextInt(range[1]);
    }

    /** A random text, or a valid identifier: first a letter or a non-ASCII code point, then also digits and '_'. */
    static String randomText(Random random, int length, boolean identifier) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < length; ++i) {
            int pick = identifier ? random.nextInt(3) : 2;
            if (pick == 0) {
                text.append("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ".charAt(random.nextInt(52)));
            } else if (pick == 1 && i > 0) {
                text.append("0123456789_".charAt(random.nextInt(11)));
            } else {
                int cp;
                do cp = randomCodePoint(random); while (identifier && cp < 0x80);
                text.appendCodePoint(cp);
            }
        }
        return text.toString();
    }

    @Test
    void textsRoundTripUnchanged() {
        Random random = new Random(20240611L);
        try (Network net = new Network()) {
            int node = net.addNode(CPT, "A");
            for (String text : new String[] {"", "plain", "Größe", "温度", "x😀y", "e\u0301", "tab\tand\nnewline",
                "\u007f\u0080\u07ff\u0800\uffff"}) {
                net.setName(text);
                net.setNodeName(node, text);
                assertArrayEquals(new String[] {text, text}, new String[] {net.getName(), net.getNodeName(node)});
            }
            for (int i = 0; i < 300; ++i) {
                String text = randomText(random, 1 + random.nextInt(40), false);
                net.setDescription(text);
                net.setNodeName(node, text);
                assertArrayEquals(new String[] {text, text}, new String[] {net.getDescription(), net.getNodeName(node)});
            }
        }
    }

    @Test
    void identifiersRoundTripAndFindTheirNode() {
        Random random = new Random(77L);
        try (Network net = new Network()) {
            for (String id : new String[] {"Ñandú", "温度", "x😀", "a_1"}) {
                int h = net.addNode(CPT, id);
                assertEquals(id, net.getNodeId(h));
                assertEquals(h, net.getNode(id));
            }
            net.setId("Réseau_😀");
            assertEquals("Réseau_😀", net.getId());
            for (int i = 0; i < 200; ++i) {
                String id = randomText(random, 1 + random.nextInt(12), true) + "_" + i;
                int h = net.addNode(CPT, null);
                net.setNodeId(h, id);
                assertEquals(id, net.getNodeId(h));
                assertEquals(h, net.getNode(id));
            }
            // The ids come back in handle order, as Java strings equal to those given.
            String[] ids = net.getAllNodeIds();
            int[] handles = net.getAllNodes();
            assertEquals(handles.length, ids.length);
            for (int i = 0; i < ids.length; ++i) assertEquals(net.getNodeId(handles[i]), ids[i]);
            assertEquals("x😀", ids[2]);
        }
    }

    @Test
    void brokenAndNullStringsFailAndMessagesKeepNonAsciiIds() {
        try (Network net = new Network()) {
            net.addNode(CPT, "温度");
            for (String text : new String[] {"\ud800", "a\udc00b", "\ud83dx", "ok\ud83d"}) {
                assertFails("Invalid UTF-16", 0, () -> net.setName(text), () -> net.setNodeName(0, text),
                    () -> net.setId(text), () -> net.getNode(text));
            }
            assertEquals("Unnamed", net.getName());
            assertFails(NetworkTest.NULL_STRING, 0, () -> net.setNodeName(0, null), () -> net.setNodeId(0, null));
            assertFails("Invalid node identifier: 'y😀'", 0, () -> net.getNode("y😀"));
            assertFails("Invalid node identifier: 'Größe'", 0, () -> net.getNodeName("Größe"));
            assertFails("Identifier '1😀" + NetworkTest.INVALID_ID, 0, () -> net.addNode(CPT, "1😀"));
            assertFails("VELOM error -2 in function AddNode", -2, () -> net.addNode(CPT, "温度"));
        }
    }
}
