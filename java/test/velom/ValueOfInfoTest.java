package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import javax.xml.parsers.DocumentBuilderFactory;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.ThrowingConsumer;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/**
 * Values of information on the public oil wildcatter diagram against expected utilities with and without the
 * outcomes known, each read through the Java API; the request's edits, edge cases and refusals.
 */
class ValueOfInfoTest {
    static final double TOLERANCE = 1e-9;

    static List<String> texts(Element parent, String tag) {
        List<String> texts = new ArrayList<>();
        NodeList list = parent.getElementsByTagName(tag);
        for (int i = 0; i < list.getLength(); i++) texts.add(list.item(i).getTextContent().trim());
        return texts;
    }

    /** An influence diagram in XMLBIF 0.3, built through the Java API: variables, then arcs and tables. */
    static Network readXmlBif(Path file) throws Exception {
        Document document = DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(file.toFile());
        Network net = new Network();
        NodeList variables = document.getElementsByTagName("VARIABLE");
        for (int i = 0; i < variables.getLength(); i++) {
            Element variable = (Element) variables.item(i);
            String type = variable.getAttribute("TYPE");
            int h = net.addNode(type.equals("decision") ? NodeType.LIST.code() : type.equals("utility") ? NodeType.TABLE.code()
                : NodeType.CPT.code(), texts(variable, "NAME").get(0));
            if (type.equals("utility")) continue;
            List<String> outcomes = texts(variable, "OUTCOME");
            int[] previous = new int[outcomes.size()];
            for (int k = 0; k < previous.length; k++) previous[k] = k < 2 ? k : -1;
            net.setOutcomes(h, outcomes.toArray(new String[0]), previous);
        }
        NodeList definitions = document.getElementsByTagName("DEFINITION");
        for (int i = 0; i < definitions.getLength(); i++) {
            Element definition = (Element) definitions.item(i);
            String child = texts(definition, "FOR").get(0);
            for (String parent : texts(definition, "GIVEN")) net.addArc(parent, child);
            List<String> table = texts(definition, "TABLE");
            if (table.isEmpty()) continue;
            String[] numbers = table.get(0).split("\\s+");
            double[] values = new double[numbers.length];
            for (int k = 0; k < numbers.length; k++) values[k] = Double.parseDouble(numbers[k]);
            net.setNodeDefinition(child, values);
        }
        return net;
    }

    static Path sharedFile(String relative) {
        String folder = System.getProperty("velom.shared.data", "");
        Path file = Path.of(folder, relative);
        Assumptions.assumeTrue(!folder.isEmpty() && Files.isReadable(file),
            "shared data not found (" + file + "): set velom.shared.data to the shared data folder");
        return file;
    }

    static double max(double[] values) {
        double best = Double.NEGATIVE_INFINITY;
        for (double v : values) best = Math.max(best, v);
        return best;
    }

    /** The best expected utility of the decision with the evidence set, as the diagram's update gives it. */
    static double bestChoice(Network net, String decision) {
        net.updateBeliefs();
        return max(net.getNodeValue(decision));
    }

    /**
     * For each configuration of the indexing nodes (the last fastest), set as evidence: the expected utility of the
     * decision taken knowing the node, the outcomes weighted by their probability, less that of the decision taken
     * without it.
     */
    static double[] bruteForce(Network net, String[] indexing, String known, String decision) {
        int[] sizes = new int[indexing.length];
        int cells = 1;
        for (int i = 0; i < indexing.length; i++) cells *= sizes[i] = net.getOutcomeCount(indexing[i]);
        double[] values = new double[cells];
        for (int cell = 0; cell < cells; cell++) {
            for (int i = indexing.length - 1, rest = cell; i >= 0; rest /= sizes[i], i--) {
                net.setEvidence(indexing[i], rest % sizes[i]);
            }
            double without = bestChoice(net, decision);
            double[] p = net.getNodeValue(known);
            double with = 0;
            for (int o = 0; o < p.length; o++) {
                net.setEvidence(known, o);
                with += p[o] * bestChoice(net, decision);
                net.clearEvidence(known);
            }
            values[cell] = with - without;
            for (String node : indexing) net.clearEvidence(node);
        }
        net.updateBeliefs();
        return values;
    }

    @Test
    void oilWildcatterAgainstExpectedUtilities() throws Exception {
        try (Network net = readXmlBif(sharedFile("networks/xmlbif/id_OilWildcatter.xml"));
             Network twin = readXmlBif(sharedFile("networks/xmlbif/id_OilWildcatter.xml"));
             ValueOfInfo voi = new ValueOfInfo(net)) {
            assertArrayEquals(new String[] {"Testing", "Drilling"}, voi.getAllDecisionIds());
            assertEquals(List.of("Testing", "TestResult", "Drilling"), List.of(voi.getAllActionIds()).subList(0, 3));
            assertArrayEquals(new double[0], voi.getValues());
            voi.addNode("OilContents");
            voi.setDecision("Drilling");
            assertEquals("Drilling", voi.getPointOfViewId());
            voi.update();
            String[] indexing = voi.getIndexingNodeIds();
            assertEquals(Set.of("Testing", "TestResult"), new TreeSet<>(List.of(indexing)));
            double[] expected = bruteForce(twin, indexing, "OilContents", "Drilling");
            double[] values = voi.getValues();
            assertEquals(expected.length, values.length);
            for (int k = 0; k < values.length; k++) assertEquals(expected[k], values[k], TOLERANCE, "cell " + k);
            // Perfect knowledge is worth something somewhere: the check is not of zeros against zeros.
            assertEquals(true, max(values) > 1);

            // The test result is known at the decision already: nothing to gain.
            voi.removeNode("OilContents");
            voi.addNode(net.getNode("TestResult"));
            voi.update();
            assertArrayEquals(new String[] {"TestResult"}, voi.getAllNodeIds());
            for (double value : voi.getValues()) assertEquals(0.0, value, TOLERANCE);
        }
    }

    /**
     * Test (on nothing) then Act (on the report); Fault and Report are chance nodes, Value the utility of Fault,
     * Test and Act.
     */
    static Network twoDecisions() {
        Network net = new Network();
        net.addNode(NodeType.LIST.code(), "Test");
        net.addNode(NodeType.CPT.code(), "Fault");
        net.addNode(NodeType.CPT.code(), "Report");
        net.addNode(NodeType.LIST.code(), "Act");
        net.addNode(NodeType.TABLE.code(), "Value");
        for (String[] arc : new String[][] {{"Fault", "Report"}, {"Test", "Report"}, {"Report", "Act"},
            {"Fault", "Value"}, {"Test", "Value"}, {"Act", "Value"}}) {
            net.addArc(arc[0], arc[1]);
        }
        net.setNodeDefinition("Fault", new double[] {0.4, 0.6});
        net.setNodeDefinition("Report", new double[] {0.9, 0.1, 0.5, 0.5, 0.2, 0.8, 0.5, 0.5});
        net.setNodeDefinition("Value", new double[] {90, -10, 100, 0, -60, -10, -50, 0});
        return net;
    }

    interface Case extends ThrowingConsumer<ValueOfInfo> {}

    record Row(String name, Case check) {}

    static final Row[] EDGE_CASES = {
        new Row("a node added twice is listed once", v -> {
            v.addNode("Fault");
            assertEquals("Cannot add node Fault to ValueOfInfo object",
                assertThrows(VELOMException.class, () -> v.addNode(1)).getMessage());
            assertArrayEquals(new int[] {1}, v.getAllNodes());
        }),
        new Row("a decision sets the point of view that was unset", v -> {
            assertEquals(ValueOfInfo.NO_NODE, v.getPointOfView());
            assertNull(v.getPointOfViewId());
            assertNull(v.getDecisionId());
            v.setDecision("Act");
            assertEquals(3, v.getDecision());
            assertEquals(3, v.getPointOfView());
            v.setPointOfView("Test");
            assertEquals("Test", v.getPointOfViewId());
            assertEquals("Act", v.getDecisionId());
        }),
        new Row("no decisions in the network", v -> {
            try (Network net = Fixtures.networkOf("A", "B"); ValueOfInfo none = new ValueOfInfo(net)) {
                assertArrayEquals(new int[0], none.getAllDecisions());
                assertArrayEquals(new String[0], none.getAllDecisionIds());
                for (String node : new String[] {"A", "B"}) {
                    assertEquals("Cannot set decision on ValueOfInfo object to node " + node,
                        assertThrows(VELOMException.class, () -> none.setDecision(node)).getMessage());
                }
            }
        }),
        new Row("values are empty before an update", v -> {
            v.addNode("Fault");
            v.setDecision("Act");
            assertArrayEquals(new double[0], v.getValues());
            assertArrayEquals(new int[0], v.getIndexingNodes());
            v.update();
            // Knowing the fault before acting, seen at Act, for each test choice and report.
            assertArrayEquals(new String[] {"Test", "Report"}, v.getIndexingNodeIds());
        }),
        new Row("the edits keep the results", v -> {
            v.addNode("Fault");
            v.setDecision("Act");
            v.update();
            double[] values = v.getValues();
            v.removeNode("Fault");
            assertArrayEquals(new int[0], v.getAllNodes());
            assertArrayEquals(values, v.getValues());
        }),
    };

    @Test
    void edgeCases() throws Throwable {
        for (Row row : EDGE_CASES) {
            try (Network net = twoDecisions(); ValueOfInfo voi = new ValueOfInfo(net)) {
                assertArrayEquals(new String[] {"Test", "Act"}, voi.getAllDecisionIds());
                assertArrayEquals(new String[] {"Test", "Report", "Act"}, voi.getAllActionIds());
                row.check().accept(voi);
            } catch (AssertionError e) {
                throw new AssertionError(row.name() + ": " + e.getMessage(), e);
            }
        }
    }

    record Refusal(String message, int code, Case... calls) {}

    static Case closedNetwork(Case call) {
        return v -> {
            v.getNetwork().close();
            call.accept(v);
        };
    }

    static final Refusal[] REFUSALS = {
        new Refusal("Cannot add node Act to ValueOfInfo object", 0, v -> {
            v.addNode(3);
            v.addNode("Act");
        }),
        new Refusal("Cannot remove node Report to ValueOfInfo object", 0, v -> v.removeNode("Report"),
            v -> v.removeNode(2)),
        new Refusal("Cannot set decision on ValueOfInfo object to node Fault", 0, v -> v.setDecision("Fault")),
        // The decision may not come before the point of view.
        new Refusal("Cannot set decision on ValueOfInfo object to node Test", 0, v -> {
            v.setPointOfView("Report");
            v.setDecision("Test");
        }),
        new Refusal("Cannot set point of view on ValueOfInfo object to node Value", 0, v -> v.setPointOfView(4)),
        new Refusal("VELOM error -2 in function Update. \nValue of information can't be computed without utility "
            + "nodes", -2, v -> {
            v.addNode("Fault");
            v.setDecision("Act");
            v.getNetwork().deleteNode("Value");
            v.update();
        }),
        new Refusal("Invalid node handle: 99", 0, v -> v.addNode(99), v -> v.removeNode(99),
            v -> v.setDecision(99), v -> v.setPointOfView(99)),
        new Refusal("Invalid node identifier: 'Nobody'", 0, v -> v.addNode("Nobody"), v -> v.removeNode("Nobody"),
            v -> v.setDecision("Nobody"), v -> v.setPointOfView("Nobody")),
        new Refusal("Invalid node identifier: null", 0, v -> v.addNode((String) null)),
        new Refusal("The Network has been closed", 0, closedNetwork(ValueOfInfo::update),
            closedNetwork(ValueOfInfo::getValues), closedNetwork(v -> v.addNode("Fault")),
            closedNetwork(v -> new ValueOfInfo(v.getNetwork()))),
        new Refusal("The ValueOfInfo has been closed", 0, v -> {
            v.close();
            v.getAllActionIds();
        }),
        new Refusal("The Network cannot be null", 0, v -> new ValueOfInfo(null)),
    };

    @Test
    void refusals() throws Throwable {
        for (Refusal refusal : REFUSALS) {
            for (Case call : refusal.calls()) {
                try (Network net = twoDecisions(); ValueOfInfo voi = new ValueOfInfo(net)) {
                    VELOMException e = assertThrows(VELOMException.class, () -> call.accept(voi));
                    assertEquals(refusal.message(), e.getMessage());
                    assertEquals(refusal.code(), e.getErrorCode(), refusal.message());
                }
            }
        }
    }
}
