package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

class WrapperTest {
    /** An owner whose "native object" is a counter of releases. */
    private static final class Probe extends Wrapper {
        Probe(long address, AtomicInteger released) {
            attachNative(address, freed -> {
                assertEquals(address, freed);
                released.incrementAndGet();
            });
        }

        void attachAgain() {
            attachNative(1, freed -> {});
        }
    }

    @Test
    void closeReleasesExactlyOnce() {
        AtomicInteger released = new AtomicInteger();
        Probe probe = new Probe(1234, released);
        assertEquals(1234, probe.ptrNative);
        assertThrows(IllegalStateException.class, probe::attachAgain);
        probe.close();
        probe.close();
        assertEquals(1, released.get());
        assertEquals(0, probe.ptrNative);
    }

    @Test
    void unclosedOwnersAreReleasedOnceUnreachable() throws InterruptedException {
        AtomicInteger released = new AtomicInteger();
        for (int i = 0; i < 10; ++i) {
            new Probe(100 + i, released);
        }
        for (int attempt = 0; attempt < 500 && released.get() < 10; ++attempt) {
            System.gc();
            Thread.sleep(10);
        }
        assertEquals(10, released.get());
    }
}
