package velom;

/** The tolerance and the networks the test classes share. */
final class Fixtures {
    static final double TOLERANCE = 1e-12;

    private Fixtures() {}

    /** A network of CPT nodes with these ids; their handles are 0, 1, ... in the order given. */
    static Network networkOf(String... ids) {
        Network net = new Network();
        for (String id : ids) net.addNode(NodeType.CPT.code(), id);
        return net;
    }
}
