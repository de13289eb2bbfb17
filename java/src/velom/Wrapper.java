package velom;

import java.lang.ref.Cleaner;
import java.util.function.LongConsumer;

/**
 * Base of every Java object that owns a native engine object.
 *
 * <p>The native library is loaded once, when this class is initialised: from the path given by
 * the system property {@value #LIBRARY_PATH_PROPERTY} when it is set and not empty (a relative
 * path is taken from the working folder), otherwise by {@code System.loadLibrary("velom")} from
 * {@code java.library.path}. When the library cannot be loaded, the first use of a class of this
 * package throws {@link UnsatisfiedLinkError} whose message names the property and the path
 * tried, the JVM's own error as its cause.
 *
 * <p>An owner frees its native object when it is closed; one that is never closed has it freed
 * after it becomes unreachable. A method called on a closed object throws {@link VELOMException}
 * and never reaches the freed object.
 *
 * <p>The native methods of a subclass are {@code synchronized}: each holds the monitor of the
 * object it is called on while it runs, the monitor that {@link #close()} takes too. Calls on one
 * object run one at a time, and close() waits for a running call. Separate objects may be used on
 * separate threads at the same time. A sequence of calls on one object is not atomic unless the
 * caller holds {@code synchronized (object)} around it.
 */
public abstract class Wrapper implements AutoCloseable {
    /** System property holding the path of the native library, absolute or from the working folder. */
    public static final String LIBRARY_PATH_PROPERTY = "velom.library.path";

    /** Version text of the loaded native library. */
    static final String NATIVE_VERSION;

    private static final Cleaner CLEANER = Cleaner.create();

    static {
        loadLibrary(System.getProperty(LIBRARY_PATH_PROPERTY));
        NATIVE_VERSION = staticInitNative();
    }

    /** Address of the native object, read by the native library; 0 when there is none. */
    long ptrNative;

    private Cleaner.Cleanable release;

    /**
     * Loads the library from the path, or from {@code java.library.path} when the path is null or
     * empty; a failure is rethrown with the property and the path tried in its message.
     */
    private static void loadLibrary(String path) {
        boolean named = path != null && !path.isEmpty();
        String tried = named ? absoluteLibraryPath(path) : null;
        try {
            if (named) {
                System.load(tried);
            } else {
                System.loadLibrary("velom");
            }
        } catch (UnsatisfiedLinkError e) {
            String where = named ? "from " + tried + ", the file the system property " + LIBRARY_PATH_PROPERTY
                + " names" : "as velom from java.library.path, the system property " + LIBRARY_PATH_PROPERTY
                + " naming no file";
            UnsatisfiedLinkError failure = new UnsatisfiedLinkError("Can't load the VELOM library " + where + ": "
                + e.getMessage());
            failure.initCause(e);
            throw failure;
        }
    }

    /** The library path made absolute against the working folder, as {@link System#load} needs it. */
    static String absoluteLibraryPath(String path) {
        return java.nio.file.Path.of(path).toAbsolutePath().toString();
    }

    /** Looks up the field id of {@code ptrNative} and returns the library's version text. */
    private static native String staticInitNative();

    /**
     * Takes ownership of a native object: {@code deleter} frees it once, at {@link #close()} or
     * after this object became unreachable, whichever comes first.
     *
     * @param address the native object's address
     * @param deleter frees the object at that address; it must not refer to this object
     * @throws IllegalStateException when a native object is attached already
     */
    protected final synchronized void attachNative(long address, LongConsumer deleter) {
        if (release != null) {
            throw new IllegalStateException("A native object is already attached");
        }
        ptrNative = address;
        release = CLEANER.register(this, new NativeRelease(address, deleter));
    }

    /**
     * Frees the native object, once a call running on another thread has returned; later calls do
     * nothing.
     */
    @Override
    public void close() {
        Cleaner.Cleanable owned;
        // The synchronized native methods hold this monitor while they run: the block waits for a
        // running call, and once it ends every call finds ptrNative 0 and fails, so freeing the
        // native object outside it is safe.
        synchronized (this) {
            owned = release;
            release = null;
            ptrNative = 0;
        }
        if (owned != null) {
            owned.clean();
        }
    }

    /** The cleaning action; it holds the address only, never the owner. */
    private static final class NativeRelease implements Runnable {
        private final long address;
        private final LongConsumer deleter;

        NativeRelease(long address, LongConsumer deleter) {
            this.address = address;
            this.deleter = deleter;
        }

        @Override
        public void run() {
            deleter.accept(address);
        }
    }
}
