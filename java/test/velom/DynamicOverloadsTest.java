package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import org.junit.jupiter.api.Test;

/**
 * The overloads of the temporal, equation, DeMorgan and MAU methods of {@link Network} that name a node, a second
 * node, an outcome or a parent by String id behave as those taking the int in its place, on the dynamic fixture:
 * the same result and network, or the same failure; a bad handle, index or id fails with the message of its form
 * and changes nothing.
 */
class DynamicOverloadsTest {
    /** What a named argument stands for. */
    enum Slot { NODE, CHILD, PARENT, TEMPORAL_PARENT, OUTCOME }

    /** The node a method is called on and its arguments, slots standing for the named ones. */
    record Use(String node, Object... arguments) {}

    /** One thing named both ways, and the failure of each way (null: it resolves). */
    record Target(String id, int number, String idFailure, String numberFailure) {}

    static final int[][] STRENGTHS = {{1, 0}};
    static final DiscretizationInterval[] INTERVALS = {new DiscretizationInterval("low", 0),
        new DiscretizationInterval("high", 1)};

    /** Every method of the block by name and parameter count. */
    static final Map<String, Use> USES = Map.ofEntries(
        Map.entry("getNodeTemporalType/1", new Use("X", Slot.NODE)),
        Map.entry("setNodeTemporalType/2", new Use("A", Slot.NODE, TemporalType.PLATE.code())),
        Map.entry("addTemporalArc/3", new Use("X", Slot.NODE, Slot.CHILD, 2)),
        Map.entry("deleteTemporalArc/3", new Use("X", Slot.NODE, Slot.CHILD, 1)),
        Map.entry("temporalArcExists/3", new Use("X", Slot.NODE, Slot.CHILD, 1)),
        Map.entry("getMaxNodeTemporalOrder/1", new Use("X", Slot.NODE)),
        Map.entry("getTemporalOrders/1", new Use("X", Slot.NODE)),
        Map.entry("getTemporalChildren/1", new Use("X", Slot.NODE)),
        Map.entry("getTemporalParents/2", new Use("D", Slot.NODE, 1)),
        Map.entry("getUnrolledParents/2", new Use("X", Slot.NODE, 2)),
        Map.entry("getUnrolledParents/1", new Use("D", Slot.NODE)),
        Map.entry("hasTemporalEvidence/1", new Use("O", Slot.NODE)),
        Map.entry("isTemporalEvidence/2", new Use("O", Slot.NODE, 2)),
        Map.entry("isTemporalVirtualEvidence/2", new Use("X", Slot.NODE, 1)),
        Map.entry("isTemporalContEvidence/2", new Use("E", Slot.NODE, 3)),
        Map.entry("getTemporalEvidence/2", new Use("O", Slot.NODE, 2)),
        Map.entry("getTemporalEvidenceId/2", new Use("O", Slot.NODE, 0)),
        Map.entry("getTemporalVirtualEvidence/2", new Use("X", Slot.NODE, 1)),
        Map.entry("getTemporalContEvidence/2", new Use("E", Slot.NODE, 3)),
        Map.entry("setTemporalEvidence/3", new Use("O", Slot.NODE, 3, Slot.OUTCOME)),
        Map.entry("setTemporalVirtualEvidence/3", new Use("O", Slot.NODE, 1, new double[] {0.2, 0.8})),
        Map.entry("setTemporalContEvidence/3", new Use("E", Slot.NODE, 2, 0.75)),
        Map.entry("clearTemporalEvidence/2", new Use("O", Slot.NODE, 2)),
        Map.entry("getNodeTemporalDefinition/2", new Use("X", Slot.NODE, 2)),
        Map.entry("setNodeTemporalDefinition/3", new Use("X", Slot.NODE, 1, new double[] {0.1, 0.9, 0.8, 0.2})),
        Map.entry("getNoisyTemporalParentStrengths/2", new Use("N", Slot.NODE, 1)),
        Map.entry("setNoisyTemporalParentStrengths/3", new Use("N", Slot.NODE, 1, STRENGTHS)),
        Map.entry("setNodeEquation/2", new Use("Y", Slot.NODE, "Y=4.5")),
        Map.entry("getNodeEquation/1", new Use("Z", Slot.NODE)),
        Map.entry("setNodeTemporalEquations/2", new Use("E", Slot.NODE, new String[] {"E{0}=2", "E{t}=E{t-1}+1"})),
        Map.entry("getNodeTemporalEquations/1", new Use("E", Slot.NODE)),
        Map.entry("getNodeEquationConstant/1", new Use("Y", Slot.NODE)),
        Map.entry("isNodeEquationConstant/1", new Use("Y", Slot.NODE)),
        Map.entry("isNodeEquationDeterministic/1", new Use("Z", Slot.NODE)),
        Map.entry("setNodeEquationBounds/3", new Use("Y", Slot.NODE, -5.0, 5.0)),
        Map.entry("getNodeEquationBounds/1", new Use("Y", Slot.NODE)),
        Map.entry("getNodeEquationDiscretization/1", new Use("Y", Slot.NODE)),
        Map.entry("setNodeEquationDiscretization/2", new Use("Y", Slot.NODE, (Object) INTERVALS)),
        Map.entry("setNodeEquationUniformDiscretization/2", new Use("Y", Slot.NODE, 3)),
        Map.entry("setContEvidence/2", new Use("Z", Slot.NODE, 0.5)),
        Map.entry("getContEvidence/1", new Use("E", Slot.NODE)),
        Map.entry("setDeMorganPriorBelief/2", new Use("D", Slot.NODE, 0.3)),
        Map.entry("getDeMorganPriorBelief/1", new Use("D", Slot.NODE)),
        Map.entry("setDeMorganParentType/3", new Use("D", Slot.NODE, Slot.PARENT, Network.DEMORGAN_BARRIER)),
        Map.entry("getDeMorganParentType/2", new Use("D", Slot.NODE, Slot.PARENT)),
        Map.entry("setDeMorganParentWeight/3", new Use("D", Slot.NODE, Slot.PARENT, 0.7)),
        Map.entry("getDeMorganParentWeight/2", new Use("D", Slot.NODE, Slot.PARENT)),
        Map.entry("getDeMorganTemporalParentType/3", new Use("D", Slot.NODE, 1, Slot.TEMPORAL_PARENT)),
        Map.entry("setDeMorganTemporalParentType/4", new Use("D", Slot.NODE, 1, Slot.TEMPORAL_PARENT, 1)),
        Map.entry("getDeMorganTemporalParentWeight/3", new Use("D", Slot.NODE, 1, Slot.TEMPORAL_PARENT)),
        Map.entry("setDeMorganTemporalParentWeight/4", new Use("D", Slot.NODE, 1, Slot.TEMPORAL_PARENT, 0.4)),
        Map.entry("getMauExpressions/1", new Use("M", Slot.NODE)),
        Map.entry("setMauExpressions/2", new Use("M", Slot.NODE, new String[] {"U*3", "U-1"})));

    /** The names of the methods covered here, which the core overload test leaves out. */
    static final Set<String> COVERED = names();

    static Set<String> names() {
        Set<String> names = new TreeSet<>();
        for (String key : USES.keySet()) names.add(key.substring(0, key.indexOf('/')));
        return names;
    }

    static Use use(Method method) {
        return USES.get(method.getName() + "/" + method.getParameterCount());
    }

    /** The valid target of each slot when the method is called on the node. */
    static Map<Slot, Target> valid(Use use, Network net) {
        return Map.of(Slot.NODE, new Target(use.node(), net.getNode(use.node()), null, null),
            Slot.CHILD, new Target("N", 5, null, null),
            Slot.PARENT, new Target("A", 0, null, null),
            Slot.TEMPORAL_PARENT, new Target("D", 0, null, null),
            Slot.OUTCOME, new Target("State1", 1, null, null));
    }

    /** Bad targets per slot, each with the failure of the id form and of the int form. */
    static final Map<Slot, List<Target>> BAD = Map.of(
        Slot.NODE, List.of(new Target("Gone", 1, "Invalid node identifier: 'Gone'", "Invalid node handle: 1"),
            new Target(null, -1, "Invalid node identifier: null", "Invalid node handle: -1"),
            new Target("x", 12, "Invalid node identifier: 'x'", "Invalid node handle: 12")),
        Slot.CHILD, List.of(new Target("Nobody", 99, "Invalid node identifier: 'Nobody'", "Invalid node handle: 99")),
        // The int forms leave the position to the definition, which refuses it with its own status.
        Slot.PARENT, List.of(new Target("X", 1, "Node 'D' is not a child of node 'X'", "engine"),
            new Target(null, -1, "Unexpected null Java string.", "engine")),
        Slot.TEMPORAL_PARENT, List.of(new Target("A", 3, "Node 'D' is not a temporal child of node 'A' with order 1",
            "engine"), new Target("Nobody", -1, "Invalid node identifier: 'Nobody'", "engine")),
        Slot.OUTCOME, List.of(new Target("Nope", 2, "Invalid outcome identifier 'Nope' for node 'O'",
            "Invalid outcome index 2 for node 'O', valid indices are 0..1"),
            new Target(null, -1, "Invalid outcome identifier: null",
                "Invalid outcome index -1 for node 'O', valid indices are 0..1")));

    /** The engine's refusal of a bad parent position, by method. */
    static final Map<String, String> BAD_POSITION = Map.of(
        "setDeMorganParentType", "-2 VELOM error -2 in function SetParentType",
        "getDeMorganParentType", "-1 VELOM error -1 in function GetParentType",
        "setDeMorganParentWeight", "-2 VELOM error -2 in function SetParentWeight",
        "getDeMorganParentWeight", "-1 VELOM error -1 in function GetParentWeight",
        "setDeMorganTemporalParentType", "-1 VELOM error -1 in function SetTemporalParentType",
        "getDeMorganTemporalParentType", "-1 VELOM error -1 in function GetTemporalParentType",
        "setDeMorganTemporalParentWeight", "-1 VELOM error -1 in function SetTemporalParentWeight",
        "getDeMorganTemporalParentWeight", "-1 VELOM error -1 in function GetTemporalParentWeight");

    /** The reason the definition's refusal of a bad position carries: D has one parent of each kind. */
    static String positionReason(Slot slot, int position) {
        return slot == Slot.PARENT ? "Invalid parent index " + position + " for node 'D', valid indices are 0..0"
            : "Invalid temporal parent index " + position + " for node 'D' and order 1, valid indices are 0..0";
    }

    static Object[] arguments(Method method, Map<Slot, Target> targets) {
        Object[] template = use(method).arguments();
        Class<?>[] types = method.getParameterTypes();
        Object[] values = new Object[template.length];
        for (int i = 0; i < template.length; i++) {
            if (template[i] instanceof Slot slot) {
                Target t = targets.get(slot);
                values[i] = types[i] == String.class ? t.id() : (Object) t.number();
            } else {
                values[i] = template[i];
            }
        }
        return values;
    }

    /** What a call gave: its result and the network after it, or its failure and whether the network is as it was. */
    static String outcome(Method method, Network net, Object[] values) throws IllegalAccessException {
        String before = DynamicFixtures.state(net);
        try {
            Object result = method.invoke(net, values);
            return "result " + Arrays.deepToString(new Object[] {result}) + " network " + DynamicFixtures.state(net);
        } catch (InvocationTargetException e) {
            VELOMException failure = (VELOMException) e.getCause();
            boolean unchanged = before.equals(DynamicFixtures.state(net));
            return "failure " + failure.getErrorCode() + " " + failure.getMessage() + (unchanged ? "" : " (changed)");
        }
    }

    /** The slots a pair names in different forms. */
    static Set<Slot> differing(Method byId, Method byNumber) {
        Set<Slot> slots = new TreeSet<>();
        Object[] template = use(byId).arguments();
        for (int i = 0; i < template.length; i++) {
            if (byId.getParameterTypes()[i] != byNumber.getParameterTypes()[i]) slots.add((Slot) template[i]);
        }
        return slots;
    }

    /** The failure a bad target gives in the form the method takes it; the node's failure comes first. */
    static String expectedFailure(Method method, Slot slot, Target bad) {
        Object[] template = use(method).arguments();
        for (int i = 0; i < template.length; i++) {
            if (template[i] != slot) continue;
            boolean byId = method.getParameterTypes()[i] == String.class;
            String failure = byId ? bad.idFailure() : bad.numberFailure();
            return "failure " + (failure.equals("engine") ? BAD_POSITION.get(method.getName()) + ". "
                + positionReason(slot, bad.number()) : "0 " + failure);
        }
        throw new IllegalArgumentException(method + " has no " + slot);
    }

    @Test
    void everyIdOverloadBehavesAsItsHandleOverload() throws IllegalAccessException {
        List<Method[]> pairs = new ArrayList<>();
        for (Method[] pair : OverloadsTest.pairs()) if (COVERED.contains(pair[0].getName())) pairs.add(pair);
        // 44 methods naming one node or two, and 9 naming a node with a parent or an outcome: three pairs for the
        // (String, String) form and one each for (String, int) and (int, String).
        assertEquals(44 + 9 * 5, pairs.size());
        Set<String> succeeded = new TreeSet<>();
        for (Method[] pair : pairs) {
            try (Network byId = DynamicFixtures.dynamic(); Network byNumber = DynamicFixtures.dynamic()) {
                Map<Slot, Target> targets = valid(use(pair[0]), byId);
                String first = outcome(pair[0], byId, arguments(pair[0], targets));
                String second = outcome(pair[1], byNumber, arguments(pair[1], targets));
                assertEquals(second, first, pair[0].toString());
                if (first.startsWith("result")) succeeded.add(pair[0].getName());
            }
            Set<Slot> slots = differing(pair[0], pair[1]);
            slots.add(Slot.NODE);
            for (Slot slot : slots) {
                for (Target bad : BAD.get(slot)) {
                    for (Method method : pair) {
                        try (Network net = DynamicFixtures.dynamic()) {
                            Map<Slot, Target> targets = new HashMap<>(valid(use(method), net));
                            targets.put(slot, bad);
                            assertEquals(expectedFailure(method, slot, bad), outcome(method, net,
                                arguments(method, targets)), method + " with " + bad);
                        }
                    }
                }
            }
        }
        assertEquals(COVERED, succeeded);
    }
}
