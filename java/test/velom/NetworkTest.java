package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static velom.Fixtures.CPT;
import static velom.Fixtures.TRUTH_TABLE;
import static velom.Fixtures.networkOf;

import java.util.Random;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Consumer;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;

/**
 * Ownership of the native network, settings, texts and identifiers between Java's UTF-16 and the engine's UTF-8,
 * nodes and their handles, arcs, type changes and marginalisation.
 */
class NetworkTest {
    /** An owner whose "native object" is a counter of releases. */
    private static final class Probe extends Wrapper {
        Probe(long address, AtomicInteger released) {
            attachNative(address, freed -> {
                assertEquals(address, freed);
                released.incrementAndGet();
            });
        }
    }

    @Test
    void closeReleasesExactlyOnce() {
        AtomicInteger released = new AtomicInteger();
        Probe probe = new Probe(1234, released);
        assertEquals(1234, probe.ptrNative);
        assertThrows(IllegalStateException.class, () -> probe.attachNative(1, freed -> {}));
        probe.close();
        probe.close();
        assertEquals(1, released.get());
        assertEquals(0, probe.ptrNative);
        assertEquals("2.4.0", Wrapper.NATIVE_VERSION);
        Network other = new Network();
        try (Network net = Fixtures.networkOf("A")) {
            assertEquals(0, other.getNodeCount());
            other.close();
            assertEquals(0, other.ptrNative);
            assertEquals(1, net.getNodeCount());
        }
    }

    @Test
    void settingsOfANewNetworkAndTheirSetters() {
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
        }
    }

    @Test
    void nodesByIdAndWalkingTheHandles() {
        try (Network net = new Network()) {
            assertEquals(-1, net.getFirstNode());
            assertArrayEquals(new int[0], net.getAllNodes());
            assertEquals(0, net.addNode(CPT));
            assertEquals(1, net.addNode(CPT, null));
            assertEquals(2, net.addNode(CPT, "C"));
            net.setNodeId(2, "Cz");
            net.deleteNode(0);
            assertEquals(2, net.getNodeCount());
            assertEquals(1, net.getFirstNode());
            assertArrayEquals(new int[] {2, -1, -1, -1}, new int[] {net.getNextNode(1), net.getNextNode(2),
                net.getNextNode(-5), net.getNextNode(1000)});
            assertArrayEquals(new int[] {1, 2}, net.getAllNodes());
            assertEquals(1.0, net.probEvidence(), 1e-12);
            assertEquals(0, net.addNode(TRUTH_TABLE, "New"));
            net.deleteNode("Cz");
            assertArrayEquals(new String[] {"New", net.getNodeId(1)}, net.getAllNodeIds());
        }
    }

    @Test
    void arcsTypeChangesAndMarginalisation() {
        try (Network net = networkOf("A", "B", "Ñandú", "D")) {
            int a = 0, b = 1, c = 2, d = 3;
            net.addArc(c, d);
            net.addArc(a, d);
            net.addArc(b, d);
            net.addArc(a, b);
            assertArrayEquals(new int[] {c, a, b}, net.getParents(d));
            assertArrayEquals(new String[] {"Ñandú", "A", "B"}, net.getParentIds(d));
            assertArrayEquals(new int[] {d, b}, net.getChildren(a));
            assertArrayEquals(new String[] {"D", "B"}, net.getChildIds(a));
            assertArrayEquals(new String[0], net.getChildIds(d));
            net.deleteArc(c, d);
            assertArrayEquals(new int[0], net.getChildren(c));
            net.setEvidence(a, 1);
            net.setNodeType(a, TRUTH_TABLE);
            assertArrayEquals(new int[] {TRUTH_TABLE, CPT}, new int[] {net.getNodeType(a), net.getNodeType(b)});
            net.marginalizeNode(b);
            assertArrayEquals(new String[] {"A", "Ñandú", "D"}, net.getAllNodeIds());
            assertArrayEquals(new int[] {a}, net.getParents(d));
            assertEquals(1, net.getEvidence(a));
        }
    }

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
        try (Network net = Fixtures.networkOf("A", "B")) {
            assertNull(net.getNodeDescription(0));
            for (String text : new String[] {"", "plain", "Größe", "温度", "x😀y", "e\u0301", "tab\tand\nnewline",
                "\u007f\u0080\u07ff\u0800\uffff"}) {
                net.setName(text);
                net.setNodeName(0, text);
                net.setNodeDescription(0, text);
                net.setNodeDescription(1, text + "!");
                assertArrayEquals(new String[] {text, text, text, text + "!"}, new String[] {net.getName(),
                    net.getNodeName(0), net.getNodeDescription(0), net.getNodeDescription(1)});
            }
            assertNull(net.getDescription());
            for (int i = 0; i < 300; ++i) {
                String text = randomText(random, 1 + random.nextInt(40), false);
                net.setDescription(text);
                net.setNodeName(0, text);
                assertArrayEquals(new String[] {text, text}, new String[] {net.getDescription(), net.getNodeName(0)});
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
            assertEquals(204, ids.length);
            for (int h = 0; h < ids.length; ++h) assertEquals(net.getNodeId(h), ids[h]);
            assertEquals("x😀", ids[2]);
        }
    }
}
