package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static velom.Refusals.engine;

import java.util.Random;
import java.util.function.Consumer;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;

/** The settings of a network, and texts and identifiers between Java's UTF-16 and the engine's UTF-8. */
class NetworkTest {
    /** A random code point of the plane mix: ASCII, Latin, CJK, supplementary planes; no surrogates. */
    static int randomCodePoint(Random random) {
        int[][] ranges = {{0x20, 0x5f}, {0xa0, 0x700}, {0x4e00, 0x5000}, {0x10000, 0x100000 - 0x10000}};
        int[] range = ranges[random.nextInt(4)];
        return range[0] + random.nextInt(range[1]);
    }

    /** A valid identifier: first a letter or a non-ASCII code point, then also digits and '_'. */
    static String randomIdentifier(Random random, int length) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < length; ++i) {
            int pick = random.nextInt(3);
            if (pick == 0) {
                text.append("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ".charAt(random.nextInt(52)));
            } else if (pick == 1 && i > 0) {
                text.append("0123456789_".charAt(random.nextInt(11)));
            } else {
                int cp;
                do cp = randomCodePoint(random); while (cp < 0x80);
                text.appendCodePoint(cp);
            }
        }
        return text.toString();
    }

    @Test
    void settingsTextsAndIdentifiersOfANewNetwork() {
        Random random = new Random(77L);
        try (Network net = new Network()) {
            // Each setting: getter, setter, the value of a new network, a value it takes, values it drops.
            record Setting(Supplier<Object> get, Consumer<Object> set, Object initial, Object taken, Object... dropped) {}
            Setting[] settings = {
                new Setting(net::getRandSeed, v -> net.setRandSeed((int) v), 0, -77),
                new Setting(net::getSampleCount, v -> net.setSampleCount((int) v), 10000, 250, 0),
                new Setting(net::getDiscretizationSampleCount, v -> net.setDiscretizationSampleCount((int) v), 10000, 12,
                    -3),
                new Setting(net::isZeroAvoidanceEnabled, v -> net.setZeroAvoidanceEnabled((boolean) v), true, false),
                new Setting(net::isOutlierRejectionEnabled, v -> net.setOutlierRejectionEnabled((boolean) v), false, true),
                new Setting(net::isNoisyDecompositionEnabled, v -> net.setNoisyDecompositionEnabled((boolean) v), false,
                    true),
                new Setting(net::getNoisyDecompositionLimit, v -> net.setNoisyDecompositionLimit((int) v), 4, -5),
                new Setting(net::getBayesianAlgorithm, v -> net.setBayesianAlgorithm((int) v), 0, 12, 13, -1),
                new Setting(net::getInfluenceDiagramAlgorithm, v -> net.setInfluenceDiagramAlgorithm((int) v), 0, 1, 2)};
            for (Setting s : settings) assertEquals(s.initial(), s.get().get());
            for (Setting s : settings) s.set().accept(s.taken());
            for (Setting s : settings) {
                for (Object value : s.dropped()) s.set().accept(value);
                assertEquals(s.taken(), s.get().get());
            }
            for (String id : new String[] {"Ñandú", "温度", "x😀", "a_1"}) {
                int h = net.addNode(NodeType.CPT.code(), id);
                assertEquals(id, net.getNodeId(h));
                assertEquals(h, net.getNode(id));
            }
            // Texts on the network and the nodes 0 and 1.
            assertNull(net.getNodeDescription(0));
            assertNull(net.getDescription());
            for (String text : new String[] {"", "plain", "Größe", "温度", "x😀y", "e\u0301", "tab\tand\nnewline",
                "\u007f\u0080\u07ff\u0800\uffff"}) {
                net.setName(text);
                net.setDescription(text);
                net.setNodeName(0, text);
                net.setNodeDescription(0, text);
                net.setNodeDescription(1, text + "!");
                assertArrayEquals(new String[] {text, text, text, text, text + "!"}, new String[] {net.getName(),
                    net.getDescription(), net.getNodeName(0), net.getNodeDescription(0), net.getNodeDescription(1)});
            }
            net.setId("Réseau_😀");
            assertEquals("Réseau_😀", net.getId());
            for (int i = 0; i < 200; ++i) {
                String id = randomIdentifier(random, 1 + random.nextInt(12)) + "_" + i;
                int h = net.addNode(NodeType.CPT.code(), null);
                net.setNodeId(h, id);
                assertEquals(id, net.getNodeId(h));
                assertEquals(h, net.getNode(id));
            }
            // The ids come back in handle order, as Java strings equal to those given.
            String[] ids = net.getAllNodeIds();
            assertEquals(204, ids.length);
            for (int h = 0; h < ids.length; ++h) assertEquals(net.getNodeId(h), ids[h]);
            assertEquals("x😀", ids[2]);
        }
    }

    /** The probability of the evidence: by hand on A -> B with B = b0, 0.125 x 0.3 + 0.875 x 0.6; with a utility node, refused as -42. */
    @Test
    void probabilityOfTheEvidence() {
        try (Network net = NetworkMiscTest.pair()) {
            net.setEvidence("B", 0);
            assertEquals(0.5625, net.probEvidence(), 1e-12);
            int utility = net.addNode(NodeType.TABLE.code(), "U");
            net.addArc(0, utility);
            Refusals.check(() -> "", engine("utility node", net::probEvidence, -42, "ProbEvidence",
                "\nThe probability of evidence cannot be computed with node 'U' of type TABLE"));
        }
    }
}
