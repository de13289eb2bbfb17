package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.lang.management.LockInfo;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadInfo;
import java.lang.management.ThreadMXBean;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Calls on one network from several threads run one at a time, holding the network's monitor, and close() waits for
 * a running call; separate networks on separate threads give what one thread gets.
 */
class ThreadsTest {
    static final long JOIN_MILLIS = 120_000;
    static final int NODES = 40;
    static final int EDITED = 10;
    static final int OBSERVED = 30;

    @TempDir Path folder;

    /** NODES binary nodes, each with up to two parents among the five before it, tables drawn from a fixed seed. */
    static Network randomNetwork() {
        Random random = new Random(13);
        Network net = new Network();
        for (int i = 0; i < NODES; i++) net.addNode(NodeType.CPT.code(), "X" + i);
        for (int i = 1; i < NODES; i++) {
            int first = Math.max(0, i - 5) + random.nextInt(Math.min(i, 5));
            net.addArc(first, i);
            int second = Math.max(0, i - 5) + random.nextInt(Math.min(i, 5));
            if (second != first && random.nextBoolean()) net.addArc(second, i);
        }
        for (int i = 0; i < NODES; i++) {
            double[] table = new double[net.getNodeDefinition(i).length];
            for (int k = 0; k < table.length; k += 2) {
                table[k] = 0.05 + 0.9 * random.nextDouble();
                table[k + 1] = 1 - table[k];
            }
            net.setNodeDefinition(i, table);
        }
        return net;
    }

    static double[][] beliefs(Network net) {
        double[][] values = new double[NODES][];
        for (int i = 0; i < NODES; i++) values[i] = net.getNodeValue(i);
        return values;
    }

    static void assertSameBits(double[][] expected, double[][] actual) {
        // Without a tolerance, doubles compare bit for bit.
        for (int i = 0; i < expected.length; i++) assertArrayEquals(expected[i], actual[i], "node " + i);
    }

    /**
     * One edit that resizes the tables and values of the edited node and its children, and evidence set and cleared.
     * Holding the network's monitor makes the outcome added and deleted one step for every other thread.
     */
    static void edit(Network net) {
        synchronized (net) {
            net.addOutcome(EDITED, "Extra");
            net.setEvidence(OBSERVED, 0);
            net.deleteOutcome(EDITED, "Extra");
        }
        net.clearEvidence(OBSERVED);
    }

    interface Body {
        void run() throws Exception;
    }

    static Thread start(Body body, AtomicReference<Throwable> failure) {
        Thread thread = new Thread(() -> {
            try {
                body.run();
            } catch (Throwable e) {
                failure.compareAndSet(null, e);
            }
        });
        thread.setDaemon(true);
        thread.start();
        return thread;
    }

    static void join(Thread thread) throws InterruptedException {
        thread.join(JOIN_MILLIS);
        assertFalse(thread.isAlive(), thread + " still running");
    }

    /** Whether the thread comes to wait for the monitor of the object rather than ending without it. */
    static boolean waitsForMonitorOf(Thread thread, Object lock) throws InterruptedException {
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        long deadline = System.nanoTime() + JOIN_MILLIS * 1_000_000;
        while (System.nanoTime() < deadline) {
            ThreadInfo info = threads.getThreadInfo(thread.getId());
            if (info == null || info.getThreadState() == Thread.State.TERMINATED) return false;
            LockInfo awaited = info.getLockInfo();
            if (info.getThreadState() == Thread.State.BLOCKED && awaited != null
                && awaited.getIdentityHashCode() == System.identityHashCode(lock)) {
                return true;
            }
            Thread.sleep(1);
        }
        return false;
    }

    @Test
    void everyCallWaitsForTheNetworksLock() throws Exception {
        List<String> notWaiting = new ArrayList<>();
        int count = 0;
        for (Method method : Network.class.getDeclaredMethods()) {
            if (!Modifier.isPublic(method.getModifiers()) || !Modifier.isNative(method.getModifiers())) continue;
            count++;
            try (Network net = OverloadsTest.fixture()) {
                Object[] values = OverloadsTest.arguments(method, net, OverloadsTest.valid("B", net));
                AtomicReference<Throwable> failure = new AtomicReference<>();
                Thread caller;
                boolean waited;
                synchronized (net) {
                    caller = start(() -> {
                        try {
                            method.invoke(net, values);
                        } catch (InvocationTargetException e) {
                            // Refused or not, the call came back.
                        }
                    }, failure);
                    waited = waitsForMonitorOf(caller, net);
                }
                join(caller);
                assertEquals(null, failure.get(), method.toString());
                if (!waited) notWaiting.add(method.toString());
            }
        }
        // 128 of them for dynamic networks, equations, DeMorgan and MAU nodes; 88 draw, group and annotate the
        // network; 72 give its diagnostic and cost layers; 11 make copies, distributed EM, the log, user-defined
        // functions, relevance and confidence intervals.
        assertEquals(195 + 128 + 88 + 72 + 11, count);
        assertEquals(0, notWaiting.size(), "calls that did not wait, the first few: "
            + notWaiting.subList(0, Math.min(3, notWaiting.size())));
    }

    @Test
    void updateWhileEditingTheSameNetwork() throws Exception {
        final int updates = 1000;
        final int edits = 10000;
        try (Network shared = randomNetwork(); Network twin = randomNetwork()) {
            AtomicReference<Throwable> failure = new AtomicReference<>();
            CountDownLatch ready = new CountDownLatch(2);
            Thread updater = start(() -> {
                ready.countDown();
                ready.await();
                for (int i = 0; i < updates; i++) {
                    shared.updateBeliefs();
                    for (int node = 0; node < NODES; node++) {
                        // Never a state inside an edit.
                        assertEquals(2, shared.getOutcomeCount(EDITED));
                        try {
                            shared.getNodeValue(node);
                        } catch (VELOMException e) {
                            // An edit between the update and the read leaves the value invalid.
                            if (!e.getMessage().equals("Value not valid - node 'X" + node + "'")) throw e;
                        }
                    }
                }
            }, failure);
            Thread editor = start(() -> {
                ready.countDown();
                ready.await();
                for (int i = 0; i < edits; i++) edit(shared);
            }, failure);
            join(updater);
            join(editor);
            assertEquals(null, failure.get());
            for (int i = 0; i < edits; i++) edit(twin);
            shared.updateBeliefs();
            twin.updateBeliefs();
            assertSameBits(beliefs(twin), beliefs(shared));
            for (int node = 0; node < NODES; node++) {
                assertArrayEquals(twin.getNodeDefinition(node), shared.getNodeDefinition(node), "table of " + node);
            }
        }
    }

    @Test
    void closeDuringUpdate() throws Exception {
        Random random = new Random(5);
        for (int iteration = 0; iteration < 100; iteration++) {
            Network net = randomNetwork();
            net.setEvidence(OBSERVED, 1);
            AtomicInteger updates = new AtomicInteger();
            AtomicReference<Throwable> failure = new AtomicReference<>();
            AtomicReference<VELOMException> ending = new AtomicReference<>();
            Thread worker = start(() -> {
                try {
                    while (true) {
                        net.updateBeliefs();
                        updates.incrementAndGet();
                    }
                } catch (VELOMException e) {
                    ending.set(e);
                }
            }, failure);
            while (updates.get() == 0 && worker.isAlive()) Thread.onSpinWait();
            Thread.sleep(random.nextInt(3));
            net.close();
            join(worker);
            assertEquals(null, failure.get());
            assertEquals("The Network has been closed", ending.get().getMessage(), "iteration " + iteration);
            assertEquals(0, ending.get().getErrorCode());
        }
    }

    /** Beliefs after an update with evidence, then those of the network written to the file and read back. */
    static double[][] update(int algorithm, Path file) {
        try (Network net = randomNetwork(); Network copy = new Network()) {
            net.setBayesianAlgorithm(algorithm);
            net.setRandSeed(17);
            net.setEvidence(OBSERVED, 1);
            net.setEvidence(EDITED, 0);
            net.updateBeliefs();
            double[][] values = beliefs(net);
            net.writeFile(file.toString());
            copy.readFile(file.toString());
            copy.updateBeliefs();
            double[][] all = new double[2 * NODES][];
            System.arraycopy(values, 0, all, 0, NODES);
            System.arraycopy(beliefs(copy), 0, all, NODES, NODES);
            return all;
        }
    }

    @Test
    void separateNetworksOnTwoThreadsMatchOneThread() throws Exception {
        // 0: clustering; 10: the clique tree; 3: likelihood weighting, seeded.
        for (int algorithm : new int[] {0, 10, 3}) {
            final int repeats = 20;
            double[][] expected = update(algorithm, folder.resolve("single.net"));
            List<double[][]> results = new ArrayList<>();
            AtomicReference<Throwable> failure = new AtomicReference<>();
            List<Thread> threads = new ArrayList<>();
            for (int t = 0; t < 2; t++) {
                Path file = folder.resolve("thread" + t + ".net");
                threads.add(start(() -> {
                    for (int i = 0; i < repeats; i++) {
                        double[][] got = update(algorithm, file);
                        synchronized (results) {
                            results.add(got);
                        }
                    }
                }, failure));
            }
            for (Thread thread : threads) join(thread);
            assertEquals(null, failure.get());
            assertEquals(2 * repeats, results.size());
            for (double[][] got : results) assertSameBits(expected, got);
        }
    }
}
