package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.ref.WeakReference;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Function;
import org.junit.jupiter.api.Test;

/**
 * DiagNetwork and ValueOfInfo, the objects that work on a network: each String overload behaves as its int form;
 * every call holds the network's monitor; closing the network first, or dropping it, never reaches freed memory.
 */
class DependentsTest {
    /** Each class with how to make one over its fixture, and the node and outcome its overloads are tried with. */
    record Subject(Class<?> type, Function<Network, Wrapper> make, String[] nodes, String outcome) {}

    static final Subject DIAGNOSIS = new Subject(DiagNetwork.class, DiagNetwork::new,
        new String[] {"Battery", "Lights", "Radio"}, "off");
    static final Subject VALUE_OF_INFO = new Subject(ValueOfInfo.class, ValueOfInfo::new,
        new String[] {"Fault", "Act", "Test"}, null);

    static Network fixture(Subject subject) {
        return subject == DIAGNOSIS ? DiagNetworkTest.car() : ValueOfInfoTest.twoDecisions();
    }

    static List<Method> publicMethods(Class<?> type) {
        List<Method> methods = new ArrayList<>();
        for (Method method : type.getDeclaredMethods()) {
            if (Modifier.isPublic(method.getModifiers()) && !method.getName().equals("getNetwork")) methods.add(method);
        }
        methods.sort((a, b) -> a.toString().compareTo(b.toString()));
        return methods;
    }

    /** Arguments naming the node and the outcome (index 1 of the node, or its id) in the form each parameter has. */
    static Object[] arguments(Method method, Network net, String node, int handle) {
        Class<?>[] types = method.getParameterTypes();
        Object[] values = new Object[types.length];
        for (int i = 0; i < types.length; i++) {
            boolean outcome = i == 1;
            Object number = outcome ? (Object) 1 : (Object) handle;
            Object id = outcome ? (handle >= 0 && handle < net.getNodeCount() ? net.getOutcomeId(handle, 1) : "x") : node;
            values[i] = types[i] == String.class ? id : types[i] == int.class ? number
                : Map.of(boolean.class, true, int[].class, new int[] {0}).get(types[i]);
        }
        return values;
    }

    /** What a call gave, and the state of the object and its network after it. */
    static String outcome(Method method, Wrapper target, Network net, Object[] values) throws IllegalAccessException {
        String result;
        try {
            Object value = method.invoke(target, values);
            result = "result " + (value instanceof int[] ? Arrays.toString((int[]) value) : String.valueOf(value));
        } catch (InvocationTargetException e) {
            VELOMException failure = assertInstanceOf(VELOMException.class, e.getCause());
            return "failure " + failure.getErrorCode() + " " + failure.getMessage();
        }
        StringBuilder state = new StringBuilder(result).append(" state");
        for (int h : net.getAllNodes()) state.append(' ').append(net.isEvidence(h) ? net.getEvidence(h) : -1);
        if (target instanceof DiagNetwork d) {
            state.append(Arrays.toString(d.getUnperformedObservations())).append(Arrays.toString(d.getPursuedFaults()));
        } else if (target instanceof ValueOfInfo v) {
            state.append(Arrays.toString(v.getAllNodes())).append(v.getDecision()).append(' ').append(v.getPointOfView());
        }
        return state.toString();
    }

    /** The overloads of the method with an int in place of one or more of its Strings. */
    static List<Method> intForms(Method byId) {
        List<Method> forms = new ArrayList<>();
        for (Method other : byId.getDeclaringClass().getMethods()) {
            Class<?>[] a = byId.getParameterTypes(), b = other.getParameterTypes();
            boolean pair = other.getName().equals(byId.getName()) && a.length == b.length && !other.equals(byId);
            for (int i = 0; pair && i < a.length; i++) pair = a[i] == b[i] || (a[i] == String.class && b[i] == int.class);
            if (pair) forms.add(other);
        }
        return forms;
    }

    @Test
    void everyIdOverloadBehavesAsItsHandleOverload() throws Exception {
        int pairs = 0;
        boolean succeeded = false;
        for (Subject subject : new Subject[] {DIAGNOSIS, VALUE_OF_INFO}) {
            for (Method byId : publicMethods(subject.type())) {
                if (!Arrays.asList(byId.getParameterTypes()).contains(String.class)) continue;
                for (Method byNumber : intForms(byId)) {
                    pairs++;
                    for (String node : subject.nodes()) {
                        try (Network first = fixture(subject); Network second = fixture(subject);
                             Wrapper a = subject.make().apply(first); Wrapper b = subject.make().apply(second)) {
                            int handle = first.getNode(node);
                            String got = outcome(byId, a, first, arguments(byId, first, node, handle));
                            assertEquals(outcome(byNumber, b, second, arguments(byNumber, second, node, handle)), got,
                                byId + " on " + node);
                            succeeded |= got.startsWith("result");
                        }
                    }
                    // A node no network has: each form fails with the message of its form.
                    try (Network net = fixture(subject); Wrapper target = subject.make().apply(net)) {
                        String got = outcome(byId, target, net, arguments(byId, net, "Nobody", 99));
                        boolean nodeById = byId.getParameterTypes()[0] == String.class;
                        assertEquals(nodeById ? "failure 0 Invalid node identifier: 'Nobody'"
                            : "failure 0 Invalid node handle: 99", got, byId.toString());
                    }
                }
            }
        }
        // getFaultIndex and instantiateObservation in three String forms with their int forms (5 pairs each),
        // releaseObservation, and the four node methods of ValueOfInfo.
        assertEquals(5 + 5 + 1 + 4, pairs);
        assertTrue(succeeded);
    }

    @Test
    void closingTheNetworkFirstLeavesEveryCallRefused() throws Exception {
        for (Subject subject : new Subject[] {DIAGNOSIS, VALUE_OF_INFO}) {
            Network net = fixture(subject);
            String node = subject.nodes()[1];
            Wrapper open = subject.make().apply(net);
            Wrapper closedItself = subject.make().apply(net);
            closedItself.close();
            List<Method> methods = publicMethods(subject.type());
            methods.removeIf(method -> method.getName().equals("close"));
            List<Object[]> values = new ArrayList<>();
            for (Method method : methods) values.add(arguments(method, net, node, net.getNode(node)));
            net.close();
            for (Wrapper target : new Wrapper[] {open, closedItself}) {
                List<String> results = new ArrayList<>();
                for (int k = 0; k < methods.size(); k++) results.add(outcome(methods.get(k), target, net, values.get(k)));
                for (String result : results) assertEquals("failure 0 The Network has been closed", result);
                target.close();
                target.close();
            }
        }
    }

    /** A diagnosis over a network that nothing else holds. */
    static DiagNetwork orphanDiagnosis(List<WeakReference<Network>> networks) {
        Network net = DiagNetworkTest.car();
        networks.add(new WeakReference<>(net));
        return new DiagNetwork(net);
    }

    static void collectGarbage() throws InterruptedException {
        for (int i = 0; i < 5; i++) {
            System.gc();
            byte[][] pressure = new byte[64][];
            for (int k = 0; k < pressure.length; k++) pressure[k] = new byte[1 << 16];
            assertNotNull(pressure[pressure.length - 1]);
            Thread.sleep(20);
        }
    }

    @Test
    void aDependentKeepsItsNetworkAliveAndThenLetsItGo() throws Exception {
        List<WeakReference<Network>> networks = new ArrayList<>();
        DiagNetwork diagnosis = orphanDiagnosis(networks);
        DiagResults before = diagnosis.update();
        collectGarbage();
        assertNotNull(networks.get(0).get(), "the network went while its diagnosis was alive");
        assertEquals(before, diagnosis.update());
        assertEquals(6, diagnosis.getNetwork().getNodeCount());
        // Dropped together, neither outlives the other for long, whichever the collector finds first.
        for (int i = 0; i < 50; i++) orphanDiagnosis(networks).update();
        diagnosis = null;
        long deadline = System.nanoTime() + 60_000_000_000L;
        while (networks.stream().anyMatch(n -> n.get() != null) && System.nanoTime() < deadline) collectGarbage();
        assertTrue(networks.stream().allMatch(n -> n.get() == null), "networks kept alive");
    }

    @Test
    void everyCallWaitsForTheNetworksMonitor() throws Exception {
        List<String> notWaiting = new ArrayList<>();
        int count = 0;
        for (Subject subject : new Subject[] {DIAGNOSIS, VALUE_OF_INFO}) {
            for (Method method : publicMethods(subject.type())) {
                if (!Modifier.isNative(method.getModifiers())) continue;
                count++;
                try (Network net = fixture(subject); Wrapper target = subject.make().apply(net)) {
                    String node = subject.nodes()[1];
                    Object[] values = arguments(method, net, node, net.getNode(node));
                    AtomicReference<Throwable> failure = new AtomicReference<>();
                    Thread caller;
                    boolean waited;
                    synchronized (net) {
                        caller = ThreadsTest.start(() -> {
                            try {
                                method.invoke(target, values);
                            } catch (InvocationTargetException e) {
                                // Refused or not, the call came back.
                            }
                        }, failure);
                        waited = ThreadsTest.waitsForMonitorOf(caller, net);
                    }
                    ThreadsTest.join(caller);
                    assertEquals(null, failure.get(), method.toString());
                    if (!waited) notWaiting.add(method.toString());
                }
            }
        }
        assertEquals(33 + 22, count);
        assertEquals(List.of(), notWaiting);
    }

    @Test
    void diagnosisAndEditsOnTwoThreads() throws Exception {
        try (Network net = DiagNetworkTest.car(); DiagNetwork diagnosis = new DiagNetwork(net)) {
            DiagResults expected = diagnosis.update();
            AtomicReference<Throwable> failure = new AtomicReference<>();
            // The edit changes Radio's table and puts it back, as one step for the other thread.
            Thread editor = ThreadsTest.start(() -> {
                for (int i = 0; i < 2000; i++) {
                    synchronized (net) {
                        net.setNodeDefinition("Radio", new double[] {0.5, 0.5, 0.5, 0.5});
                        net.setNodeDefinition("Radio", new double[] {0.99, 0.01, 0.4, 0.6});
                    }
                    net.setNodeName("Gauge", "Fuel gauge " + i);
                }
            }, failure);
            Thread diagnoser = ThreadsTest.start(() -> {
                for (int i = 0; i < 300; i++) assertEquals(expected, diagnosis.update());
            }, failure);
            ThreadsTest.join(editor);
            ThreadsTest.join(diagnoser);
            assertEquals(null, failure.get());
        }
    }
}
