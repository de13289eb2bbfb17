import velom.Network;
import velom.VELOMException;

/**
 * Loads the bundled chest-clinic network through the Java binding, prints every node's prior
 * beliefs, enters a patient's findings (a visit to Asia and dyspnoea), updates and prints the
 * posterior beliefs beside the priors.
 */
public final class RunExample {
    private static final String[][] FINDINGS = {{"asia", "yes"}, {"dysp", "yes"}};

    private RunExample() {}

    public static void main(String[] args) {
        if (args.length != 1) {
            System.err.println("usage: RunExample network-file");
            System.exit(2);
        }
        try (Network net = new Network()) {
            net.readFile(args[0]);
            int[] nodes = net.getAllNodes();
            net.updateBeliefs();
            double[][] priors = new double[nodes.length][];
            for (int n = 0; n < nodes.length; n++) priors[n] = net.getNodeValue(nodes[n]);

            StringBuilder findings = new StringBuilder("Findings:");
            for (String[] finding : FINDINGS) {
                net.setEvidence(finding[0], finding[1]);
                findings.append(' ').append(finding[0]).append(" = ").append(finding[1]).append(';');
            }
            net.updateBeliefs();

            System.out.printf("Network %s: %d nodes%n%s%n%n", args[0], nodes.length, findings);
            System.out.printf("%-8s %-8s %12s %12s%n", "node", "outcome", "prior", "posterior");
            for (int n = 0; n < nodes.length; n++) {
                String[] outcomes = net.getOutcomeIds(nodes[n]);
                double[] posterior = net.getNodeValue(nodes[n]);
                for (int i = 0; i < outcomes.length; i++) {
                    System.out.printf(java.util.Locale.ROOT, "%-8s %-8s %12.9f %12.9f%n",
                        i == 0 ? net.getNodeId(nodes[n]) : "", outcomes[i], priors[n][i], posterior[i]);
                }
            }
        } catch (VELOMException e) {
            System.err.println(e.getMessage());
            System.exit(1);
        }
    }
}
