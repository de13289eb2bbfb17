// EM on discrete networks against the reference EM of tests/support (tables
// and scores after every iteration, the count pass); the short road, the
// documented cases and the entry checks with their messages.

#include <cmath>
#include <set>
#include <utility>

#include "core/logger.h"
#include "core/random.h"
#include "core/status.h"
#include "dataset_text.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "learning/data/em.h"
#include "learning/data/emDiscrete.h"
#include "learning/data/emJoinTree.h"
#include "learning/data/estimateCpt.h"
#include "network/nodeVal.h"
#include "support/reference_em.h"
#include "support/sanitizer_scale.h"

namespace {

using namespace dataset_test;

// Answers false (cancel) at report number cancelAt; EM reports no text and no percentage.
class Stopper : public ZUN_progress {
public:
    explicit Stopper(int cancelAt) : left_(cancelAt) {}
    bool Report(const char* text, double percentage) override {
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(percentage, -1.0);
        return --left_ > 0;
    }

private:
    int left_;
};

TEST(Em, RandomNetworksAgreeWithReferenceEmAfterEveryIteration) {
    int iterations = 0;
    for (std::uint64_t seed = 1; seed <= static_cast<std::uint64_t>(velom_test::SweepCount(300)); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SampledNetwork s(2 + static_cast<int>(seed % 9), seed, 20 + static_cast<int>(seed % 4) * 5, seed * 13,
                         0.1 + 0.1 * static_cast<double>(seed % 4));
        const float size = static_cast<float>(seed % 3);  // 0, 1 or 2 pseudo-records
        const ZUN_em em = NoRandomStart(size);
        // Every third seed learns with its first node fixed.
        const std::vector<int> fixed = seed % 3 == 0 ? std::vector<int>{s.handles[0]} : std::vector<int>{};
        velom_test::ReferenceEm reference(s.oracle, Records(s.data), size, std::set<int>(fixed.begin(), fixed.end()));
        ZUN_emDiscreteRun run(em, s.data, s.net, s.matching, fixed, nullptr);
        ASSERT_EQ(run.Prepare(), 0);
        double previous = -INFINITY;
        for (bool done = false; !done;) {
            double score = 1.0;
            ASSERT_EQ(run.Iterate(done, &score), 0);
            ASSERT_EQ(reference.Iterate(), done) << "iteration " << run.GetIterations();
            EXPECT_NEAR(run.GetScore(), reference.Score(), 1e-9 * std::fabs(reference.Score()));
            EXPECT_EQ(score, done ? run.GetScore() : 1.0);
            const std::string iteration = "iteration " + std::to_string(run.GetIterations());
            ExpectTablesNear(run.WorkingCopy(), reference.Tables(), 1e-9, iteration);
            if (size == 0.0f) {
                EXPECT_GE(run.GetScore(), previous - 1e-9 * std::fabs(previous));
            }
            previous = run.GetScore();
            ASSERT_LT(run.GetIterations(), 1000);
        }
        iterations += run.GetIterations();
        // Learn on a copy follows the same road and writes the last tables back.
        ZUN_network learned(s.net);
        double score = 0.0;
        ASSERT_EQ(em.Learn(s.data, learned, s.matching, fixed, &score, nullptr), 0);
        EXPECT_EQ(score, run.GetScore());
        ExpectTablesNear(learned, reference.Tables(), 1e-9, "learned");
    }
    EXPECT_GT(iterations, velom_test::SweepCount(600));
}

// Two-state X -> Y with the given tables; the handles of X and Y.
std::pair<int, int> XToY(ZUN_network& net, const std::vector<double>& xTable, const std::vector<double>& yTable) {
    const int x = AddNode(net, "X", 2);
    const int y = AddNode(net, "Y", 2, {x});
    EXPECT_EQ(net.GetNode(x)->GetDefinition()->SetDefinition(xTable), 0);
    EXPECT_EQ(net.GetNode(y)->GetDefinition()->SetDefinition(yTable), 0);
    return {x, y};
}

// The count pass over a network's own evidence, by hand: X (0.2, 0.8) -> Y
// (rows 0.9 0.1 and 0.4 0.6) with Y = 1 observed: X's counts are P(X | Y = 1)
// = (0.02, 0.48) / 0.5, Y's the same weights at Y = 1. A count table missing
// leaves that family uncounted (-43, worded by the relevance flag).
TEST(Em, CountPassAndItsLimits) {
    ZUN_network chain;
    const auto [x, y] = XToY(chain, {0.2, 0.8}, {0.9, 0.1, 0.4, 0.6});
    ASSERT_EQ(chain.GetNode(y)->GetValue()->SetEvidence(1), 0);
    std::vector<ZUN_doubleMatrix> tables;
    for (const int h : {x, y}) {
        tables.push_back(*chain.GetNode(h)->GetDefinition()->GetTable());
        tables.back().FillWith(0.0);
    }
    std::vector<std::vector<ZUN_doubleMatrix*>> sets = {{&tables[0]}, {&tables[1]}};
    ASSERT_EQ(ZUN_em::UpdateCounts(chain, true, sets), 0);
    ExpectNear(velom_test::ValuesOf(tables[0]), {0.04, 0.96}, 1e-12, "X");
    ExpectNear(velom_test::ValuesOf(tables[1]), {0.0, 0.04, 0.0, 0.96}, 1e-12, "Y");
    sets[static_cast<size_t>(x)].clear();
    for (const bool relevance : {true, false}) {
        EXPECT_EQ(ZUN_em::UpdateCounts(chain, relevance, sets), ZUN_IMPOSSIBLE_EVIDENCE);
        EXPECT_STREQ(chain.Logger().GetLastErrorMessage(),
                     relevance ? "EM: not all counts updated" : "EM: please run with relevance enabled");
    }
    // Cliques over the size limit: false, nothing counted.
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    const int b = AddNode(net, "B", 2, {a});
    std::unique_ptr<ZUN_rnetList> list = SplitIntoRelevantComponents(net, ZUN_RNET_ABSORB_ROOTS);
    ASSERT_EQ(list->GetCount(), 1);
    ZUN_jtModel model(list->GetComponent(0), nullptr);
    ZUN_joinTree tree(model);
    ZUN_doubleMatrix counts(*net.GetNode(b)->GetDefinition()->GetTable());
    counts.FillWith(0.0);
    std::vector<bool> done = {false, false};
    EXPECT_FALSE(JoinTreeExpectedCounts(model, tree, 1, {nullptr, &counts}, net, done));
    EXPECT_EQ(done, (std::vector<bool>{false, false}));
    EXPECT_EQ(counts.GetItems()[0], 0.0);
    EXPECT_TRUE(JoinTreeExpectedCounts(model, tree, 0, {nullptr, &counts}, net, done));
    EXPECT_EQ(done, (std::vector<bool>{false, true}));
    EXPECT_NEAR(counts.GetItems()[0] + counts.GetItems()[1] + counts.GetItems()[2] + counts.GetItems()[3], 1.0, 1e-15);
}

// Complete data: the short road is EstimateCptParameters.
TEST(Em, CompleteDataRoads) {
    SampledNetwork s(6, 77, 200, 78, 0.0);
    for (const float size : {0.0f, 3.0f}) {
        ZUN_network counted(s.net), learned(s.net);
        double countedScore = 0.0, learnedScore = 1.0;
        ASSERT_EQ(EstimateCptParameters(counted, s.data, s.matching, &countedScore, size), 0);
        ASSERT_EQ(NoRandomStart(size).Learn(s.data, learned, s.matching, &learnedScore, nullptr), 0);
        for (const int h : s.handles) EXPECT_EQ(TableOf(learned, h), TableOf(counted, h));
        EXPECT_EQ(learnedScore, countedScore);
    }
}

// A and B with the cells given, B fixed so that every case iterates: A keeps (0.5, 0.5).
struct SmallCase {
    const char* name;
    std::vector<int> a, b;
    const char* noLearn;  // ZUN_NOLEARN of A, null for none
    double score;
};

TEST(Em, DocumentedCases) {
    const double nan = std::nan("");
    const SmallCase cases[] = {
        {"ZUN_NOLEARN ALL", {0, 0, 1, 0}, {0, 0, 0, 0}, "ALL", nan},
        {"no records", {}, {}, nullptr, 0.0},
        {"all cells missing", {-1, -1}, {-1, -1}, nullptr, 0.0},
    };
    for (const SmallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZUN_network net;
        const int a = AddNode(net, "A", 2);
        const int b = AddNode(net, "B", 2);
        if (c.noLearn != nullptr) {
            ASSERT_EQ(net.GetNode(a)->Header().Properties().SetProperty("ZUN_NOLEARN", c.noLearn), 0);
        }
        const ZUN_dataset data = Columns({{"A", c.a}, {"B", c.b}});
        double score = 1.0;
        ZUN_emDiscreteRun run(NoRandomStart(0.0f), data, net, {{a, 0, 0}, {b, 0, 1}}, {b}, nullptr);
        ASSERT_EQ(run.Prepare(), 0);
        for (bool done = false; !done;) {
            ASSERT_EQ(run.Iterate(done, &score), 0);
            ExpectTablesNear(run.WorkingCopy(), {{a, {0.5, 0.5}}}, 1e-15, "A");
        }
        if (!std::isnan(c.score)) {
            EXPECT_EQ(score, c.score);
            EXPECT_EQ(run.GetIterations(), 1);
        }
    }
    // Rows 0 and 2 of C kept by "0;2", the others learned; the start row is
    // the prior of every iteration.
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    const int b = AddNode(net, "B", 2);
    const int c = AddNode(net, "C", 2, {a, b});
    ASSERT_EQ(net.GetNode(c)->Header().Properties().SetProperty("ZUN_NOLEARN", " 0; 2"), 0);
    const ZUN_dataset data = Columns({{"A", {0, 0, 1, 1}}, {"B", {0, 1, 0, 1}}, {"C", {1, 1, 1, 0}}});
    ASSERT_EQ(NoRandomStart(0.0f).Learn(data, net, {{a, 0, 0}, {b, 0, 1}, {c, 0, 2}}, {a}, nullptr, nullptr), 0);
    EXPECT_EQ(TableOf(net, c), (std::vector<double>{0.5, 0.5, 0.0, 1.0, 0.5, 0.5, 1.0, 0.0}));

    // Cancelled after the first record: -99, no message, the start tables
    // (those the seeded randomisation gives) stay.
    ZUN_network cancelled(net);
    ZUN_network randomized(net);
    ZUN_random generator(5);
    randomized.RandomizeParameters(&generator);
    ZUN_em em;
    em.seed = 5;
    Stopper stopper(1);
    const int errors = cancelled.Logger().GetNumberOfErrors();
    ZUN_dataset hidden = data;
    hidden.SetIntValue(0, 0, -1);
    EXPECT_EQ(em.Learn(hidden, cancelled, {{a, 0, 0}, {b, 0, 1}, {c, 0, 2}}, nullptr, &stopper), ZUN_CANCELLED);
    EXPECT_EQ(cancelled.Logger().GetNumberOfErrors(), errors);
    for (const int h : {a, b, c}) EXPECT_EQ(TableOf(cancelled, h), TableOf(randomized, h));
}

// Uniformized start: EM sets out from uniform tables with a sample size of 1
// (the reference EM from such tables), not from the network's own tables,
// which lead elsewhere on the same records.
TEST(Em, UniformizedStartSetsOutFromUniformTables) {
    ZUN_network net;
    const auto [x, y] = XToY(net, {0.9, 0.1}, {0.7, 0.3, 0.2, 0.8});
    ZUN_dataset data = Columns({{"X", {0, 0, 1, -1, -1, 0}}, {"Y", {0, 1, 1, 0, 1, -1}}});
    const std::vector<ZUN_dataMatch> matching = Matched(data, net);
    const auto referenceFrom = [&](ZUN_network& start) {
        velom_test::ReferenceEm reference(velom_test::OracleModelFromNetwork(start), Records(data), 1.0);
        for (int pass = 0; pass < 1000 && !reference.Iterate(); ++pass) {
        }
        return reference.Tables();
    };
    ZUN_network uniform(net);
    ASSERT_EQ(uniform.GetNode(x)->GetDefinition()->SetDefinition(std::vector<double>{0.5, 0.5}), 0);
    ASSERT_EQ(uniform.GetNode(y)->GetDefinition()->SetDefinition(std::vector<double>{0.5, 0.5, 0.5, 0.5}), 0);
    const auto fromUniform = referenceFrom(uniform), fromOwn = referenceFrom(net);
    ASSERT_GT(std::fabs(fromUniform.at(x)[0] - fromOwn.at(x)[0]), 0.01);

    ZUN_em em;
    em.SetUniformizeParameters(true);
    ZUN_network learned(net);
    ASSERT_EQ(em.Learn(data, learned, matching, nullptr, nullptr), 0);
    ExpectTablesNear(learned, fromUniform, 1e-9, "uniformized");
}

TEST(Em, EntryChecksAndOptions) {
    ZUN_em em;
    EXPECT_EQ(em.SetEqSampleSize(10.0f), ZUN_INVALID_VALUE);
    em.SetRandomizeParameters(false);
    EXPECT_EQ(em.SetEqSampleSize(10.0f), 0);
    EXPECT_EQ(em.GetEqSampleSize(), 10.0f);
    em.SetUniformizeParameters(true);
    EXPECT_EQ(em.GetEqSampleSize(), 1.0f);
    EXPECT_FALSE(em.GetRandomizeParameters());

    // Learn's answer, then LearnWithRate's ("" when it logs nothing).
    struct Entry {
        const char* name;
        int extraType;  // a third node of this type, 0 for none
        bool emptyMatching, badFixed, continuousColumn;
        float rate;
        int status;
        std::string message;
        int rateStatus;
        std::string rateMessage;
    };
    const std::string mix = "EM: unsupported mix of discrete and continuous items in network and/or dataset";
    const Entry entries[] = {
        {"empty matching", 0, true, false, false, 0.6f, ZUN_NO_ITEM,
         "EM: no matching between node and data were specified", 0, ""},
        {"bad fixed handle", 0, false, true, false, 0.6f, ZUN_OUT_OF_RANGE, "EM: Invalid fixed node handle at index 1",
         ZUN_OUT_OF_RANGE, "EM: Invalid fixed node handle at index 1"},
        {"truth table not fixed", ZUN_TRUTHTABLE, false, false, false, 0.6f, ZUN_WRONG_NODE_TYPE,
         "EM: non-fixed deterministic and Noisy Adder nodes not supported", ZUN_INVALID_VALUE, mix},
        {"decision node", ZUN_LIST, false, false, false, 0.6f, ZUN_WRONG_NODE_TYPE,
         "EM: node 'X' is of unsupported type", ZUN_INVALID_VALUE, mix},
        {"continuous column", 0, false, false, true, 0.6f, ZUN_INVALID_VALUE, mix, ZUN_INVALID_VALUE, mix},
        {"rate 0.5", 0, false, false, false, 0.5f, 0, "", ZUN_GENERAL_ERROR,
         "EM: learningrate must be larger than 0.5"},
        {"rate above 1", 0, false, false, false, 1.0001f, 0, "", ZUN_GENERAL_ERROR,
         "EM: learningrate can not be over 1"},
    };
    for (const Entry& e : entries) {
        for (const bool rate : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (rate ? " with rate" : ""));
            ZUN_network net;
            const int a = AddNode(net, "A", 2);
            const int b = AddNode(net, "B", 2, {a});
            if (e.extraType != 0) {
                ASSERT_GE(net.AddNode(e.extraType, "X"), 0);
            }
            ZUN_dataset data = Columns({{"A", {0, -1}}, {"B", {1, 0}}});
            data.AddFloatVariable("F", NAN);
            std::vector<ZUN_dataMatch> matching;
            if (!e.emptyMatching) matching = {{a, 0, 0}, {b, 0, e.continuousColumn ? 2 : 1}};
            const std::vector<int> fixed = e.badFixed ? std::vector<int>{a, 99} : std::vector<int>{};
            ZUN_em em = NoRandomStart(0.0f);
            em.learningRate = e.rate;
            const std::vector<double> before = TableOf(net, b);
            double score = 5.0;
            const int status = rate ? em.LearnWithRate(data, net, matching, fixed, &score, nullptr)
                                    : em.Learn(data, net, matching, fixed, &score, nullptr);
            EXPECT_EQ(status, rate ? e.rateStatus : e.status);
            const std::string& message = rate ? e.rateMessage : e.message;
            EXPECT_EQ(net.Logger().GetNumberOfErrors(), message.empty() ? 0 : 1);
            if (!message.empty()) {
                EXPECT_EQ(net.Logger().GetLastErrorCode(), status);
                EXPECT_EQ(net.Logger().GetLastErrorMessage(), message);
                EXPECT_EQ(TableOf(net, b), before);
                EXPECT_EQ(score, rate && e.rate != 0.6f ? 0.0 : 5.0);  // the rate is checked after the first record
            }
        }
    }
    // An unmatched continuous column does not stand in the way; a fixed truth table neither.
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    const int t = net.AddNode(ZUN_TRUTHTABLE, "T");
    ZUN_dataset data = Columns({{"A", {0, -1, 1}}});
    data.AddFloatVariable("F", NAN);
    EXPECT_EQ(ZUN_em().Learn(data, net, {{a, 0, 0}}, {t}, nullptr, nullptr), 0);
    EXPECT_EQ(ZUN_em().LearnWithRate(data, net, {{a, 0, 0}}, {t}, nullptr, nullptr), 0);

    // A value the node refuses as evidence is reported with its own code, and learning goes on.
    const ZUN_dataset beyond = Columns({{"A", {0, 7, -1}}});
    EXPECT_EQ(ZUN_em().Learn(beyond, net, {{a, 0, 0}}, {t}, nullptr, nullptr), 0);
    const int code = net.Logger().GetLastErrorCode();
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), "EM: can't set evidence in record 2 for node A");
    EXPECT_EQ(code, net.GetNode(a)->GetValue()->SetEvidence(7));
    EXPECT_LT(code, 0);
    // On complete data, counting refuses such a value and names it as the record passes do.
    ZUN_network counted;
    const int c = AddNode(counted, "C", 2);
    const std::vector<double> start = TableOf(counted, c);
    EXPECT_EQ(ZUN_em().Learn(Columns({{"C", {0, 1, 7, 9}}}), counted, {{c, 0, 0}}, {}, nullptr, nullptr),
              ZUN_OUT_OF_RANGE);
    EXPECT_EQ(counted.Logger().GetNumberOfErrors(), 1);
    EXPECT_STREQ(counted.Logger().GetLastErrorMessage(), "EM: can't set evidence in record 3 for node C");
    EXPECT_EQ(TableOf(counted, c), start);
    // No components without nodes.
    ZUN_network empty;
    EXPECT_EQ(ZUN_em::UpdateCounts(empty, true, {}), ZUN_GENERAL_ERROR);
    EXPECT_STREQ(empty.Logger().GetLastErrorMessage(), "EM: rnet should not be null");
}

// Learning with a rate without records, and cancelled.
TEST(EmWithRate, NoRecordsAndCancellation) {
    // No records: nothing but the start parameters, the score untouched.
    ZUN_network net;
    const int a = AddNode(net, "A", 2);
    ZUN_network randomized(net);
    ZUN_random generator(4);
    randomized.RandomizeParameters(&generator);
    ZUN_em em;
    em.seed = 4;
    double score = 1.0;
    ASSERT_EQ(em.LearnWithRate(Columns({{"A", {}}}), net, {{a, 0, 0}}, &score, nullptr), 0);
    EXPECT_EQ(score, 1.0);
    EXPECT_EQ(TableOf(net, a), TableOf(randomized, a));

    // Cancelled at the callback after the second update (its sixth call):
    // the tables of the first update stay.
    const ZUN_dataset records = Columns({{"A", {0, 0, 1, 1, 1}}});
    ZUN_network first(net), cancelled(net);
    Stopper stopper(6);
    ASSERT_EQ(NoRandomStart(0.0f).LearnWithRate(Columns({{"A", {0, 0, 1}}}), first, {{a, 0, 0}}, nullptr, nullptr), 0);
    EXPECT_EQ(NoRandomStart(0.0f).LearnWithRate(records, cancelled, {{a, 0, 0}}, nullptr, &stopper), ZUN_CANCELLED);
    EXPECT_EQ(TableOf(cancelled, a), TableOf(first, a));
}

// Rates 0.6, 0.9 and 1 (eta = 1 / k); sample sizes 0 to 2 and 3.7 (the
// steps k start at its whole part); thresholds 1 to 4, so that eta stays
// below 1 and no table gets a zero.
TEST(EmWithRate, RandomNetworksAgreeWithReferenceUpdates) {
    const float rates[] = {0.6f, 0.9f, 1.0f};
    const float sizes[] = {0.0f, 1.0f, 2.0f, 3.7f};
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SampledNetwork s(2 + static_cast<int>(seed % 7), seed, 30, seed * 17, 0.25);
        const float size = sizes[seed % 4];
        ZUN_em em = NoRandomStart(size);
        em.learningRate = rates[seed % 3];
        em.updateThreshold = 1 + static_cast<int>(seed / 4 % 4);
        const auto expected = velom_test::ReferenceLearnWithRate(s.oracle, Records(s.data), em.learningRate,
                                                                 em.updateThreshold, static_cast<int>(size));
        ASSERT_EQ(em.LearnWithRate(s.data, s.net, s.matching, nullptr, nullptr), 0);
        ExpectTablesNear(s.net, expected, 1e-9, "learned");
    }
}

}  // namespace
