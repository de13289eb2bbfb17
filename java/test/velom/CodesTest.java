package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.function.BiConsumer;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The named codes against the engine: each row gives a constant its expected code and text, and
 * the engine is made to show both (a node of the type written in the engine's text format, an
 * algorithm id it keeps, a status it reports).
 */
class CodesTest {
    @TempDir
    Path folder;

    /** A constant, the code and text it must have, and a check of them against the engine. */
    record Row(CodedConstant constant, int code, String text, BiConsumer<Path, CodedConstant> engine) {}

    /** A network with one node of the type, written in the engine's own text format. */
    static void writesTypeName(Path folder, CodedConstant type) {
        Path file = folder.resolve("type.zun");
        try (Network net = new Network()) {
            int h = net.addNode(type.code(), "N");
            assertEquals(type.code(), net.getNodeType(h));
            net.writeFile(file.toString());
            assertTrue(Files.readString(file).contains("TYPE = " + type.text() + ";"), type.text());
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }

    static void keepsBeliefAlgorithm(Path folder, CodedConstant algorithm) {
        try (Network net = new Network()) {
            net.setBayesianAlgorithm(algorithm.code());
            assertEquals(algorithm.code(), net.getBayesianAlgorithm());
        }
    }

    static void keepsDecisionAlgorithm(Path folder, CodedConstant algorithm) {
        try (Network net = new Network()) {
            net.setInfluenceDiagramAlgorithm(algorithm.code());
            assertEquals(algorithm.code(), net.getInfluenceDiagramAlgorithm());
        }
    }

    /** The diagnostic setter of the algorithm's kind keeps it; the other kind's refuses it with -2. */
    static void keepsDiagnosisAlgorithm(Path folder, CodedConstant constant) {
        DiagnosisAlgorithm algorithm = (DiagnosisAlgorithm) constant;
        try (Network net = DiagNetworkTest.car(); DiagNetwork diagnosis = new DiagNetwork(net)) {
            if (algorithm.isSingleFault()) {
                diagnosis.setSingleFaultAlgorithm(algorithm.code());
                assertEquals(algorithm.code(), diagnosis.getSingleFaultAlgorithm());
                assertEquals(Status.OUT_OF_RANGE.code(), assertThrows(VELOMException.class,
                    () -> diagnosis.setMultiFaultAlgorithm(algorithm.code())).getErrorCode());
            } else {
                diagnosis.setMultiFaultAlgorithm(algorithm.code());
                assertEquals(algorithm.code(), diagnosis.getMultiFaultAlgorithm());
                assertEquals(Status.OUT_OF_RANGE.code(), assertThrows(VELOMException.class,
                    () -> diagnosis.setSingleFaultAlgorithm(algorithm.code())).getErrorCode());
            }
        }
    }

    /** A plate node of the type, written in XML: a type other than normal names itself in "dynamic". */
    static void writesTemporalType(Path folder, CodedConstant type) {
        try (Network net = Fixtures.networkOf("N")) {
            net.setNodeTemporalType(0, type.code());
            assertEquals(type.code(), net.getNodeTemporalType(0));
            String xml = net.writeString();
            String attribute = "dynamic=\"" + type.text() + "\"";
            assertEquals(type != TemporalType.NORMAL, xml.contains(attribute), xml);
            assertEquals(type != TemporalType.NORMAL, xml.contains("dynamic="), xml);
        }
    }

    /** A text file the engine's reader refuses (-127), logging fixed texts on the way. */
    static final String REFUSED_TEXT = "net N\n{\nnode A {\n TYPE = EQUATION;\n};\n";

    /** A failure the engine reports with the status, and a fixed text its log shows, if any. */
    record Failure(BiConsumer<Network, Path> call, String logged) {}

    static final Map<Status, Failure> FAILURES = Map.of(
        Status.OUT_OF_RANGE, new Failure((n, f) -> n.addNode(NodeType.CPT.code(), "A"), null),
        Status.WRONG_NODE_TYPE, new Failure((n, f) -> n.setNodeType(0, 16), null),
        Status.FILE_IO_FAILED, new Failure((n, f) -> n.readFile(f.resolveSibling("missing.zun").toString()), null),
        Status.SYNTAX_ERROR, new Failure((n, f) -> n.readFile(f.toString()), Status.WRONG_NODE_TYPE.text()),
        Status.NO_MORE_TOKENS, new Failure((n, f) -> n.readFile(f.toString()), Status.NO_MORE_TOKENS.text()),
        Status.BINDING_ERROR, new Failure((n, f) -> n.getNodeType(99), null));

    /**
     * A status the engine can be made to report from here: its code in the exception, and the
     * fixed text in the logged messages the exception carries.
     */
    static void reportsStatus(Path folder, CodedConstant status) {
        Failure failure = FAILURES.get((Status) status);
        if (failure == null) return;
        try (Network net = Fixtures.networkOf("A")) {
            Path file = folder.resolve("refused.zun");
            Files.writeString(file, REFUSED_TEXT);
            VELOMException e = assertThrows(VELOMException.class, () -> failure.call().accept(net, file));
            if (failure.logged() == null) {
                assertEquals(status.code(), e.getErrorCode(), e.getMessage());
                assertEquals(status, Status.fromCode(e.getErrorCode()));
            } else {
                assertEquals(Status.SYNTAX_ERROR.code(), e.getErrorCode(), e.getMessage());
                assertTrue(e.getMessage().contains(") : " + failure.logged() + "\n")
                    || e.getMessage().endsWith(") : " + failure.logged()), e.getMessage());
            }
        } catch (IOException e) {
            throw new AssertionError(e);
        }
    }

    static final List<Row> ROWS = List.of(
        new Row(NodeType.EQUATION, 4, "EQUATION", CodesTest::writesTypeName),
        new Row(NodeType.TABLE, 8, "TABLE", CodesTest::writesTypeName),
        new Row(NodeType.LIST, 17, "LIST", CodesTest::writesTypeName),
        new Row(NodeType.CPT, 18, "CPT", CodesTest::writesTypeName),
        new Row(NodeType.TRUTHTABLE, 20, "TRUTHTABLE", CodesTest::writesTypeName),
        new Row(NodeType.CAST, 50, "CAST", CodesTest::writesTypeName),
        new Row(NodeType.DEMORGAN, 82, "DEMORGAN", CodesTest::writesTypeName),
        new Row(NodeType.NOISY_MAX, 146, "NOISY_MAX", CodesTest::writesTypeName),
        new Row(NodeType.NOISY_ADDER, 274, "NOISY_ADDER", CodesTest::writesTypeName),
        new Row(NodeType.MAU, 520, "MAU", CodesTest::writesTypeName),
        new Row(TemporalType.NORMAL, 0, "normal", CodesTest::writesTemporalType),
        new Row(TemporalType.ANCHOR, 1, "anchor", CodesTest::writesTemporalType),
        new Row(TemporalType.TERMINAL, 2, "terminal", CodesTest::writesTemporalType),
        new Row(TemporalType.PLATE, 3, "plate", CodesTest::writesTemporalType),
        new Row(BeliefAlgorithm.CLUSTERING, 0, "UpdateBeliefsClustering", CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.LOGIC_SAMPLING, 1, "UpdateBeliefsLogicSampling", CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.POLYTREE, 2, "UpdateBeliefsPolytree", CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.LIKELIHOOD_WEIGHTING, 3, "UpdateBeliefsLikelihoodWeighting",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.ADAPTIVE_IMPORTANCE, 4, "UpdateBeliefsAdaptiveImportance",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.LIKELIHOOD_WEIGHTING_2, 5, "UpdateBeliefsLikelihoodWeighting",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.EVIDENCE_IMPORTANCE, 6, "UpdateBeliefsEvidenceImportance",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.LEARNED_IMPORTANCE, 7, "UpdateBeliefsLearnedImportance",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.PROPAGATED_IMPORTANCE, 8, "UpdateBeliefsPropagatedImportance",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.PROPAGATED_IMPORTANCE_2, 9, "UpdateBeliefsPropagatedImportance2",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.CLIQUE_TREE, 10, "UpdateBeliefsCliqueTree", CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.RELEVANCE_DECOMPOSITION, 11, "UpdateBeliefsRelevanceDecomposition",
            CodesTest::keepsBeliefAlgorithm),
        new Row(BeliefAlgorithm.RELEVANCE_DECOMPOSITION_2, 12, "UpdateBeliefsRelevanceDecomposition2",
            CodesTest::keepsBeliefAlgorithm),
        new Row(DecisionAlgorithm.POLICY_EVALUATION, 0, "ZUN_CooperSolver", CodesTest::keepsDecisionAlgorithm),
        new Row(DecisionAlgorithm.BEST_POLICY, 1, "ZUN_ShachterSolver", CodesTest::keepsDecisionAlgorithm),
        new Row(DiagnosisAlgorithm.RELATIVE_ENTROPY_REDUCTION, 512, "relative entropy reduction",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.ENTROPY_REDUCTION, 1024, "absolute entropy reduction",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.PROBABILITY_CHANGE, 2048, "largest probability change",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.LARGEST_CHANGE, 257, "largest signed change of a pursued fault's probability",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.EUCLIDEAN_DISTANCE, 258, "normalised Euclidean distance",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.COSINE_DISTANCE, 259, "cosine distance", CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.MEAN_ABSOLUTE_CHANGE, 260, "mean absolute change", CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.MEAN_DISTANCE, 261, "mean of the absolute change and the Euclidean distance",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.MARGINAL_CERTAINTY, 65, "quadratic distance from 0.5",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.WEIGHTED_MARGINAL_CERTAINTY, 129, "weighted quadratic distance from 1 - 1/n",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.APPROXIMATE_AT_LEAST_ONE, 10,
            "entropy of at least one fault, independence approximation", CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.APPROXIMATE_EXACTLY_ONE, 18,
            "entropy of exactly one fault, independence approximation", CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.APPROXIMATE_ALL, 34, "entropy of all faults, independence approximation",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.JOINT_AT_LEAST_ONE, 12, "entropy of at least one fault, exact joint",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.JOINT_EXACTLY_ONE, 20, "entropy of exactly one fault, exact joint",
            CodesTest::keepsDiagnosisAlgorithm),
        new Row(DiagnosisAlgorithm.JOINT_ALL, 36, "entropy of all faults, exact joint", CodesTest::keepsDiagnosisAlgorithm),
        new Row(Status.GENERAL_ERROR, -1, "GENERAL ERROR", CodesTest::reportsStatus),
        new Row(Status.OUT_OF_RANGE, -2, "OUT OF RANGE", CodesTest::reportsStatus),
        new Row(Status.NO_ITEM, -3, "NO ITEM", CodesTest::reportsStatus),
        new Row(Status.INVALID_VALUE, -4, "INVALID VALUE", CodesTest::reportsStatus),
        new Row(Status.NO_USEFUL_SAMPLES, -5, "NO USEFUL SAMPLES", CodesTest::reportsStatus),
        new Row(Status.WRONG_NUM_STATES, -19, "WRONG NUM STATES", CodesTest::reportsStatus),
        new Row(Status.ILLEGAL_IDENTIFIER, -30, "ILLEGAL IDENTIFIER", CodesTest::reportsStatus),
        new Row(Status.DUPLICATED_IDENTIFIER, -32, "DUPLICATED IDENTIFIER", CodesTest::reportsStatus),
        new Row(Status.OUT_OF_MEMORY, -42, "OUT OF MEMORY", CodesTest::reportsStatus),
        new Row(Status.WRONG_NODE_TYPE, -51, "WRONG NODE TYPE", CodesTest::reportsStatus),
        new Row(Status.FILE_READ_ERROR, -100, "FILE READ ERROR", CodesTest::reportsStatus),
        new Row(Status.FILE_WRITE_ERROR, -101, "FILE WRITE ERROR", CodesTest::reportsStatus),
        new Row(Status.END_OF_FILE, -102, "END OF FILE", CodesTest::reportsStatus),
        new Row(Status.FILE_IO_FAILED, -103, "FILE I/O FAILED", CodesTest::reportsStatus),
        new Row(Status.NO_MORE_TOKENS, -111, "NO MORE TOKENS", CodesTest::reportsStatus),
        new Row(Status.LEXICAL_ERROR, -126, "LEXICAL ERROR", CodesTest::reportsStatus),
        new Row(Status.SYNTAX_ERROR, -127, "SYNTAX ERROR", CodesTest::reportsStatus),
        new Row(Status.UNEXPECTED_EOF, -128, "UNEXPECTED EOF", CodesTest::reportsStatus),
        new Row(Status.UNSOLVABLE_EQUATION, -6, "UNKNOWN ERROR CODE", CodesTest::reportsStatus),
        new Row(Status.CYCLE, -11, "UNKNOWN ERROR CODE", CodesTest::reportsStatus),
        new Row(Status.CONFLICTING_EVIDENCE, -26, "UNKNOWN ERROR CODE", CodesTest::reportsStatus),
        new Row(Status.IMPOSSIBLE_EVIDENCE, -43, "UNKNOWN ERROR CODE", CodesTest::reportsStatus),
        new Row(Status.CANCELLED, -99, "UNKNOWN ERROR CODE", CodesTest::reportsStatus),
        new Row(Status.BINDING_ERROR, 0, "UNKNOWN ERROR CODE", CodesTest::reportsStatus),
        new Row(Status.UNNAMED_CODE, Integer.MIN_VALUE, "UNKNOWN ERROR CODE", CodesTest::reportsStatus));

    @Test
    void everyConstantHasItsCodeAndTextInTheEngine() {
        for (Row row : ROWS) {
            String name = row.constant().toString();
            assertEquals(row.code(), row.constant().code(), name);
            assertEquals(row.text(), row.constant().text(), name);
            row.engine().accept(folder, row.constant());
            assertEquals(row.constant(), lookUp(row.constant(), row.code()), name);
        }
        assertEquals(ROWS.size(), NodeType.values().length + TemporalType.values().length
            + BeliefAlgorithm.values().length + DecisionAlgorithm.values().length
            + DiagnosisAlgorithm.values().length + Status.values().length);
    }

    /** The constant of the code, looked up in the class of the given constant. */
    static CodedConstant lookUp(CodedConstant of, int code) {
        if (of instanceof NodeType) return NodeType.fromCode(code);
        if (of instanceof TemporalType) return TemporalType.fromCode(code);
        if (of instanceof BeliefAlgorithm) return BeliefAlgorithm.fromCode(code);
        if (of instanceof DecisionAlgorithm) return DecisionAlgorithm.fromCode(code);
        if (of instanceof DiagnosisAlgorithm) return DiagnosisAlgorithm.fromCode(code);
        return Status.fromCode(code);
    }

    @Test
    void codesWithoutConstantAreRefused() {
        assertEquals("No NodeType has the code 5",
            assertThrows(VELOMException.class, () -> NodeType.fromCode(5)).getMessage());
        assertThrows(VELOMException.class, () -> BeliefAlgorithm.fromCode(13));
        assertThrows(VELOMException.class, () -> DiagnosisAlgorithm.fromCode(11));
    }
}
