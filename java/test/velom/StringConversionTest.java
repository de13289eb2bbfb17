package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static velom.NetworkTest.CPT;
import static velom.NetworkTest.assertFails;

import java.util.Random;
import org.junit.jupiter.api.Test;

class StringConversionTest {
    /** A random code point of the plane mix: ASCII, Latin, CJK, supplementary planes; no surrogates. */
    private static int randomCodePoint(Random random) {
        switch (random.nextInt(4)) {
            case 0:
                return 0x20 + random.nextInt(0x5f);
            case 1:
                return 0xa0 + random.nextInt(0x700);
            case 2:
                return 0x4e00 + random.nextInt(0x5000);
            default:
                return 0x10000 + random.nextInt(0x100000 - 0x10000);
        }
    }

    private static String randomText(Random random, int length) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < length; ++i) {
            text.appendCodePoint(randomCodePoint(random));
        }
        return text.toString();
    }

    /** A valid identifier: first a letter or a non-ASCII code point, then letters, digits, '_' or non-ASCII. */
    private static String randomIdentifier(Random random, int length) {
        String ascii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        StringBuilder id = new StringBuilder();
        for (int i = 0; i < length; ++i) {
            int pick = random.nextInt(3);
            if (pick == 0) {
                id.append(ascii.charAt(random.nextInt(ascii.length())));
            } else if (pick == 1 && i > 0) {
                id.append("0123456789_".charAt(random.nextInt(11)));
            } else {
                int cp;
                do {
                    cp = randomCodePoint(random);
                } while (cp < 0x80);
                id.appendCodePoint(cp);
            }
        }
        return id.toString();
    }

    @Test
    void textsRoundTripUnchanged() {
        Random random = new Random(20240611L);
        try (Network net = new Network()) {
            int node = net.addNode(CPT, "A");
            String[] fixed = {"", "plain", "Größe", "温度", "x😀y", "e\u0301", "tab\tand\nnewline", "\u007f\u0080\u07ff\u0800\uffff"};
            for (String text : fixed) {
                net.setName(text);
                assertEquals(text, net.getName());
                net.setNodeName(node, text);
                assertEquals(text, net.getNodeName(node));
            }
            for (int i = 0; i < 300; ++i) {
                String text = randomText(random, 1 + random.nextInt(40));
                net.setDescription(text);
                assertEquals(text, net.getDescription());
                net.setNodeName("A", text);
                assertEquals(text, net.getNodeName("A"));
            }
        }
    }

    @Test
    void identifiersRoundTripAndFindTheirNode() {
        Random random = new Random(77L);
        try (Network net = new Network()) {
            String[] fixed = {"Ñandú", "温度", "x😀", "a_1"};
            for (String id : fixed) {
                int h = net.addNode(CPT, id);
                assertEquals(id, net.getNodeId(h));
                assertEquals(h, net.getNode(id));
            }
            net.setId("Réseau_😀");
            assertEquals("Réseau_😀", net.getId());
            for (int i = 0; i < 200; ++i) {
                String id = randomIdentifier(random, 1 + random.nextInt(12)) + "_" + i;
                int h = net.addNode(CPT, null);
                net.setNodeId(h, id);
                assertEquals(id, net.getNodeId(h));
                assertEquals(h, net.getNode(id));
            }
            // The ids come back in handle order, as Java strings equal to those given.
            String[] ids = net.getAllNodeIds();
            int[] handles = net.getAllNodes();
            assertEquals(handles.length, ids.length);
            for (int i = 0; i < ids.length; ++i) {
                assertEquals(net.getNodeId(handles[i]), ids[i]);
            }
            assertEquals("x😀", ids[2]);
        }
    }

    @Test
    void unpairedSurrogatesAndNullStringsFail() {
        try (Network net = new Network()) {
            net.addNode(CPT, "A");
            String[] broken = {"\ud800", "a\udc00b", "\ud83dx", "ok\ud83d"};
            for (String text : broken) {
                assertFails("Invalid UTF-16", 0, () -> net.setName(text));
                assertFails("Invalid UTF-16", 0, () -> net.setNodeName("A", text));
                assertFails("Invalid UTF-16", 0, () -> net.setId(text));
                assertFails("Invalid UTF-16", 0, () -> net.getNode(text));
            }
            assertEquals("Unnamed", net.getName());
            assertFails("Unexpected null Java string.", 0, () -> net.setNodeName(0, null));
            assertFails("Unexpected null Java string.", 0, () -> net.setNodeId(0, null));
        }
    }

    @Test
    void messagesCarryNonAsciiIdentifiersIntact() {
        try (Network net = new Network()) {
            net.addNode(CPT, "温度");
            assertFails("Invalid node identifier: 'y😀'", 0, () -> net.getNode("y😀"));
            assertFails("Invalid node identifier: 'Größe'", 0, () -> net.getNodeName("Größe"));
            assertFails("Identifier '1😀' is invalid - it should start with a letter and contain only letters, "
                    + "digits and underscores", 0, () -> net.addNode(CPT, "1😀"));
            assertFails("VELOM error -2 in function AddNode", -2, () -> net.addNode(CPT, "温度"));
        }
    }
}
