package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;

/**
 * Every overload of {@link Network} naming a node, outcome or parent by String id behaves as the one taking the int
 * in its place: called on twin networks, the two give the same result and leave the same network, or fail with the
 * same code and message; a bad handle, index or id fails with the message of its form.
 */
class OverloadsTest {
    enum Kind { NODE, CHILD, OUTCOME, PARENT, SUBMODEL, MEMBER }

    /** What the second argument of these methods names when it is a reference; any other reference names a node. */
    static final Map<String, Kind> SECOND_ARGUMENT = Map.of("deleteOutcome", Kind.OUTCOME, "setEvidence", Kind.OUTCOME,
        "setControlledValue", Kind.OUTCOME, "getNoisyParentStrengths", Kind.PARENT, "setNoisyParentStrengths",
        Kind.PARENT, "addArc", Kind.CHILD, "deleteArc", Kind.CHILD);
    /** The same for the diagnostic outcome properties and the cost arcs. */
    static final Map<String, Kind> DIAGNOSIS_SECOND_ARGUMENT = Map.ofEntries(Map.entry("addCostArc", Kind.CHILD),
        Map.entry("deleteCostArc", Kind.CHILD), Map.entry("getOutcomeFix", Kind.OUTCOME),
        Map.entry("setOutcomeFix", Kind.OUTCOME), Map.entry("getOutcomeDescription", Kind.OUTCOME),
        Map.entry("setOutcomeDescription", Kind.OUTCOME), Map.entry("getOutcomeLabel", Kind.OUTCOME),
        Map.entry("setOutcomeLabel", Kind.OUTCOME), Map.entry("isFaultOutcome", Kind.OUTCOME),
        Map.entry("setFaultOutcome", Kind.OUTCOME), Map.entry("setDefaultOutcome", Kind.OUTCOME));
    /** Methods that never look at their node. */
    static final Set<String> UNCHECKED = Set.of("isNoisySynchronized", "isNoisyExpanded", "setNoisySynchronized");
    /** Methods that need an equation or a plate node, which the fixture does not have. */
    static final Set<String> NEVER_SUCCEED = Set.of("getNodeTemporalMean", "getNodeTemporalStdDev",
        "isValueDiscretized", "getNodeSampleStats", "getNodeSampleHistogram");
    static final String[] NODES = {"A", "B", "N", "C", "E"};
    /** Overloads whose String is no id (the path of a log file), and those NetworkMiscTest checks with counts. */
    static final Set<String> NOT_ID_OVERLOADS = Set.of("redirectLog", "calcConfidenceIntervals");
    /** A log file that cannot be opened, so that no call here leaves a file behind. */
    static final String UNOPENABLE_LOG = "/nonexistent-folder/velom.log";

    /** One thing named both ways; a message for each way when naming it must fail, else null. */
    record Target(Kind kind, String node, String id, int number, String idMessage, String numberMessage) {}

    static final Target[] BAD_TARGETS = {
        new Target(Kind.NODE, null, "Gone", 1, "Invalid node identifier: 'Gone'", "Invalid node handle: 1"),
        new Target(Kind.NODE, null, "Nobody", 6, "Invalid node identifier: 'Nobody'", "Invalid node handle: 6"),
        new Target(Kind.NODE, null, null, -1, "Invalid node identifier: null", "Invalid node handle: -1"),
        // Ids compare byte for byte.
        new Target(Kind.NODE, null, "a", Integer.MIN_VALUE, "Invalid node identifier: 'a'",
            "Invalid node handle: " + Integer.MIN_VALUE),
        new Target(Kind.NODE, null, "", 99, "Invalid node identifier: ''", "Invalid node handle: 99"),
        new Target(Kind.CHILD, null, "Gone", 1, "Invalid node identifier: 'Gone'", "Invalid node handle: 1"),
        new Target(Kind.CHILD, null, null, 6, "Invalid node identifier: null", "Invalid node handle: 6"),
        new Target(Kind.OUTCOME, "B", "Nope", 2, "Invalid outcome identifier 'Nope' for node 'B'",
            "Invalid outcome index 2 for node 'B', valid indices are 0..1"),
        new Target(Kind.OUTCOME, "B", null, -1, "Invalid outcome identifier: null",
            "Invalid outcome index -1 for node 'B', valid indices are 0..1"),
        new Target(Kind.PARENT, "N", "B", 1, "Node 'N' is not a child of node 'B'", "Invalid parent index 1 for node N"),
        new Target(Kind.PARENT, "N", "Nobody", -1, "Invalid node identifier: 'Nobody'",
            "Invalid parent index -1 for node N"),
        new Target(Kind.PARENT, "N", null, 5, "Unexpected null Java string.", "Invalid parent index 5 for node N"),
        AnnotationOverloads.BAD_TARGETS[0], AnnotationOverloads.BAD_TARGETS[1], AnnotationOverloads.BAD_TARGETS[2],
    };

    /**
     * A(0) -> B(2) -> C(4), A -> N(3) noisy-MAX, E(5); handle 1 was deleted. A carries point values, B evidence,
     * C virtual evidence, the target mark and A as its cost parent, E three intervals and a controlled value. The
     * submodels Group and Inner are in the main submodel, Group with a text box.
     */
    static Network fixture() {
        Network net = Fixtures.networkOf("A", "Gone", "B");
        net.addNode(NodeType.NOISY_MAX.code(), "N");
        for (String id : new String[] {"C", "E"}) net.addNode(NodeType.CPT.code(), id);
        net.deleteNode(1);
        net.addArc(0, 2);
        net.addArc(0, 3);
        net.addArc(2, 4);
        net.setPointValues(0, new double[] {1, 2});
        net.setEvidence(2, 1);
        net.setVirtualEvidence(4, new double[] {0.3, 0.7});
        net.setTarget(4, true);
        net.setIntervals(5, new double[] {0, 1, 2, 3}, false);
        net.setControlledValue(5, 0);
        net.addCostArc(0, 4);
        net.updateBeliefs();
        AnnotationOverloads.addSubmodels(net);
        return net;
    }

    static Class<?> otherForm(Class<?> type) {
        return type == String.class ? int.class : type == int.class ? String.class
            : type == String[].class ? int[].class : type == int[].class ? String[].class : null;
    }

    /** A parameter names something when an overload of the method takes it in the other form. */
    static Kind reference(Method method, int position) {
        if (method.getName().equals("redirectLog")) return null;
        Kind annotation = AnnotationOverloads.kind(method, position);
        if (annotation != null) return annotation;
        Class<?> other = otherForm(method.getParameterTypes()[position]);
        for (Method overload : Network.class.getMethods()) {
            if (other != null && overload.getName().equals(method.getName())
                && overload.getParameterCount() == method.getParameterCount()
                && overload.getParameterTypes()[position] == other) {
                return position != 1 ? Kind.NODE : SECOND_ARGUMENT.getOrDefault(method.getName(),
                    DIAGNOSIS_SECOND_ARGUMENT.getOrDefault(method.getName(), Kind.NODE));
            }
        }
        return null;
    }

    /** The arguments of a call naming node, outcome and parent by the targets given, by the form each parameter has. */
    static Object[] arguments(Method method, Network net, Map<Kind, Target> targets) {
        Class<?>[] types = method.getParameterTypes();
        Object[] values = new Object[types.length];
        int handle = targets.get(Kind.NODE).number();
        int outcomes = Math.max(2, attempt(() -> net.getOutcomeCount(handle), 2));
        for (int i = 0; i < types.length; i++) {
            Kind kind = reference(method, i);
            Class<?> type = types[i];
            if (kind != null) {
                Target t = targets.get(kind);
                values[i] = type == String.class ? t.id() : type == int.class ? (Object) t.number()
                    : type == String[].class ? new String[] {t.id()} : new int[] {t.number()};
            } else if (method.getName().equals("redirectLog") && type == String.class) {
                values[i] = UNOPENABLE_LOG;
            } else if (type == int.class) {
                values[i] = method.getName().equals("setNodeType") ? 20 : method.getName().contains("Histogram") ? 2 : 0;
                if (AnnotationOverloads.isGeometry(method)) values[i] = 10 * i + 3;
            } else if (type == double[].class && method.getName().endsWith("Definition")) {
                // The table as it is, with its first column changed.
                boolean henrion = method.getName().equals("setNoisyHenrionDefinition");
                double[] table = attempt(() -> henrion ? net.getNoisyHenrionDefinition(handle)
                    : net.getNodeDefinition(handle), new double[2]);
                table[0] = 0.6;
                table[1] = 0.4;
                values[i] = table;
            } else if (type == double[].class) {
                boolean bounds = method.getName().equals("setIntervals");
                double[] array = new double[bounds ? outcomes + 1 : method.getName().equals("setNodeCost") ? 1 : outcomes];
                for (int k = 0; k < array.length; k++) array[k] = bounds ? k : k % 2 == 0 ? 0.2 : 0.8;
                values[i] = array;
            } else {
                values[i] = Map.of(String.class, "Fresh", boolean.class, true, double.class, (double) i, int[].class,
                    new int[] {1, 0}, String[].class, new String[] {"X0", "X1"}).get(type);
                if (values[i] == null) values[i] = AnnotationOverloads.VALUES.get(type);
            }
        }
        return values;
    }

    static <T> T attempt(Supplier<T> call, T onFailure) {
        try {
            return call.get();
        } catch (VELOMException e) {
            return onFailure;
        }
    }

    static String describe(Object value) throws IllegalAccessException {
        if (value == null || value.getClass().isArray() || !value.getClass().getPackageName().equals("velom")) {
            return Arrays.deepToString(new Object[] {value});
        }
        StringBuilder text = new StringBuilder();
        for (Field field : value.getClass().getFields()) text.append(field.getName()).append('=')
            .append(describe(field.get(value))).append(' ');
        return text.toString();
    }

    /** What a call gave: its result and the network after it, or its failure. */
    static String outcome(Method method, Network net, Object[] values) throws IllegalAccessException {
        try {
            return "result " + describe(method.invoke(net, values)) + " network " + state(net);
        } catch (InvocationTargetException e) {
            VELOMException failure = (VELOMException) e.getCause();
            return "failure " + failure.getErrorCode() + " " + failure.getMessage();
        }
    }

    /** Everything a call could have changed, read through the int forms. */
    static String state(Network net) {
        StringBuilder text = new StringBuilder();
        for (int h : net.getAllNodes()) {
            List<Supplier<Object>> reads = List.of(() -> net.getNodeId(h), () -> net.getNodeName(h),
                () -> net.getNodeDescription(h), () -> net.getNodeType(h), () -> net.getParents(h),
                () -> net.getOutcomeIds(h), () -> net.getNodeDefinition(h), () -> net.getEvidence(h),
                () -> net.isRealEvidence(h), () -> net.getVirtualEvidence(h), () -> net.isTarget(h),
                () -> net.getControlledValue(h), () -> net.getPointValues(h), () -> net.getIntervals(h),
                () -> net.getNoisyParentStrengths(h, 0), () -> net.isValueValid(h), () -> diagnosticState(net, h));
            for (Supplier<Object> read : reads) {
                text.append(Arrays.deepToString(new Object[] {attempt(read, "refused")})).append(' ');
            }
        }
        return text.append(Annotations.annotations(net)).toString();
    }

    /** The diagnostic properties and costs of the node and of its first two outcomes. */
    static Object[] diagnosticState(Network net, int h) {
        List<Object> state = new ArrayList<>(List.of(net.getNodeDiagType(h), net.getNodeQuestion(h), net.isRanked(h),
            net.isMandatory(h), net.getCostParents(h), net.getCostChildren(h), net.getNodeCost(h)));
        for (int o = 0; o < 2; o++) {
            int outcome = o;
            state.add(attempt(() -> new Object[] {net.isFaultOutcome(h, outcome), net.getOutcomeLabel(h, outcome),
                net.getOutcomeFix(h, outcome), net.getOutcomeDescription(h, outcome), net.getDefaultOutcome(h)},
                "refused"));
        }
        return state.toArray();
    }

    /** Each String overload with each overload having int forms in place of some of its Strings. */
    static List<Method[]> pairs() {
        List<Method[]> pairs = new ArrayList<>();
        for (Method byId : Network.class.getDeclaredMethods()) {
            if (!Modifier.isPublic(byId.getModifiers())) continue;
            for (Method byNumber : Network.class.getDeclaredMethods()) {
                Class<?>[] a = byId.getParameterTypes(), b = byNumber.getParameterTypes();
                boolean pair = byId.getName().equals(byNumber.getName()) && a.length == b.length && !byId.equals(byNumber);
                for (int i = 0; pair && i < a.length; i++) {
                    pair = a[i] == b[i] || (otherForm(a[i]) == b[i] && (a[i] == String.class || a[i] == String[].class));
                }
                if (pair) pairs.add(new Method[] {byId, byNumber});
            }
        }
        pairs.add(AnnotationOverloads.misnamedPair());
        return pairs;
    }

    /** The kinds a pair names in different forms. */
    static Set<Kind> differing(Method byId, Method byNumber) {
        Set<Kind> kinds = new TreeSet<>();
        for (int i = 0; i < byId.getParameterCount(); i++) {
            if (byId.getParameterTypes()[i] != byNumber.getParameterTypes()[i]) kinds.add(reference(byId, i));
        }
        return kinds;
    }

    static Map<Kind, Target> valid(String node, Network net) {
        int handle = net.getNode(node);
        Map<Kind, Target> targets = new HashMap<>(AnnotationOverloads.validTargets());
        targets.putAll(Map.of(Kind.NODE, new Target(Kind.NODE, node, node, handle, null, null),
            Kind.CHILD, new Target(Kind.CHILD, "C", "C", 4, null, null),
            Kind.OUTCOME, new Target(Kind.OUTCOME, node, attempt(() -> net.getOutcomeId(handle, 1), "State1"), 1, null,
                null),
            Kind.PARENT, new Target(Kind.PARENT, node, "A", 0, null, null)));
        return targets;
    }

    @Test
    void everyIdOverloadBehavesAsItsHandleOverload() throws IllegalAccessException {
        List<Method[]> pairs = pairs();
        // The methods of dynamic networks, equations, DeMorgan and MAU nodes run on a fixture of their own.
        pairs.removeIf(pair -> DynamicOverloadsTest.COVERED.contains(pair[0].getName()));
        pairs.removeIf(pair -> NOT_ID_OVERLOADS.contains(pair[0].getName()));
        // In Network.java: 68 overloads naming a node by id, 5 naming a node and an outcome or a parent by ids (with
        // three int forms each), 5 naming the outcome or parent alone by id, addArc, deleteArc and annealedMap; 35
        // naming a node or a submodel by id for drawing, grouping and annotating (setSubmodelDescrpition among them)
        // and the two naming an outcome's documentation (five pairs each); and for diagnosis 25 naming a node by id,
        // 9 a node and an outcome, 9 the outcome alone, and the cost arcs.
        assertEquals(68 + 5 * 3 + 5 + 3 + 35 + 2 * 5 + (25 + 9 * 3 + 9 + 2), pairs.size());
        Set<String> neverSucceeded = new TreeSet<>();
        for (Method[] pair : pairs) neverSucceeded.add(pair[0].getName());
        for (Method[] pair : pairs) {
            Set<Kind> kinds = differing(pair[0], pair[1]);
            // A parent given by id is looked for before the node's type is checked: only on N do both meet one check.
            for (String node : kinds.contains(Kind.PARENT) ? new String[] {"N"} : NODES) {
                try (Network byId = fixture(); Network byNumber = fixture()) {
                    Map<Kind, Target> targets = valid(node, byId);
                    String first = outcome(pair[0], byId, arguments(pair[0], byId, targets));
                    String second = outcome(pair[1], byNumber, arguments(pair[1], byNumber, targets));
                    assertEquals(second, first, pair[0] + " on " + node);
                    if (first.startsWith("result")) neverSucceeded.remove(pair[0].getName());
                }
            }
            for (Target bad : BAD_TARGETS) {
                if (!kinds.contains(bad.kind()) && bad.kind() != Kind.NODE) continue;
                for (Method method : pair) {
                    try (Network net = fixture()) {
                        Map<Kind, Target> targets = new HashMap<>(valid(bad.node() == null ? "B" : bad.node(), net));
                        targets.put(bad.kind(), bad);
                        String expected = expectedFailure(method, bad);
                        String got = outcome(method, net, arguments(method, net, targets));
                        if (expected == null) {
                            assertTrue(got.startsWith("result"), method + " " + got);
                        } else {
                            assertEquals(expected, got, method + " with " + bad);
                        }
                    }
                }
            }
        }
        assertTrue(NEVER_SUCCEED.containsAll(neverSucceeded), neverSucceeded.toString());
    }

    /** The failure naming the bad target gives in the form the method takes it, or null when it is not looked at. */
    static String expectedFailure(Method method, Target bad) {
        if (UNCHECKED.contains(method.getName())) {
            // The node is not looked at, but a null id is refused as everywhere else.
            boolean byId = method.getParameterTypes()[0] == String.class;
            return byId && bad.kind() == Kind.NODE && bad.id() == null ? "failure 0 " + bad.idMessage() : null;
        }
        for (int i = 0; i < method.getParameterCount(); i++) {
            if (reference(method, i) != bad.kind()) continue;
            Class<?> type = method.getParameterTypes()[i];
            boolean byId = type == String.class || type == String[].class;
            if (!byId && method.getName().equals("annealedMap")) {
                return "failure -2 VELOM error -2 in function AnnealedMAP. \nMAP node " + bad.number()
                    + " is not a node of the network";
            }
            if (!byId && method.getName().equals("addSubmodel")) {
                return "failure -2 VELOM error -2 in function CreateSubmodel. " + bad.numberMessage();
            }
            // A negative default outcome means none and is not checked.
            if (!byId && bad.kind() == Kind.OUTCOME && method.getName().equals("setDefaultOutcome") && bad.number() < 0) {
                return null;
            }
            return "failure 0 " + (byId ? bad.idMessage() : bad.numberMessage());
        }
        return null;
    }
}
