package velom;

import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.lang.ref.PhantomReference;
import java.lang.ref.Reference;
import java.lang.ref.ReferenceQueue;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Native networks are freed by close, and by the Cleaner once a Network is unreachable: the resident memory, read
 * after a warm-up and after each run, grows by less than the bound. Run on its own (by its tag), the heap fixed.
 */
@Tag("native-memory")
class NativeMemoryTest {
    static final int CLOSED_NETWORKS = 100_000;
    static final int ABANDONED_NETWORKS = 10_000;
    static final int NODES_PER_ABANDONED_NETWORK = 5;
    // Abandoned networks are left to the Cleaner in batches this size, each collected in turn.
    static final int BATCH = 1_000;
    // Allowed growth per run, in kB. A correct build grows by a few MB at most; a leak of every network of a run is
    // at least twice this: without freeing, an empty network held about 1.6 kB, one of five nodes about 7 kB.
    static final long GROWTH_BOUND_KB = 32 * 1024;
    // Readings, a tenth of a second apart, while the Cleaner catches up with the last batch.
    static final int SETTLE_READINGS = 50;

    static long residentKb() throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.substring(6).replace("kB", "").trim());
        }
        throw new IOException("/proc/self/status has no VmRSS line");
    }

    /** Makes networks of a few nodes and drops them, then waits until the collector has found each unreachable. */
    static void abandon(int count) throws InterruptedException {
        ReferenceQueue<Network> collected = new ReferenceQueue<>();
        for (int start = 0; start < count; start += BATCH) {
            List<PhantomReference<Network>> batch = new ArrayList<>(BATCH);
            for (int i = 0; i < BATCH; i++) {
                Network net = new Network();
                for (int n = 0; n < NODES_PER_ABANDONED_NETWORK; n++) net.addNode(NodeType.CPT.code(), "N" + n);
                batch.add(new PhantomReference<>(net, collected));
            }
            for (int pending = batch.size(); pending > 0;) {
                System.gc();
                for (Reference<? extends Network> found; (found = collected.remove(100)) != null; pending--) {
                    batch.remove(found);
                }
            }
        }
    }

    /** The resident set once within the bound of the baseline, or the last reading: a leak never comes back under. */
    static long settledResidentKb(long baselineKb) throws IOException, InterruptedException {
        long resident = residentKb();
        for (int i = 0; i < SETTLE_READINGS && resident - baselineKb >= GROWTH_BOUND_KB; i++) {
            System.gc();
            Thread.sleep(100);
            resident = residentKb();
        }
        return resident;
    }

    @Test
    void closedAndAbandonedNetworksAreFreed() throws IOException, InterruptedException {
        // Warm-up: code compiled, the allocator's arenas at their working size, the last batch freed.
        for (int i = 0; i < CLOSED_NETWORKS / 10; i++) new Network().close();
        abandon(3 * BATCH);
        System.gc();
        Thread.sleep(1000);
        long baseline = residentKb();
        for (int i = 0; i < CLOSED_NETWORKS; i++) new Network().close();
        long afterClosed = settledResidentKb(baseline);
        abandon(ABANDONED_NETWORKS);
        long afterAbandoned = settledResidentKb(afterClosed);
        String figures = String.format("VmRSS: %d kB after the warm-up, %d kB after %d closed networks,"
                + " %d kB after %d abandoned ones; bound %d kB per run",
            baseline, afterClosed, CLOSED_NETWORKS, afterAbandoned, ABANDONED_NETWORKS, GROWTH_BOUND_KB);
        System.out.println(figures);
        assertTrue(afterClosed - baseline < GROWTH_BOUND_KB, figures);
        assertTrue(afterAbandoned - afterClosed < GROWTH_BOUND_KB, figures);
        assertTrue(afterAbandoned - baseline < GROWTH_BOUND_KB, figures);
    }
}
