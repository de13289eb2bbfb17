package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.util.Arrays;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;

/**
 * A million-node chain built through addNode and addArc, and a dynamic network of 50,000 slices read from a small
 * document, each given evidence and updated on a thread with a 256 KB stack, against the forward-backward recursion.
 */
class DeepNetworkTest {
    static final long STACK_BYTES = 256 * 1024;
    static final long JOIN_MILLIS = 600_000;
    static final double[] PRIOR = {0.6, 0.4};
    static final double[][] MOVE = {{0.9, 0.1}, {0.25, 0.75}};

    /** Runs the work on a thread of its own with a small stack and rethrows what it threw. */
    static void onSmallStack(Runnable work) throws InterruptedException {
        AtomicReference<Throwable> failure = new AtomicReference<>();
        Thread thread = new Thread(null, () -> {
            try {
                work.run();
            } catch (Throwable thrown) {
                failure.set(thrown);
            }
        }, "small-stack", STACK_BYTES);
        thread.start();
        thread.join(JOIN_MILLIS);
        assertFalse(thread.isAlive(), "the work did not finish");
        if (failure.get() instanceof Error) throw (Error) failure.get();
        if (failure.get() != null) throw new AssertionError(failure.get());
    }

    /**
     * P(state 0) per position of a two-state chain with the prior and move tables, given 0 or 1 for an observed
     * position and -1 for an unobserved one (scaled forward and backward recursions).
     */
    static double[] forwardBackward(int[] observed) {
        int n = observed.length;
        double[][] alpha = new double[n][2];
        double[][] beta = new double[n][2];
        for (int s = 0; s < n; s++) {
            double sum = 0;
            for (int x = 0; x < 2; x++) {
                double reach = s == 0 ? PRIOR[x] : alpha[s - 1][0] * MOVE[0][x] + alpha[s - 1][1] * MOVE[1][x];
                alpha[s][x] = observed[s] < 0 || observed[s] == x ? reach : 0;
                sum += alpha[s][x];
            }
            alpha[s][0] /= sum;
            alpha[s][1] /= sum;
        }
        beta[n - 1][0] = beta[n - 1][1] = 1;
        for (int s = n - 2; s >= 0; s--) {
            for (int x = 0; x < 2; x++) {
                beta[s][x] = 0;
                for (int y = 0; y < 2; y++)
                    if (observed[s + 1] < 0 || observed[s + 1] == y) beta[s][x] += MOVE[x][y] * beta[s + 1][y];
            }
            double sum = beta[s][0] + beta[s][1];
            beta[s][0] /= sum;
            beta[s][1] /= sum;
        }
        double[] posterior = new double[n];
        for (int s = 0; s < n; s++) {
            double a = alpha[s][0] * beta[s][0];
            posterior[s] = a / (a + alpha[s][1] * beta[s][1]);
        }
        return posterior;
    }

    static final double[] TABLE = {MOVE[0][0], MOVE[0][1], MOVE[1][0], MOVE[1][1]};

    @Test
    void millionNodeChain() throws InterruptedException {
        final int length = 1_000_000;
        onSmallStack(() -> {
            try (Network net = new Network()) {
                for (int i = 0; i < length; i++) {
                    net.addNode(NodeType.CPT.code(), "x" + i);
                    if (i > 0) {
                        net.addArc(i - 1, i);
                        net.setNodeDefinition(i, TABLE);
                    }
                }
                net.setNodeDefinition(0, PRIOR);
                net.setEvidence(length - 1, 1);
                net.setEvidence(0, 0);
                net.setBayesianAlgorithm(BeliefAlgorithm.POLYTREE.code());
                net.updateBeliefs();
                int[] observed = new int[length];
                Arrays.fill(observed, -1);
                observed[0] = 0;
                observed[length - 1] = 1;
                double[] posterior = forwardBackward(observed);
                for (int i = 1; i < length - 1; i += 9973)
                    assertEquals(posterior[i], net.getNodeValue(i)[0], 1e-9, "x" + i);
            }
        });
    }

    @Test
    void fiftyThousandSlices() throws InterruptedException {
        final int slices = 50_000;
        String document = "<?xml version=\"1.0\"?>\n<velom version=\"1.0\" id=\"Long\">\n<nodes>\n"
                + "<cpt id=\"X\" dynamic=\"plate\">\n<state id=\"a\" />\n<state id=\"b\" />\n"
                + "<probabilities>0.6 0.4</probabilities>\n</cpt>\n</nodes>\n"
                + "<dynamic numslices=\"" + slices + "\">\n<cpt id=\"X\" order=\"1\">\n<parents>X</parents>\n"
                + "<probabilities>0.9 0.1 0.25 0.75</probabilities>\n</cpt>\n</dynamic>\n</velom>\n";
        onSmallStack(() -> {
            try (Network net = new Network()) {
                net.readString(document);
                // Evidence on the plate node is the first slice's: relevance reasoning walks all the copies after it.
                net.setEvidence("X", "b");
                net.setBayesianAlgorithm(BeliefAlgorithm.POLYTREE.code());
                net.updateBeliefs();
                double[] rows = net.getNodeValue("X");
                assertEquals(2 * slices, rows.length);
                int[] observed = new int[slices];
                Arrays.fill(observed, -1);
                observed[0] = 1;
                double[] posterior = forwardBackward(observed);
                for (int s = 0; s < slices; s += 997) assertEquals(posterior[s], rows[2 * s], 1e-9, "slice " + s);
            }
        });
    }
}
