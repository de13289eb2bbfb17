package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Color;
import java.awt.Rectangle;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URISyntaxException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;
import velom.learning.BayesianSearch;
import velom.learning.BkKnowledge;
import velom.learning.DataMatch;
import velom.learning.DataSet;
import velom.learning.EM;
import velom.learning.GreedyThickThinning;
import velom.learning.NaiveBayes;
import velom.learning.PC;
import velom.learning.Pattern;
import velom.learning.TAN;
import velom.learning.Validator;

/**
 * Every public method of the package's classes that takes an int is called with each int argument in turn set
 * to Integer.MIN_VALUE, -1, the counts of the fixture's nodes, outcomes, columns and records, and
 * Integer.MAX_VALUE, the other arguments valid: each call answers or throws VELOMException, and the process
 * survives. The suite also runs under -Xcheck:jni, which reports any misuse of the JNI on the way.
 */
class IntArgumentsTest {
    /** Outcomes of V0 and V2, columns and records of the data set, slices and nodes, the edges of each range. */
    static final int[] COUNTS = {2, 3, 4, 6, 15};
    /** The other int arguments take each node's handle in turn, reaching the code of every kind of node. */
    static final int BASELINES = 15;
    static final int[] EXTREMES = {Integer.MIN_VALUE, -1, Integer.MAX_VALUE};

    /** The objects one call works on, made afresh for every method so that no call sees another's changes. */
    static final class Fixture implements AutoCloseable {
        final Network net = Fixtures.networkOf("V0", "V1", "V2");
        final DataSet data = LearningData.of(new int[] {2, 2, 3, 2}, new int[][] {{0, 1, 2, 0}, {1, 1, 0, 1},
            {0, 0, 1, 1}, {1, 0, 2, 0}, {0, 1, 0, -1}, {1, 1, 1, 0}});
        final Map<Class<?>, Object> objects = new LinkedHashMap<>();
        private final List<AutoCloseable> owned = new ArrayList<>();

        Fixture() {
            net.addOutcome(2, "State2");
            net.addArc(0, 1);
            net.addArc(1, 2);
            for (int v = 0; v < 3; v++) {
                for (int k = 0; k < net.getOutcomeCount(v); k++) net.setOutcomeId(v, k, "s" + v + "_" + k);
            }
            int group = net.addSubmodel(net.getMainSubmodel(), "Group");
            net.addTextBox(group, new TextBox("note", new Rectangle(0, 0, 10, 10)));
            net.setEvidence(0, 1);
            // One node of every other kind, handles 3 to 14 (a DeMorgan and a CAST node each with a parent of
            // its own kind), and a plate node in a network of three slices.
            NodeType[] kinds = {NodeType.NOISY_MAX, NodeType.DEMORGAN, NodeType.NOISY_ADDER, NodeType.TRUTHTABLE,
                NodeType.DEMORGAN, NodeType.CPT, NodeType.EQUATION, NodeType.LIST, NodeType.TABLE, NodeType.MAU,
                NodeType.CAST, NodeType.CAST};
            int[] parents = {0, -1, 0, 1, 4, 0, -1, -1, 10, 11, -1, 13};
            for (int k = 0; k < kinds.length; k++) {
                int node = net.addNode(kinds[k].code(), kinds[k].text().charAt(0) + "n" + k);
                if (parents[k] >= 0) net.addArc(parents[k], node);
            }
            net.setNodeEquation(9, "En6=Normal(0,1)");
            net.setNodeTemporalType(8, Network.TEMPORAL_PLATE);
            net.setSliceCount(3);
            DataMatch[] matching = data.matchNetwork(net);
            Validator validator = new Validator(net, data, matching);
            validator.addClassNode(2);
            BkKnowledge knowledge = new BkKnowledge();
            knowledge.addVariable("V0");
            knowledge.addVariable("V1");
            TAN tan = new TAN();
            tan.setClassVariableId("V0");
            NaiveBayes naive = new NaiveBayes();
            naive.setClassVariableId("V0");
            Pattern pattern = new Pattern();
            pattern.setSize(3);
            for (Object o : new Object[] {net, data, matching, validator, knowledge, tan, naive, pattern, new EM(),
                new InstanceCounts(), new BayesianSearch(), new GreedyThickThinning(), new PC(), new DiagNetwork(net),
                new ValueOfInfo(net)}) {
                objects.put(o.getClass(), o);
                if (o instanceof AutoCloseable c) owned.add(0, c);
            }
        }

        /**
         * A valid argument of the type; the ints are the baseline: a node handle, and for 0 and 1 also the first
         * or second outcome, column or slice.
         */
        Object argument(Class<?> type, int baseline) {
            if (objects.containsKey(type)) return objects.get(type);
            if (type == int.class) return baseline;
            if (type == double.class) return 0.5;
            if (type == float.class) return 0.5f;
            if (type == boolean.class) return false;
            if (type == char.class) return ',';
            if (type == String.class) return "V0";
            if (type == int[].class) return new int[] {0, 1};
            if (type == int[][].class) return new int[][] {{0, 1}, {1, 0}};
            if (type == double[].class) return new double[] {0.5, 0.5};
            if (type == String[].class) return new String[] {"V0"};
            if (type == Color.class) return Color.RED;
            if (type == TextBox.class) return new TextBox("box", new Rectangle(1, 2, 3, 4));
            if (type == UserProperty[].class) return new UserProperty[] {new UserProperty("p", "v")};
            if (type == DocItemInfo[].class) return new DocItemInfo[] {new DocItemInfo("title", "path")};
            if (type == DiscretizationInterval[].class) {
                return new DiscretizationInterval[] {new DiscretizationInterval("low", 1.0)};
            }
            if (type == Class.class) return NodeType.class;
            throw new AssertionError("No argument of type " + type.getName());
        }

        @Override
        public void close() {
            for (AutoCloseable c : owned) {
                try {
                    c.close();
                } catch (Exception e) {
                    throw new AssertionError("closing " + c, e);
                }
            }
        }
    }

    /** The public classes of velom and velom.learning, read from the jar the Network class comes from. */
    static List<Class<?>> packageClasses() throws IOException, ClassNotFoundException, URISyntaxException {
        Path jarPath = Path.of(Network.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        List<Class<?>> classes = new ArrayList<>();
        try (JarFile jar = new JarFile(jarPath.toFile())) {
            for (JarEntry entry : Collections.list(jar.entries())) {
                String name = entry.getName();
                if (!name.endsWith(".class") || name.contains("$") || name.endsWith("package-info.class")) continue;
                Class<?> type = Class.forName(name.substring(0, name.length() - 6).replace('/', '.'));
                if (Modifier.isPublic(type.getModifiers())) classes.add(type);
            }
        }
        classes.sort(Comparator.comparing(Class::getName));
        return classes;
    }

    static List<Method> intTakingMethods(Class<?> type) {
        List<Method> methods = new ArrayList<>();
        for (Method method : type.getMethods()) {
            if (method.getDeclaringClass().getPackageName().startsWith("velom")
                && Arrays.asList(method.getParameterTypes()).contains(int.class)) {
                methods.add(method);
            }
        }
        methods.sort(Comparator.comparing(Method::toString));
        return methods;
    }

    /** The receiver of an instance method: the fixture's object of that class, or a new one. */
    static Object receiver(Fixture fixture, Method method) throws ReflectiveOperationException {
        if (Modifier.isStatic(method.getModifiers())) return null;
        Class<?> type = method.getDeclaringClass();
        for (Object o : fixture.objects.values()) {
            if (type.isInstance(o)) return o;
        }
        return type.getConstructor().newInstance();
    }

    /** The calls of one method with the int argument at position set to each value, the others at baseline. */
    static int drive(Method method, int position, int baseline, int[] values, List<String> unexpected)
        throws ReflectiveOperationException {
        Class<?>[] parameters = method.getParameterTypes();
        try (Fixture fixture = new Fixture()) {
            Object target = receiver(fixture, method);
            for (int value : values) {
                Object[] arguments = new Object[parameters.length];
                for (int i = 0; i < parameters.length; i++) arguments[i] = fixture.argument(parameters[i], baseline);
                arguments[position] = value;
                try {
                    method.invoke(target, arguments);
                } catch (InvocationTargetException e) {
                    Throwable cause = e.getCause();
                    if (!(cause instanceof VELOMException) || cause.getMessage() == null || cause.getMessage().isEmpty()) {
                        unexpected.add(method + " argument " + position + " = " + value + ", others " + baseline + ": "
                            + cause);
                    }
                }
            }
        }
        return values.length;
    }

    @Test
    void everyIntArgumentIsAnsweredOrRefused() throws Exception {
        int[] values = new int[EXTREMES.length + COUNTS.length];
        System.arraycopy(EXTREMES, 0, values, 0, EXTREMES.length);
        System.arraycopy(COUNTS, 0, values, EXTREMES.length, COUNTS.length);
        TreeSet<String> classesSeen = new TreeSet<>();
        List<String> unexpected = new ArrayList<>();
        int calls = 0;
        for (Class<?> type : packageClasses()) {
            for (Method method : intTakingMethods(type)) {
                classesSeen.add(type.getSimpleName());
                Class<?>[] parameters = method.getParameterTypes();
                for (int position = 0; position < parameters.length; position++) {
                    if (parameters[position] != int.class) continue;
                    for (int baseline = 0; baseline < BASELINES; baseline++) {
                        calls += drive(method, position, baseline, values, unexpected);
                    }
                }
            }
        }
        assertEquals(List.of(), unexpected);
        // The classes whose int-taking methods were driven, so that none drops out unnoticed.
        assertEquals("[BayesianSearch, BeliefAlgorithm, BkKnowledge, CodedConstant, DataSet, DecisionAlgorithm, "
            + "DiagNetwork, DiagnosisAlgorithm, EM, GreedyThickThinning, InstanceCounts, Network, NodeType, PC, Pattern, "
            + "Status, TAN, TemporalType, Validator, ValueOfInfo]", classesSeen.toString());
        assertTrue(calls > BASELINES * 3000, calls + " calls");
    }
}
