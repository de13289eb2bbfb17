package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.ThrowingConsumer;

/**
 * Troubleshooting a car that does not start: the faults and the ranked observations that update returns, each
 * number against the beliefs of a twin network carrying the same evidence; the edge cases and the refusals.
 */
class DiagNetworkTest {
    static final double TOLERANCE = 1e-12;
    static final int BATTERY = 0, STARTER = 1, LIGHTS = 2, CRANKS = 3, GAUGE = 4, RADIO = 5;

    /**
     * Battery (ok, flat) and Starter (ok, broken) are the targets, their second outcomes the faults. Lights and Gauge
     * show the battery, Cranks both; all three are ranked, Lights costs 1, Cranks 0.5, and Gauge 3 while the lights
     * are on or unknown, 1 once they are seen off. The radio is an observation that is not ranked, with the default
     * outcome "plays".
     */
    static Network car() {
        Network net = Fixtures.networkOf("Battery", "Starter", "Lights", "Cranks", "Gauge", "Radio");
        String[][] outcomes = {{"ok", "flat"}, {"ok", "broken"}, {"on", "off"}, {"yes", "no"}, {"normal", "low"},
            {"plays", "silent"}};
        for (int h = 0; h < outcomes.length; h++) {
            for (int o = 0; o < 2; o++) net.setOutcomeId(h, o, outcomes[h][o]);
            net.setNodeDiagType(h, h <= STARTER ? Network.DIAG_TARGET : Network.DIAG_OBSERVATION);
            net.setRanked(h, h > STARTER && h < RADIO);
        }
        for (int[] arc : new int[][] {{0, 2}, {0, 3}, {1, 3}, {0, 4}, {0, 5}}) net.addArc(arc[0], arc[1]);
        net.setNodeDefinition(BATTERY, new double[] {0.8, 0.2});
        net.setNodeDefinition(STARTER, new double[] {0.9, 0.1});
        net.setNodeDefinition(LIGHTS, new double[] {0.95, 0.05, 0.1, 0.9});
        net.setNodeDefinition(CRANKS, new double[] {0.97, 0.03, 0.05, 0.95, 0.2, 0.8, 0.02, 0.98});
        net.setNodeDefinition(GAUGE, new double[] {0.9, 0.1, 0.3, 0.7});
        net.setNodeDefinition(RADIO, new double[] {0.99, 0.01, 0.4, 0.6});
        net.setFaultOutcome("Battery", "flat", true);
        net.setFaultOutcome("Starter", "broken", true);
        net.setDefaultOutcome("Radio", "plays");
        net.setNodeCost(LIGHTS, new double[] {1});
        net.setNodeCost(CRANKS, new double[] {0.5});
        net.addCostArc(LIGHTS, GAUGE);
        net.setNodeCost(GAUGE, new double[] {3, 1});
        return net;
    }

    /** The cost of an observation: its cost table's cell at the known outcomes of its cost parents, else the largest. */
    static double cost(Network twin, int node) {
        double[] costs = twin.getNodeCost(node);
        int[] parents = twin.getCostParents(node);
        if (parents.length == 0) return costs[0];
        return twin.isEvidence(parents[0]) ? costs[twin.getEvidence(parents[0])] : Arrays.stream(costs).max().getAsDouble();
    }

    static double[] posteriorsOfFaults(Network twin, int[][] pursued) {
        twin.updateBeliefs();
        double[] p = new double[pursued.length];
        for (int i = 0; i < pursued.length; i++) p[i] = twin.getNodeValue(pursued[i][0])[pursued[i][1]];
        return p;
    }

    /**
     * What update must give for the unperformed observations with the twin's evidence: outcome probabilities and the
     * pursued faults' posteriors by setting each outcome in turn; for one pursued fault (algorithm 2048) the change of
     * its probability per outcome, the largest change (by absolute value) less the cost as the ranking value. The
     * observations come by decreasing absolute ranking value, ties in unperformed order.
     */
    static List<ObservationInfo> expectedObservations(Network twin, int[] unperformed, int[][] pursued) {
        double[] prior = posteriorsOfFaults(twin, pursued);
        List<ObservationInfo> expected = new ArrayList<>();
        for (int c : unperformed) {
            twin.updateBeliefs();
            double[] q = twin.getNodeValue(c);
            double[] faults = new double[q.length * pursued.length];
            double[] changes = new double[q.length];
            double best = 0;
            for (int j = 0; j < q.length; j++) {
                twin.setEvidence(c, j);
                double[] posterior = posteriorsOfFaults(twin, pursued);
                twin.clearEvidence(c);
                System.arraycopy(posterior, 0, faults, j * pursued.length, pursued.length);
                changes[j] = posterior[0] - prior[0];
                if (Math.abs(changes[j]) > Math.abs(best)) best = changes[j];
            }
            double cost = cost(twin, c);
            double ranking = cost > 0 ? best - cost : best;
            expected.add(new ObservationInfo(c, ranking, cost, ranking, q, faults, changes));
        }
        twin.updateBeliefs();
        expected.sort(Comparator.comparingDouble(o -> -Math.abs(o.infoValue)));
        return expected;
    }

    static void assertClose(double[] expected, double[] actual, String what) {
        assertEquals(expected.length, actual.length, what);
        for (int i = 0; i < expected.length; i++) assertEquals(expected[i], actual[i], TOLERANCE, what + " " + i);
    }

    /** The faults by decreasing probability as the twin's beliefs give them, pursued ones first among equals. */
    static void assertFaults(Network twin, DiagNetwork diagnosis, FaultInfo[] faults) {
        twin.updateBeliefs();
        List<Integer> pursued = new ArrayList<>();
        for (int i : diagnosis.getPursuedFaults()) pursued.add(i);
        assertEquals(diagnosis.getFaultCount(), faults.length);
        for (int k = 0; k < faults.length; k++) {
            FaultInfo f = faults[k];
            assertEquals(twin.getNodeValue(f.node)[f.outcome], f.probability, TOLERANCE);
            assertEquals(pursued.contains(f.index), f.isPursued);
            assertEquals(diagnosis.getFaultNode(f.index), f.node);
            assertEquals(diagnosis.getFaultOutcome(f.index), f.outcome);
            if (k > 0) assertTrue(faults[k - 1].probability >= f.probability, "fault order");
        }
    }

    static void assertObservations(List<ObservationInfo> expected, ObservationInfo[] actual, boolean measures) {
        assertEquals(expected.size(), actual.length);
        for (int k = 0; k < actual.length; k++) {
            ObservationInfo e = expected.get(k), a = actual[k];
            String what = "observation " + k + " " + a;
            assertEquals(e.node, a.node, what);
            assertClose(e.outcomeProbabilities, a.outcomeProbabilities, what);
            assertClose(e.faultProbabilities, a.faultProbabilities, what);
            assertEquals(e.cost, a.cost, TOLERANCE, what);
            if (measures) {
                assertClose(e.outcomeChanges, a.outcomeChanges, what);
                assertEquals(e.infoValue, a.infoValue, TOLERANCE, what);
                // Algorithm 2048 fills no entropy measure: the ranking value stands in its place.
                assertEquals(a.infoValue, a.entropy, what);
            }
        }
    }

    static int[] handles(ObservationInfo[] observations) {
        return Arrays.stream(observations).mapToInt(o -> o.node).toArray();
    }

    @Test
    void troubleshootingACarAgainstTheTwinsBeliefs() {
        try (Network net = car(); Network twin = car(); DiagNetwork diagnosis = new DiagNetwork(net)) {
            // The radio's default outcome is evidence; it is not ranked, so not among the observations to make.
            assertEquals(0, net.getEvidence("Radio"));
            twin.setEvidence(RADIO, 0);
            assertArrayEquals(new String[] {"Lights", "Cranks", "Gauge"}, diagnosis.getUnperformedObservationIds());
            assertEquals(2, diagnosis.getFaultCount());
            assertEquals("Battery", diagnosis.getFaultNodeId(0));
            assertEquals("flat", diagnosis.getFaultOutcomeId(0));
            assertEquals(1, diagnosis.getFaultIndex("Starter", "broken"));
            // The radio playing makes a flat battery (0.2 * 0.4 / 0.872) less likely than a broken starter (0.1).
            twin.updateBeliefs();
            assertEquals(0.08 / 0.872, twin.getNodeValue(BATTERY)[1], TOLERANCE);
            assertEquals(1, diagnosis.findMostLikelyFault());
            assertEquals(1, diagnosis.getPursuedFault());

            DiagResults first = diagnosis.update();
            assertFaults(twin, diagnosis, first.faults);
            assertArrayEquals(new int[] {1, 0}, Arrays.stream(first.faults).mapToInt(f -> f.index).toArray());
            assertObservations(expectedObservations(twin, diagnosis.getUnperformedObservations(), new int[][] {{1, 1}}),
                first.observations, true);
            assertEquals(first, diagnosis.update());

            // The lights are off: Gauge now costs 1, and the flat battery is the more likely fault.
            diagnosis.instantiateObservation("Lights", "off");
            twin.setEvidence(LIGHTS, 1);
            assertArrayEquals(new int[] {CRANKS, GAUGE}, diagnosis.getUnperformedObservations());
            // The fault probabilities are read as the last update left the beliefs.
            diagnosis.update();
            diagnosis.setPursuedFault(diagnosis.findMostLikelyFault());
            assertEquals(0, diagnosis.getPursuedFault());
            DiagResults second = diagnosis.update();
            assertFaults(twin, diagnosis, second.faults);
            assertObservations(expectedObservations(twin, new int[] {CRANKS, GAUGE}, new int[][] {{0, 1}}),
                second.observations, true);
            assertEquals(1.0, Arrays.stream(second.observations).filter(o -> o.node == GAUGE).findFirst().get().cost);

            // Both faults pursued: the multi-fault ranking, two posteriors per outcome, best first.
            diagnosis.setPursuedFaults(new int[] {0, 1});
            assertEquals(DiagNetwork.NO_FAULT, diagnosis.getPursuedFault());
            DiagResults both = diagnosis.update();
            assertFaults(twin, diagnosis, both.faults);
            List<ObservationInfo> blocks = expectedObservations(twin, new int[] {CRANKS, GAUGE}, new int[][] {{0, 1}, {1, 1}});
            List<Integer> order = Arrays.stream(handles(both.observations)).boxed().toList();
            blocks.sort(Comparator.comparingInt(o -> order.indexOf(o.node)));
            assertObservations(blocks, both.observations, false);
            for (int k = 1; k < both.observations.length; k++) {
                assertTrue(Math.abs(both.observations[k - 1].infoValue) >= Math.abs(both.observations[k].infoValue));
            }

            // Released, the lights come last among the observations to make; a restart enters the defaults again.
            diagnosis.releaseObservation("Lights");
            assertArrayEquals(new int[] {CRANKS, GAUGE, LIGHTS}, diagnosis.getUnperformedObservations());
            assertFalse(net.isEvidence(LIGHTS));
            diagnosis.instantiateObservation(CRANKS, 1);
            diagnosis.restart();
            assertFalse(net.isEvidence(CRANKS));
            assertEquals(0, net.getEvidence(RADIO));
            assertArrayEquals(new int[] {LIGHTS, CRANKS, GAUGE}, diagnosis.getUnperformedObservations());
            assertArrayEquals(new int[] {0, 1}, diagnosis.getPursuedFaults());
        }
    }

    /** Each Java-visible edge case, on a fresh car network and its diagnosis. */
    interface Case extends ThrowingConsumer<DiagNetwork> {}

    record Row(String name, Case check) {}

    static final Row[] EDGE_CASES = {
        new Row("no faults", d -> {
            try (Network bare = Fixtures.networkOf("A", "B"); DiagNetwork none = new DiagNetwork(bare)) {
                assertEquals(0, none.getFaultCount());
                assertEquals(DiagNetwork.NO_FAULT, none.findMostLikelyFault());
                assertEquals(DiagNetwork.NO_FAULT, none.getPursuedFault());
                assertEquals("Invalid fault index 0; the network has no faults",
                    assertThrows(VELOMException.class, () -> none.getFault(0)).getMessage());
                VELOMException e = assertThrows(VELOMException.class, none::update);
                assertEquals("VELOM error -2 in function UpdateTestStrengths. \nNo fault is pursued", e.getMessage());
            }
        }),
        new Row("refused pursued sets keep the previous one", d -> {
            d.setPursuedFault(0);
            String[] reasons = {"No fault index is given", "Invalid fault index 2; valid indices are 0..1",
                "Invalid fault index 2; valid indices are 0..1"};
            int[][] refusedSets = {{}, {2}, {0, 2}};
            for (int i = 0; i < refusedSets.length; i++) {
                int[] refused = refusedSets[i];
                VELOMException e = assertThrows(VELOMException.class, () -> d.setPursuedFaults(refused));
                assertEquals("VELOM error -2 in function SetPursuedFaults. " + reasons[i], e.getMessage());
                assertEquals(Status.OUT_OF_RANGE.code(), e.getErrorCode());
                assertArrayEquals(new int[] {0}, d.getPursuedFaults());
            }
            // Two pursued faults: no single one, answered rather than thrown.
            d.setPursuedFaults(new int[] {1, 0});
            assertArrayEquals(new int[] {1, 0}, d.getPursuedFaults());
            assertEquals(DiagNetwork.NO_FAULT, d.getPursuedFault());
        }),
        new Row("refused algorithm keeps the previous one", d -> {
            assertEquals(DiagNetwork.DEFAULT_SINGLE_FAULT_ALGORITHM, d.getSingleFaultAlgorithm());
            assertEquals(Status.OUT_OF_RANGE.code(), assertThrows(VELOMException.class, () -> d.setSingleFaultAlgorithm(1000)).getErrorCode());
            assertEquals(DiagnosisAlgorithm.PROBABILITY_CHANGE.code(), d.getSingleFaultAlgorithm());
            assertEquals(DiagNetwork.DEFAULT_MULTI_FAULT_ALGORITHM, d.getMultiFaultAlgorithm());
            d.setMultiFaultAlgorithm(DiagnosisAlgorithm.JOINT_ALL.code());
            assertEquals(DiagnosisAlgorithm.JOINT_ALL.code(), d.getMultiFaultAlgorithm());
            assertFalse(d.getDSep());
            d.setDSep(true);
            assertTrue(d.getDSep());
        }),
        new Row("mandatory observation without evidence", d -> {
            try (Network net = car()) {
                net.setMandatory(GAUGE, true);
                try (DiagNetwork mandatory = new DiagNetwork(net)) {
                    assertFalse(mandatory.mandatoriesInstantiated());
                    assertEquals("VELOM error -2 in function UpdateTestStrengths. \nMandatory observations must be "
                        + "instantiated before ranking",
                        assertThrows(VELOMException.class, mandatory::update).getMessage());
                    mandatory.instantiateObservation(GAUGE, 0);
                    assertTrue(mandatory.mandatoriesInstantiated());
                    assertEquals(2, mandatory.update().observations.length);
                }
            }
        }),
        new Row("equal probabilities: pursued first, then by outcome", d -> {
            try (Network net = Fixtures.networkOf("T", "O")) {
                net.addOutcome(0, "State2");
                net.setNodeDefinition(0, new double[] {0.2, 0.4, 0.4});
                net.addArc(0, 1);
                net.setNodeDiagType(0, Network.DIAG_TARGET);
                net.setNodeDiagType(1, Network.DIAG_OBSERVATION);
                net.setRanked(1, true);
                net.setFaultOutcome(0, 1, true);
                net.setFaultOutcome(0, 2, true);
                try (DiagNetwork ties = new DiagNetwork(net)) {
                    assertEquals(0, ties.getPursuedFault());
                    assertArrayEquals(new int[] {1, 2}, outcomes(ties.update().faults));
                    ties.setPursuedFault(1);
                    assertArrayEquals(new int[] {2, 1}, outcomes(ties.update().faults));
                }
            }
        }),
        new Row("a state that is not a fault", d -> {
            VELOMException e = assertThrows(VELOMException.class, () -> d.getFaultIndex("Battery", "ok"));
            assertEquals("VELOM error -2 in function FindFault. Outcome 'ok' of node 'Battery' is not a fault",
                e.getMessage());
            assertEquals(Status.OUT_OF_RANGE.code(), assertThrows(VELOMException.class, () -> d.getFaultIndex(LIGHTS, 0)).getErrorCode());
        }),
        new Row("getFault without a valid belief gives 0.0", d -> {
            d.instantiateObservation(LIGHTS, 1);
            Network net = d.getNetwork();
            for (int i = 0; i < d.getFaultCount(); i++) {
                FaultInfo fault = d.getFault(i);
                double expected = net.isValueValid(fault.node) ? net.getNodeValue(fault.node)[fault.outcome] : 0.0;
                assertEquals(expected, fault.probability);
                assertEquals(new FaultInfo(i, d.getFaultNode(i), d.getFaultOutcome(i), expected, i == 1), fault);
            }
        }),
    };

    static int[] outcomes(FaultInfo[] faults) {
        return Arrays.stream(faults).mapToInt(f -> f.outcome).toArray();
    }

    @Test
    void edgeCases() throws Throwable {
        for (Row row : EDGE_CASES) {
            try (Network net = car(); DiagNetwork diagnosis = new DiagNetwork(net)) {
                row.check().accept(diagnosis);
            } catch (AssertionError e) {
                throw new AssertionError(row.name() + ": " + e.getMessage(), e);
            }
        }
    }

    /** A refusal: the message and code every call gives. */
    record Refusal(String message, int code, Case... calls) {}

    static Case closedNetwork(Case call) {
        return d -> {
            d.getNetwork().close();
            call.accept(d);
        };
    }

    static Case closedItself(Case call) {
        return d -> {
            d.close();
            call.accept(d);
        };
    }

    static final Refusal[] REFUSALS = {
        new Refusal("Invalid fault index 2; valid indices are 0..1", 0, d -> d.getFault(2), d -> d.getFaultNode(2),
            d -> d.getFaultNodeId(2), d -> d.getFaultOutcome(2), d -> d.getFaultOutcomeId(2), d -> d.setPursuedFault(2)),
        new Refusal("Invalid fault index -1; valid indices are 0..1", 0, d -> d.getFault(-1), d -> d.setPursuedFault(-1)),
        new Refusal("Fault indices array cannot be null", 0, d -> d.setPursuedFaults(null),
            closedNetwork(d -> d.setPursuedFaults(null))),
        new Refusal("VELOM error -2 in function SetSingleFaultAlgorithm. Invalid single-fault algorithm 0", -2,
            d -> d.setSingleFaultAlgorithm(0)),
        new Refusal("VELOM error -2 in function SetMultiFaultAlgorithm. Invalid multi-fault algorithm 256", -2,
            d -> d.setMultiFaultAlgorithm(256)),
        new Refusal("VELOM error -2 in function SetPursuedFaults. Invalid fault index -1; valid indices are 0..1", -2,
            d -> d.setPursuedFaults(new int[] {-1})),
        new Refusal("VELOM error -2 in function ReleaseObservation. Node 'Lights' has no observation to release", -2,
            d -> d.releaseObservation("Lights"), d -> d.releaseObservation(LIGHTS)),
        new Refusal("VELOM error -2 in function FindFault. Invalid node handle: 99", -2, d -> d.getFaultIndex(99, 0)),
        new Refusal("VELOM error -2 in function FindFault. Outcome 5 of node 'Battery' is not a fault", -2,
            d -> d.getFaultIndex(BATTERY, 5)),
        new Refusal("Invalid outcome index 2 for node 'Lights', valid indices are 0..1", 0,
            d -> d.instantiateObservation(LIGHTS, 2), d -> d.instantiateObservation("Lights", 2)),
        new Refusal("Invalid outcome identifier 'dim' for node 'Lights'", 0, d -> d.instantiateObservation("Lights", "dim"),
            d -> d.getFaultIndex(LIGHTS, "dim")),
        new Refusal("Invalid node identifier: 'Horn'", 0, d -> d.releaseObservation("Horn"),
            d -> d.getFaultIndex("Horn", 0), d -> d.instantiateObservation("Horn", "on")),
        new Refusal("Invalid node handle: 9", 0, d -> d.releaseObservation(9), d -> d.instantiateObservation(9, 0),
            d -> d.getFaultIndex(9, "on")),
        new Refusal("The Network has been closed", 0, closedNetwork(DiagNetwork::update),
            closedNetwork(DiagNetwork::getFaultCount), closedNetwork(d -> d.releaseObservation("Lights")),
            closedNetwork(d -> d.getFaultIndex("Battery", "flat")), closedNetwork(d -> new DiagNetwork(d.getNetwork())),
            closedNetwork(d -> {
                d.close();
                d.getPursuedFault();
            })),
        new Refusal("The DiagNetwork has been closed", 0, closedItself(DiagNetwork::restart),
            closedItself(d -> d.instantiateObservation("Lights", "on")), closedItself(DiagNetwork::getUnperformedObservationIds)),
        new Refusal("The Network cannot be null", 0, d -> new DiagNetwork(null)),
    };

    @Test
    void refusals() throws Throwable {
        for (Refusal refusal : REFUSALS) {
            for (Case call : refusal.calls()) {
                try (Network net = car(); DiagNetwork diagnosis = new DiagNetwork(net)) {
                    VELOMException e = assertThrows(VELOMException.class, () -> call.accept(diagnosis));
                    assertEquals(refusal.message(), e.getMessage());
                    assertEquals(refusal.code(), e.getErrorCode(), refusal.message());
                }
            }
        }
    }
}
