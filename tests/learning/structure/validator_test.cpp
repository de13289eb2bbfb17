// The validator's runs: Test against JointOracle posteriors per record, the
// confusion matrices as argmax counts, failing records, cross-validation
// folds against direct training counts, the record index and the refusals.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataset_text.h"
#include "learning/data/em.h"
#include "learning/structure/validator.h"
#include "network/nodeDef.h"
#include "structure_data.h"

namespace {

using velom_test::JointOracle;
using velom_test::OracleEvidence;

int AddCpt(ZUN_network& net, const char* id, int states, const std::vector<int>& parents,
           const std::vector<double>& table = {}) {
    const int h = dataset_test::AddNode(net, id, states, parents);
    if (!table.empty()) {
        EXPECT_EQ(net.GetNode(h)->GetDefinition()->SetDefinition(table), 0);
    }
    return h;
}

// The oracle's evidence of a record: every present cell but those of the class nodes.
OracleEvidence RecordEvidence(const JointOracle& oracle, const std::vector<int>& record, const std::vector<int>& classes) {
    OracleEvidence evidence;
    for (size_t i = 0; i < record.size(); ++i) {
        const int key = oracle.Nodes()[i].key;
        const bool isClass = std::find(classes.begin(), classes.end(), key) != classes.end();
        if (record[i] >= 0 && !isClass) evidence.states[key] = record[i];
    }
    return evidence;
}

// What the validator holds for class node c (and record r), read without failure.
std::vector<std::vector<int>> Confusion(const ZUN_validator& validator, int c) {
    std::vector<std::vector<int>> matrix;
    EXPECT_EQ(validator.GetConfusionMatrix(c, matrix), 0);
    return matrix;
}
std::vector<double> Probabilities(const ZUN_validator& validator, int c, int r) {
    std::vector<double> p;
    EXPECT_EQ(validator.GetProbabilities(c, r, p), 0);
    return p;
}

// The most probable outcome, the lowest of a tie.
int ArgMaxLow(const std::vector<double>& p) {
    return static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
}

TEST(Validator, TestAgreesWithJointOraclePerRecordAndCountsTheArgmax) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        dataset_test::SampledNetwork sample(4 + static_cast<int>(seed % 3), seed, 40, seed * 31, 0.2);
        const JointOracle& oracle = sample.oracle;
        ZUN_network& net = sample.net;
        const std::vector<std::vector<int>> records = dataset_test::Records(sample.data);
        const std::vector<int> classes = {oracle.Nodes()[0].key, oracle.Nodes()[2].key};
        ZUN_validator validator(sample.data, net, sample.matching);
        for (const int c : classes) ASSERT_EQ(validator.AddClassNode(c), 0);
        ASSERT_EQ(validator.Test(nullptr), 0);

        for (const int c : classes) {
            const size_t column = oracle.IndexOf(c);
            const int n = oracle.GetStateCount(c);
            std::vector<std::vector<int>> expected(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), 0));
            for (size_t r = 0; r < records.size(); ++r) {
                const std::vector<double> probabilities = Probabilities(validator, c, static_cast<int>(r));
                const int actual = records[r][column];
                if (actual < 0) {
                    EXPECT_EQ(probabilities, std::vector<double>(static_cast<size_t>(n), -1.0)) << "record " << r;
                    EXPECT_EQ(validator.GetPredictedOutcome(c, static_cast<int>(r)), -1);
                    continue;
                }
                const std::vector<double> marginal = oracle.Marginal(c, RecordEvidence(oracle, records[r], classes));
                dataset_test::ExpectNear(probabilities, marginal, 1e-10, "record " + std::to_string(r));
                ++expected[static_cast<size_t>(actual)][static_cast<size_t>(ArgMaxLow(marginal))];
            }
            EXPECT_EQ(Confusion(validator, c), expected) << "class node " << c;
        }
        // The network under test keeps its tables and gains no evidence or target.
        EXPECT_EQ(net.HasEvidence(), 0);
        EXPECT_EQ(net.GetTargetCount(), 0);
        for (const auto& node : oracle.Nodes()) EXPECT_EQ(dataset_test::TableOf(net, node.key), node.table);
    }
}

TEST(Validator, TiesGoToTheLowestOutcomeAndFailingRecordsAreLoggedAndSkipped) {
    // C uniform over 4 outcomes; F's rows are equal, so every posterior of C is uniform.
    ZUN_network net;
    const int c = AddCpt(net, "C", 4, {}, {0.25, 0.25, 0.25, 0.25});
    AddCpt(net, "F", 2, {c}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    // D is 1 for sure: its evidence 0 is refused, with the engine's own message on the copy's log.
    const int d = AddCpt(net, "D", 2, {}, {0.0, 1.0});
    ZUN_dataset data = velom_test::DiscreteDataset({{3, 1, 1}, {2, 5, 1}, {1, 0, 0}, {0, 0, 1}}, {4, 2, 2});
    ZUN_validator validator(data, net, {{c, 0, 0}, {d, 0, 2}, {1, 0, 1}});
    ASSERT_EQ(validator.AddClassNode(c), 0);
    ASSERT_EQ(validator.Test(nullptr), 0);
    // Records 0 and 3 are tested, both predicted 0; records 1 and 2 fail.
    EXPECT_EQ(Confusion(validator, c),
              (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}));
    for (const int r : {1, 2}) EXPECT_EQ(Probabilities(validator, c, r), std::vector<double>(4, -1.0)) << r;
    const ZUN_logger& log = net.Logger();
    // Both land in the log of the network under test, the copy's log being redirected there.
    const char* const expected[] = {"Can't instantiate data record #2; error -2 during SetEvidence(5) on node F",
                                    "Outcome [s0] of node [D] is impossible",
                                    "Can't instantiate data record #3; error -2 during SetEvidence(0) on node D"};
    ASSERT_EQ(log.GetNumberOfErrors(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.GetErrorCode(i), ZUN_OUT_OF_RANGE) << i;
        EXPECT_STREQ(log.GetErrorMessage(i), expected[i]) << i;
    }
    EXPECT_EQ(net.HasEvidence(), 0);
}

// Naive Bayes C -> F1, F2 with its tables counted from the training records
// (a row holding a zero gets 1/n in every cell first), as an oracle.
JointOracle CountedOracle(const std::vector<std::vector<int>>& records, const std::vector<int>& states,
                          const std::vector<bool>& training) {
    JointOracle oracle;
    for (int v = 0; v < 3; ++v) {
        const size_t n = static_cast<size_t>(states[static_cast<size_t>(v)]);
        const size_t rows = v == 0 ? 1 : static_cast<size_t>(states[0]);
        std::vector<double> table(rows * n, 0.0);
        for (size_t r = 0; r < records.size(); ++r)
            if (training[r]) {
                const size_t row = v == 0 ? 0 : static_cast<size_t>(records[r][0]);
                table[row * n + static_cast<size_t>(records[r][static_cast<size_t>(v)])] += 1.0;
            }
        for (size_t row = 0; row < rows; ++row) {
            double sum = 0.0;
            bool zero = false;
            for (size_t k = 0; k < n; ++k) zero = zero || table[row * n + k] == 0.0;
            for (size_t k = 0; k < n; ++k) sum += table[row * n + k] += zero ? 1.0 / static_cast<double>(n) : 0.0;
            for (size_t k = 0; k < n; ++k) table[row * n + k] /= sum;
        }
        oracle.AddNode(v, static_cast<int>(n), v == 0 ? std::vector<int>{} : std::vector<int>{0}, table);
    }
    return oracle;
}

TEST(Validator, FoldsPartitionTheRecordsAndTheirTablesAreTheTrainingCounts) {
    const std::vector<int> states = {3, 2, 3};
    ZUN_network truth;
    const int c = AddCpt(truth, "V0", 3, {}, {0.5, 0.3, 0.2});
    AddCpt(truth, "V1", 2, {c}, {0.8, 0.2, 0.4, 0.6, 0.1, 0.9});
    AddCpt(truth, "V2", 3, {c}, {0.6, 0.3, 0.1, 0.2, 0.5, 0.3, 0.1, 0.1, 0.8});
    const JointOracle generator = velom_test::JointOracleFromNetwork(truth);
    const int n = 23;
    const std::vector<std::vector<int>> records = velom_test::ForwardSample(generator, n, 5);
    ZUN_dataset data = velom_test::DiscreteDataset(records, states);
    const ZUN_em em = dataset_test::NoRandomStart(0.0f);
    std::map<int, std::vector<int>> foldsOfSeed;
    const std::pair<int, int> runs[] = {{4, -1}, {4, 7}, {4, 8}, {5, 123}, {n, -1}};  // folds, seed
    for (const auto& [folds, seed] : runs) {
        SCOPED_TRACE("k " + std::to_string(folds) + " seed " + std::to_string(seed));
        ZUN_validator validator(data, truth, dataset_test::Matched(data, truth));
        ASSERT_EQ(validator.AddClassNode(c), 0);
        const int status = folds == n ? validator.LeaveOneOut(em, nullptr)
                                      : validator.KFold(em, folds, seed, nullptr);
        ASSERT_EQ(status, 0);
        EXPECT_FALSE(data.HasRecordIndex());
        std::vector<int> sizes(static_cast<size_t>(folds), 0);
        for (int r = 0; r < n; ++r) {
            const int f = validator.GetRecordFold(r);
            ASSERT_GE(f, 0);
            ASSERT_LT(f, folds);
            ++sizes[static_cast<size_t>(f)];
            if (seed < 0) {
                EXPECT_GE(r, f * n / folds);
                EXPECT_LT(r, (f + 1) * n / folds);
            }
        }
        for (int f = 0; f < folds; ++f)
            EXPECT_EQ(sizes[static_cast<size_t>(f)], (f + 1) * n / folds - f * n / folds) << "fold " << f;
        for (int r = 0; r < n; ++r) foldsOfSeed[seed].push_back(validator.GetRecordFold(r));
        std::vector<std::vector<int>> expected(3, std::vector<int>(3, 0));
        for (int r = 0; r < n; ++r) {
            std::vector<bool> training(static_cast<size_t>(n));
            for (int t = 0; t < n; ++t) training[static_cast<size_t>(t)] = validator.GetRecordFold(t) != validator.GetRecordFold(r);
            const JointOracle counted = CountedOracle(records, states, training);
            const std::vector<int>& record = records[static_cast<size_t>(r)];
            const std::vector<double> marginal =
                counted.Marginal(0, OracleEvidence(std::map<int, int>{{1, record[1]}, {2, record[2]}}));
            const std::vector<double> p = Probabilities(validator, c, r);
            dataset_test::ExpectNear(p, marginal, 1e-10, "record " + std::to_string(r));
            ++expected[static_cast<size_t>(records[static_cast<size_t>(r)][0])][static_cast<size_t>(ArgMaxLow(marginal))];
        }
        EXPECT_EQ(Confusion(validator, c), expected);
    }
    // Another seed gives other folds (the same seed the same: see the thread runs).
    EXPECT_NE(foldsOfSeed[7], foldsOfSeed[8]);
}

TEST(Validator, FoldCountsProgressAndTheRecordIndexAfterEveryEnding) {
    ZUN_network net;
    const int c = AddCpt(net, "V0", 2, {}, {0.5, 0.5});
    AddCpt(net, "V1", 2, {c}, {0.7, 0.3, 0.2, 0.8});
    ZUN_dataset data = velom_test::DiscreteDataset(
        {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0}, {1, 1}, {1, 1}, {0, 0}, {0, -1}, {1, 1}}, {2, 2});
    const std::vector<ZUN_dataMatch> matching = {{0, 0, 0}, {1, 0, 1}};
    ZUN_em em;
    em.SetUniformizeParameters(true);
    {
        // The fold count is checked before the class nodes.
        ZUN_validator none(data, net, matching);
        EXPECT_EQ(none.KFold(em, 1, -1, nullptr), ZUN_GENERAL_ERROR);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "Invalid fold count");
        EXPECT_EQ(none.KFold(em, 3, -1, nullptr), ZUN_NO_ITEM);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "No class nodes specified");
        EXPECT_EQ(none.Test(nullptr), ZUN_NO_ITEM);
    }
    ZUN_validator validator(data, net, matching);
    ASSERT_EQ(validator.AddClassNode(c), 0);
    EXPECT_EQ(validator.GetRecordFold(0), ZUN_OUT_OF_RANGE);  // before any cross validation
    for (int k = 0; k <= 11; ++k) {
        const bool valid = k == 10 || (k >= 2 && k <= 5);
        EXPECT_EQ(validator.KFold(em, k, -1, nullptr), valid ? 0 : ZUN_GENERAL_ERROR) << "k " << k;
    }
    // Progress: the fold texts at f x 100 / k, -1.0 per tested record, 100 at the end.
    velom_test::CountingProgress progress;
    ASSERT_EQ(validator.KFold(em, 2, -1, &progress), 0);
    std::vector<std::string> texts;
    std::vector<double> values;
    for (size_t i = 0; i < progress.texts.size(); ++i)
        if (progress.texts[i] != "(null)" || progress.values[i] != -1.0) {
            texts.push_back(progress.texts[i]);
            values.push_back(progress.values[i]);
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"Fold 1 of 2: training...", "Fold 1 of 2: testing...",
                                               "Fold 2 of 2: training...", "Fold 2 of 2: testing...", "(null)"}));
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.0, 50.0, 50.0, 100.0}));

    // Cancelled in EM (the second report), cancelled at testing, EM failing:
    // no record index afterwards; a record index of the caller's comes back.
    for (const bool indexed : {false, true}) {
        if (indexed) data.SetRecordIndex({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
        velom_test::CountingProgress inEm(2);
        EXPECT_EQ(validator.KFold(em, 2, -1, &inEm), ZUN_CANCELLED);
        EXPECT_EQ(data.HasRecordIndex(), indexed);
        velom_test::CountingProgress atTest(static_cast<int>(progress.texts.size()) / 2);
        EXPECT_EQ(validator.KFold(em, 2, -1, &atTest), ZUN_CANCELLED);
        EXPECT_EQ(data.HasRecordIndex(), indexed);
        ZUN_validator failing(data, net, matching, {7});
        ASSERT_EQ(failing.AddClassNode(c), 0);
        EXPECT_EQ(failing.KFold(em, 2, -1, nullptr), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_OUT_OF_RANGE);
        EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "EM failed during cross validation");
        EXPECT_EQ(data.HasRecordIndex(), indexed);
        if (indexed) {
            EXPECT_EQ(*data.GetRecordIndex(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        }
    }
    // Through the caller's record index, record r is stored record 9 - r.
    ASSERT_EQ(validator.LeaveOneOut(em, nullptr), 0);
    const std::vector<double> p = Probabilities(validator, c, 0);
    data.ClearRecordIndex();
    ZUN_validator plain(data, net, matching);
    ASSERT_EQ(plain.AddClassNode(c), 0);
    ASSERT_EQ(plain.LeaveOneOut(em, nullptr), 0);
    const std::vector<double> q = Probabilities(plain, c, 9);
    dataset_test::ExpectNear(p, q, 1e-12, "record 0 through the index");
}

TEST(Validator, AddClassNodeAndTheResultQueriesRefuseWithTheirCodes) {
    ZUN_network net;
    const int c = AddCpt(net, "C", 2, {}, {0.5, 0.5});
    const int f = AddCpt(net, "F", 2, {c});
    const int g = AddCpt(net, "G", 2, {c});
    const int u = net.AddNode(ZUN_TABLE, "U");
    ZUN_dataset data = velom_test::DiscreteDataset({{0, 0}, {1, 1}, {0, 1}}, {2, 2});
    ZUN_validator validator(data, net, {{c, 0, 0}, {f, 0, 1}});
    const struct {
        int node;
        int code;
    } rows[] = {{-1, ZUN_OUT_OF_RANGE}, {9, ZUN_OUT_OF_RANGE}, {u, ZUN_OUT_OF_RANGE},
                {g, ZUN_ILLEGAL_IDENTIFIER}, {c, ZUN_OK}, {c, ZUN_DUPLICATED_IDENTIFIER}};
    for (const auto& row : rows) EXPECT_EQ(validator.AddClassNode(row.node), row.code) << row.node;
    ASSERT_EQ(net.DeleteNode(u), 0);
    EXPECT_EQ(validator.AddClassNode(u), ZUN_OUT_OF_RANGE);  // a deleted node
    std::vector<std::vector<int>> matrix;
    double accuracy = 0.0;
    EXPECT_EQ(validator.GetConfusionMatrix(c, matrix), ZUN_INVALID_VALUE);  // no run yet
    ASSERT_EQ(validator.Test(nullptr), 0);
    ASSERT_EQ(validator.AddClassNode(f), 0);
    // A class node added after the run, and a node that is none.
    for (const auto& [node, code] : {std::make_pair(f, ZUN_INVALID_VALUE), std::make_pair(g, ZUN_OUT_OF_RANGE)}) {
        EXPECT_EQ(validator.GetConfusionMatrix(node, matrix), code) << node;
        EXPECT_EQ(validator.GetAccuracy(node, 0, accuracy), code) << node;
        EXPECT_EQ(validator.GetPredictedOutcome(node, 0), code) << node;
    }
    EXPECT_EQ(validator.GetConfusionMatrix(c, matrix), 0);
    EXPECT_EQ(validator.GetPredictedClassNode(3), ZUN_OUT_OF_RANGE);  // past the records

    // A matching entry past the data set's columns, or a node matched twice, is refused, and logged, before a
    // record is read.
    const struct {
        std::vector<ZUN_dataMatch> matching;
        const char* message;
    } refused[] = {
        {{{c, 0, 0}, {f, 0, 2}}, "Matching entry 1: column 2 is not a column of the data set, which has 2 columns"},
        {{{c, 0, 0}, {f, 0, 1}, {c, 0, 1}}, "Matching entry 2: node 'C' is already matched by entry 0"},
        {{{f, 0, 1}, {c, 0, 0}, {f, 0, 1}}, "Matching entry 2: node 'F' is already matched by entry 0"},
    };
    ZUN_em em;
    for (const auto& row : refused) {
        ZUN_validator outside(data, net, row.matching);
        ASSERT_EQ(outside.AddClassNode(c), 0);
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::string(row.message) + ", run " + std::to_string(run));
            const int errors = net.Logger().GetNumberOfErrors();
            EXPECT_EQ(run == 0 ? outside.Test(nullptr) : run == 1 ? outside.LeaveOneOut(em, nullptr)
                                                                  : outside.KFold(em, 3, 1, nullptr),
                      ZUN_OUT_OF_RANGE);
            EXPECT_EQ(net.Logger().GetNumberOfErrors(), errors + 1);
            EXPECT_STREQ(net.Logger().GetLastErrorMessage(), row.message);
        }
    }
}

TEST(Validator, LogLikelihoodSumsTheLogProbabilityOfEachRecordsEvidence) {
    ZUN_network net;
    const int c = AddCpt(net, "C", 2, {}, {0.3, 0.7});
    AddCpt(net, "F", 3, {c}, {0.2, 0.3, 0.5, 0.6, 0.1, 0.3});
    // Evidence is not cleared between records: a missing cell keeps the value of the record before.
    ZUN_dataset data = velom_test::DiscreteDataset({{0, 2}, {1, -1}, {-1, 0}}, {2, 3});
    ZUN_validator validator(data, net, {{0, 0, 0}, {1, 0, 1}});
    double logLikelihood = 1.0;
    ASSERT_EQ(validator.LogLikelihood(logLikelihood, nullptr), 0);
    const double expected = std::log(0.3 * 0.5) + std::log(0.7 * 0.3) + std::log(0.7 * 0.6);
    EXPECT_NEAR(logLikelihood, expected, 1e-12);
    velom_test::CountingProgress cancel(2);
    EXPECT_EQ(validator.LogLikelihood(logLikelihood, &cancel), ZUN_CANCELLED);
    EXPECT_EQ(cancel.values, (std::vector<double>{0.0, 100.0 * (1.0 / 3)}));
}

// Cross validation loses the fold copies and the failures logged on them:
// one line on the network under test says how many records it could not use
// and why; the confusion matrices count the others.
TEST(Validator, EmFailingInAFoldLeavesItsReasonOnTheNetworksLog) {
    // EM refuses every fold: a fixed node that is not there, or a noisy-adder node it cannot learn.
    ZUN_network net;
    const int c = AddCpt(net, "C", 2, {}, {0.5, 0.5});
    const int f = AddCpt(net, "F", 2, {c}, {0.5, 0.5, 0.5, 0.5});
    ZUN_dataset data = velom_test::DiscreteDataset(
        {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0}, {1, -1}, {1, 1}, {0, 0}, {0, 1}, {1, 1}}, {2, 2});
    const std::vector<ZUN_dataMatch> matching = {{c, 0, 0}, {f, 0, 1}};
    ZUN_network adder(net, 0);
    ASSERT_EQ(adder.GetNode(f)->ChangeType(ZUN_NOISY_ADDER), 0);
    const ZUN_em em;
    struct Case {
        ZUN_network& network;
        std::vector<int> fixed;
    };
    for (const Case& run : {Case{net, {7}}, Case{adder, {}}}) {
        // What EM logs for those records, learning on a network of its own.
        ZUN_network alone(run.network, 0);
        const int refused = em.Learn(data, alone, matching, run.fixed, nullptr, nullptr);
        ASSERT_NE(refused, 0);
        ASSERT_EQ(alone.Logger().GetNumberOfErrors(), 1);

        ZUN_validator validator(data, run.network, matching, run.fixed);
        ASSERT_EQ(validator.AddClassNode(c), 0);
        for (const int folds : {2, 5}) {
            run.network.Logger().Flush();
            run.network.Logger().LogError(ZUN_GENERAL_ERROR, "earlier", nullptr);
            EXPECT_EQ(validator.KFold(em, folds, 1, nullptr), refused) << folds;
            // The earlier entry once, then EM's reason and the validator's.
            const ZUN_logger& log = run.network.Logger();
            ASSERT_EQ(log.GetNumberOfErrors(), 3) << folds;
            EXPECT_STREQ(log.GetErrorMessage(0), "earlier");
            EXPECT_EQ(log.GetErrorCode(1), alone.Logger().GetErrorCode(0));
            EXPECT_STREQ(log.GetErrorMessage(1), alone.Logger().GetErrorMessage(0));
            EXPECT_STREQ(log.GetErrorMessage(2), "EM failed during cross validation");
        }
    }
}

TEST(Validator, CrossValidationLogsTheRecordsItCouldNotUse) {
    // D is 1 for sure and keeps its table (a fixed node): records 1, 4 and 8 (D = 0) cannot be entered.
    ZUN_network net;
    const int c = AddCpt(net, "C", 2, {}, {0.5, 0.5});
    AddCpt(net, "F", 2, {c}, {0.5, 0.5, 0.5, 0.5});
    const int d = AddCpt(net, "D", 2, {}, {0.0, 1.0});
    std::vector<std::vector<int>> records;
    for (int r = 0; r < 10; ++r) records.push_back({r % 2, (r / 2) % 2, r == 1 || r == 4 || r == 8 ? 0 : 1});
    ZUN_dataset data = velom_test::DiscreteDataset(records, {2, 2, 2});
    ZUN_validator validator(data, net, {{c, 0, 0}, {1, 0, 1}, {d, 0, 2}}, {d});
    ASSERT_EQ(validator.AddClassNode(c), 0);
    ASSERT_EQ(validator.KFold(dataset_test::NoRandomStart(1.0f), 2, -1, nullptr), 0);
    ASSERT_EQ(net.Logger().GetNumberOfErrors(), 1);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_OUT_OF_RANGE);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(),
                 "Cross validation could not use 3 of 10 records: error -2 during SetEvidence(0) on node D (3)");
    const std::vector<std::vector<int>> matrix = Confusion(validator, c);
    EXPECT_EQ(matrix[0][0] + matrix[0][1] + matrix[1][0] + matrix[1][1], 7);
}

}  // namespace
