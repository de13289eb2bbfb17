package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.HashSet;
import java.util.Random;
import java.util.Set;
import org.junit.jupiter.api.Test;

/** The annealed MAP search is seeded from its tuning object, never from the network's own seed. */
class AnnealedSeedTest {
    static final int NODES = 8;

    /**
     * Eight three-state nodes, node i a child of a random earlier node and of node i - 1, tables drawn from a
     * fixed generator: a landscape on which a short search ends in different places for different seeds.
     */
    static Network rugged() {
        Random random = new Random(3);
        Network net = new Network();
        for (int i = 0; i < NODES; i++) {
            net.addNode(NodeType.CPT.code(), "N" + i);
            net.addOutcome(i, "S2");
        }
        for (int i = 1; i < NODES; i++) {
            int parent = random.nextInt(i);
            net.addArc(parent, i);
            if (i > 2 && parent != i - 1) net.addArc(i - 1, i);
        }
        for (int i = 0; i < NODES; i++) {
            double[] table = new double[net.getNodeDefinition(i).length];
            for (int row = 0; row < table.length; row += 3) {
                double sum = 0;
                for (int j = 0; j < 3; j++) sum += table[row + j] = 0.05 + random.nextDouble();
                for (int j = 0; j < 3; j++) table[row + j] /= sum;
            }
            net.setNodeDefinition(i, table);
        }
        return net;
    }

    /** The joint probability of a full assignment, as the product of each node's table entry. */
    static double joint(Network net, int[] outcomes) {
        double product = 1.0;
        for (int i = 0; i < NODES; i++) {
            int row = 0;
            for (int parent : net.getParents(i)) row = row * 3 + outcomes[parent];
            product *= net.getNodeDefinition(i)[row * 3 + outcomes[i]];
        }
        return product;
    }

    static AnnealedMapTuning shortSearch(int seed) {
        AnnealedMapTuning tuning = new AnnealedMapTuning();
        tuning.iReheatSteps = 1;
        tuning.iStopSteps = 1;
        tuning.speed = 0.5;
        tuning.randSeed = seed;
        return tuning;
    }

    @Test
    void theTuningSeedRepeatsTheSearchAndTheNetworkSeedDoesNotMatter() {
        int[] all = {0, 1, 2, 3, 4, 5, 6, 7};
        try (Network net = rugged()) {
            Set<String> assignments = new HashSet<>();
            for (int seed = 1; seed <= 20; seed++) {
                AnnealedMapResults first = net.annealedMap(all, shortSearch(seed));
                net.setRandSeed(seed * 7919);
                AnnealedMapResults again = net.annealedMap(all, shortSearch(seed));
                assertArrayEquals(first.outcomes, again.outcomes, "seed " + seed);
                assertEquals(first.firstScore, again.firstScore, "seed " + seed);
                // Without evidence the first score is the joint probability of the assignment, the second 1.
                assertEquals(joint(net, first.outcomes), first.firstScore, 1e-12, "seed " + seed);
                assertEquals(1.0, first.secondScore, 1e-12);
                assignments.add(Arrays.toString(first.outcomes));
            }
            assertTrue(assignments.size() >= 2, "every seed ended in " + assignments);
            // Whatever the network's seed, the search with tuning seed 5 ends in the same place.
            net.setRandSeed(0);
            int[] reference = net.annealedMap(all, shortSearch(5)).outcomes;
            for (int networkSeed : new int[] {1, 5, -3, Integer.MAX_VALUE}) {
                net.setRandSeed(networkSeed);
                assertArrayEquals(reference, net.annealedMap(all, shortSearch(5)).outcomes, "network seed " + networkSeed);
            }
            // The most probable explanation and a search without tuning still answer consistently.
            MpeResults mpe = net.mostProbableExplanation();
            int[] outcomes = new int[NODES];
            for (int i = 0; i < mpe.nodes.length; i++) outcomes[mpe.nodes[i]] = mpe.outcomes[i];
            assertEquals(joint(net, outcomes), mpe.firstScore, 1e-12);
            AnnealedMapResults untuned = net.annealedMap(all, null);
            assertEquals(joint(net, untuned.outcomes), untuned.firstScore, 1e-12);
        }
    }
}
