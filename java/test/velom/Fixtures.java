package velom;

/** Definition type codes and the networks the test classes share. */
final class Fixtures {
    static final int EQUATION = 4;
    static final int UTILITY = 8;
    static final int DECISION = 17;
    static final int CPT = 18;
    static final int NOISY_MAX = 146;
    static final int MAU = 520;
    static final double TOLERANCE = 1e-12;

    private Fixtures() {}

    /** A network of CPT nodes with these ids; their handles are 0, 1, ... in the order given. */
    static Network networkOf(String... ids) {
        Network net = new Network();
        for (String id : ids) net.addNode(CPT, id);
        return net;
    }
}
