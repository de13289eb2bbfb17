// Naive Bayes: V1 the parent of every other node and EM's tables with
// missing cells against the reference EM; every refusal of Naive Bayes and
// of TAN, and those of Bayesian Search past the data checks it shares with
// TAN; the classifiers on integer cells without state names; the tables of
// counts too large to make.
#include <cmath>
#include <functional>
#include <set>

#include "core/status.h"
#include "learning/data/dataset_text.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/bayesianSearchFamily.h"
#include "learning/structure/countsTree.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/pattern.h"
#include "learning/structure/pc.h"
#include "learning/structure/tan.h"
#include "structure_data.h"
#include "support/reference_em.h"

namespace {

TEST(NaiveBayes, MissingCellsGiveTheTablesOfEmFromUniformStartTables) {
    // Class V1 (2 states), features V0 (3 states) and V2 (2 states), cells hidden at random.
    const std::vector<int> states = {3, 2, 2};
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        velom_test::OracleRandom random(seed);
        std::vector<std::vector<int>> records(25 + seed);
        for (auto& record : records)
            for (const int n : states) record.push_back(random.Chance(0.15) ? -1 : random.Index(n));
        ZUN_naiveBayes nb;
        nb.classVariableId = "V1";
        ZUN_network net;
        double logLikelihood = 0.0;
        ASSERT_EQ(nb.Learn(velom_test::DiscreteDataset(records, states), net, nullptr, &logLikelihood), 0);
        EXPECT_EQ(velom_test::LearnedMasks(net), (velom_test::ParentMasks{2u, 0u, 2u}));
        velom_test::OracleModel start;
        start.AddNode(0, 3, {1}, std::vector<double>(6, 1.0 / 3));
        start.AddNode(1, 2, {}, {0.5, 0.5});
        start.AddNode(2, 2, {1}, std::vector<double>(4, 0.5));
        velom_test::ReferenceEm reference(start, records, 1.0);
        int iterations = 0;
        while (!reference.Iterate()) ASSERT_LT(++iterations, 1000);
        dataset_test::ExpectTablesNear(net, reference.Tables(), 1e-9, "learned");
        EXPECT_NEAR(logLikelihood, reference.Score(), 1e-9 * std::fabs(reference.Score()));
    }
}

enum Learner { kNaiveBayes, kTan, kSearch };

struct ClassifierRefusal {
    const char* name;
    Learner learner;
    std::vector<std::vector<int>> records;  // -1 marks a missing cell
    std::vector<int> continuous;            // columns made continuous
    const char* classId;
    const char* firstId;  // id of the first variable, when not "V0"
    int code;
    const char* message;
    int nodesAfter;
    ZUN_bkKnowledge bk = {};
};

void PrintTo(const ClassifierRefusal& c, std::ostream* os) { *os << c.name; }

class ClassifierRefusals : public ::testing::TestWithParam<ClassifierRefusal> {};

// Bayesian Search is handed a network with one node, which it keeps.
TEST_P(ClassifierRefusals, LogTheFirstFailureAndLeaveTheNetworkAlone) {
    const ClassifierRefusal& c = GetParam();
    ZUN_dataset data = velom_test::RefusalDataset(c.records, c.continuous);
    if (c.firstId) data.SetVariableId(0, c.firstId);
    ZUN_naiveBayes nb;
    nb.classVariableId = c.classId;
    ZUN_tan tan;
    tan.classVariableId = c.classId;
    ZUN_bayesianSearch search;
    search.bkKnowledge = c.bk;
    ZUN_network net;
    if (c.learner == kSearch) net.AddNode(18, "Kept");
    const auto learn = [&] {
        if (c.learner == kSearch) return ZUN_bs::Learn(search, data, net, nullptr, nullptr, nullptr, nullptr);
        return c.learner == kTan ? tan.Learn(data, net, nullptr, nullptr) : nb.Learn(data, net, nullptr, nullptr);
    };
    velom_test::ExpectRefusal(net, learn, c.code, c.message, c.nodesAfter, c.name);
    EXPECT_EQ(net.Logger().GetNumberOfErrors(), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ClassifierRefusals,
    ::testing::Values(
        ClassifierRefusal{"nbTwoRecords", kNaiveBayes, {{0, 1}, {1, 0}}, {}, "Nope", nullptr, -1,
                          "NaiveBayes: too few data points (at least 3 needed)", 0},
        ClassifierRefusal{"nbOneVariable", kNaiveBayes, {{0}, {1}, {2}}, {}, "V0", nullptr, -1,
                          "NaiveBayes: too few variables (at least 2 needed)", 0},
        ClassifierRefusal{"nbConstant", kNaiveBayes, {{0, 1, 1}, {1, 1, 0}, {2, 1, 1}}, {}, "V0", nullptr, -1,
                          "Naive Bayes: constant variables are not allowed; variable: V1", 0},
        ClassifierRefusal{"nbMixture", kNaiveBayes, {{0, 1, 1}, {1, 2, 0}, {2, 0, 1}}, {1}, "V0", nullptr, -1,
                          "Naive Bayes: mixture of discrete and continuous variables is not allowed; variable: V1", 0},
        ClassifierRefusal{"nbClassMissing", kNaiveBayes, {{0, 1}, {1, 0}, {2, 0}}, {}, "C", nullptr, -2,
                          "NaiveBayes: class variable not found: C", 0},
        ClassifierRefusal{"nbAllContinuous", kNaiveBayes, {{0, 1}, {1, 0}, {2, 0}}, {0, 1}, "V0", nullptr, -1,
                          "NaiveBayes: continuous variables are not allowed", 0},
        ClassifierRefusal{"nbRepairedClassId", kNaiveBayes, {{0, 1}, {1, 0}, {2, 0}}, {}, "my class", "my class", -2,
                          "NaiveBayes: could not find specified class node in dataset", 2},
        ClassifierRefusal{"tanClassFirst", kTan, {{0, 1}, {1, 0}}, {}, "C", nullptr, ZUN_ILLEGAL_IDENTIFIER,
                          "TAN: class variable not found - C", 0},
        ClassifierRefusal{"tanTwoRecords", kTan, {{0, 1}, {1, 0}}, {}, "V0", nullptr, -1,
                          "TAN: too few data points (at least 3 needed)\n", 0},
        ClassifierRefusal{"tanOneVariable", kTan, {{0}, {1}, {2}}, {}, "V0", nullptr, -1,
                          "TAN: too few variables (at least 2 needed)\n", 0},
        ClassifierRefusal{"tanMissing", kTan, {{0, 1}, {1, -1}, {2, 0}}, {}, "V0", nullptr, -1,
                          "TAN: missing values not allowed; variable: V1", 0},
        ClassifierRefusal{"tanConstantClass", kTan, {{1, 1}, {1, 0}, {1, 2}}, {}, "V0", nullptr, -1,
                          "TAN: constant values not allowed; variable: V0", 0},
        ClassifierRefusal{"bsContinuousBeforeMissing", kSearch, {{0, 1}, {1, -1}, {2, 0}}, {0}, "V0", nullptr, -1,
                          "BS: continous variables not allowed; variable: V0", 1},
        ClassifierRefusal{"bsForcedOutside", kSearch, {{0, 1}, {1, 0}, {1, 1}}, {}, "V0", nullptr, -1,
                          "BS: background knowledge refers to a variable outside the data set", 1,
                          {{{0, 2}}, {}, {}, {}, {}, {}, {}}},
        ClassifierRefusal{"bsTierOutside", kSearch, {{0, 1}, {1, 0}, {1, 1}}, {}, "V0", nullptr, -1,
                          "BS: background knowledge refers to a variable outside the data set", 1,
                          {{}, {}, {{-1, 1}}, {}, {}, {}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Integer cells without state names stand for the states 0 .. the largest:
// naive Bayes, TAN and Bayesian Search learn from them the arcs and tables
// they learn from the same records with named states.
TEST(IntegerCodedData, UnnamedCellsLearnAsNamedStates) {
    const velom_test::SampledNetwork s = velom_test::SampleRandomNetwork(71, 6, 2000);
    ZUN_dataset unnamed = s.data;
    for (int v = 0; v < unnamed.GetNumberOfVariables(); ++v) unnamed.SetStateNames(v, {});
    ZUN_naiveBayes nb;
    nb.classVariableId = "V2";
    ZUN_tan tan;
    tan.classVariableId = "V2";
    tan.randSeed = 5;
    ZUN_bayesianSearch search;
    search.randSeed = 17;
    search.iterationCount = 2;
    const char* const names[] = {"naive Bayes", "TAN", "Bayesian Search"};
    for (int learner = 0; learner < 3; ++learner) {
        ZUN_network nets[2];
        for (int k = 0; k < 2; ++k) {
            const ZUN_dataset& data = k == 0 ? s.data : unnamed;
            ZUN_network& net = nets[k];
            const int status = learner == 0   ? nb.Learn(data, net, nullptr, nullptr)
                               : learner == 1 ? tan.Learn(data, net, nullptr, nullptr)
                                              : ZUN_bs::Learn(search, data, net, nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(status, 0) << names[learner] << " " << net.Logger().GetLastErrorMessage();
        }
        EXPECT_EQ(velom_test::LearnedMasks(nets[1]), velom_test::LearnedMasks(nets[0])) << names[learner];
        EXPECT_GT(velom_test::ArcCount(nets[0]), 0) << names[learner];
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(dataset_test::TableOf(nets[1], h), dataset_test::TableOf(nets[0], h)) << names[learner] << h;
    }
}

// Tables of counts too large to make: Bayesian Search, TAN and PC refuse them
// with -42 and their own message before anything is made, the network and
// the pattern left as they were; a Bayesian Search family past the counting
// tree's limit is never counted.

// Integer columns without state names holding cell(v, r).
ZUN_dataset IntColumns(int variables, int records, const std::function<int(int, int)>& cell) {
    ZUN_dataset data;
    for (int v = 0; v < variables; ++v) data.AddIntVariable("V" + std::to_string(v), -1);
    data.SetNumberOfRecords(records);
    for (int v = 0; v < variables; ++v)
        for (int r = 0; r < records; ++r) data.SetIntValue(v, r, cell(v, r));
    return data;
}

TEST(CountTables, LearnersRefuseTablesPastTheirLimitsAndTouchNothing) {
    // 100,000 states do not fit the search's 16-bit outcome counts.
    const ZUN_dataset many = IntColumns(2, 100000, [](int v, int r) { return v == 0 ? r : r % 2; });
    ZUN_network net;
    net.AddNode(18, "Kept");
    const ZUN_bayesianSearch options;
    const auto search = [&] { return ZUN_bs::Learn(options, many, net, nullptr, nullptr, nullptr, nullptr); };
    velom_test::ExpectRefusal(net, search, ZUN_OUT_OF_MEMORY,
                              "BS: too many states (100000; at most 32767); variable: V0", 1, "BS");

    // TAN counts each pair with the class (V2) over all 200 x 200 x 2 cells,
    // past a limit of one unit (65,536).
    const ZUN_dataset pairs = IntColumns(3, 400, [](int v, int r) { return v == 2 ? r % 2 : (v * 6 + 1) * r % 200; });
    ZUN_tan tan;
    tan.classVariableId = "V2";
    tan.sizeLimit = 1;
    ZUN_network empty;
    velom_test::ExpectRefusal(empty, [&] { return tan.Learn(pairs, empty, nullptr, nullptr); }, ZUN_OUT_OF_MEMORY,
                              "TAN: family table too large (80000 cells; at most 65536); variables: V0, V1", 0, "TAN");

    // PC takes integer cells as state indices: 2,000,000,000 asks for that many states.
    const ZUN_dataset wide = IntColumns(2, 3, [](int v, int r) { return v == 0 && r == 2 ? 2000000000 : r % 2; });
    ZUN_pattern pattern;
    std::string error;
    EXPECT_EQ(ZUN_pc().Learn(wide, pattern, nullptr, &error), ZUN_OUT_OF_MEMORY);
    EXPECT_EQ(error, "PC: too many states (2000000001; at most 134217728); variable: V0");
    EXPECT_EQ(pattern.GetSize(), 0);

    // A family of 300 x 301 counts passes one unit: nothing is counted, and
    // its score rules it out of every move.
    ZUN_countsTree tree(pairs);
    tree.sizeLimit = 1;
    const std::vector<std::int16_t> outcomeCounts{300, 300};
    std::set<int> parents{1};
    ZUN_bayesianSearchFamily family(0, 2, parents, &outcomeCounts, &tree, 50, 0.001);
    std::vector<int> counts{7};
    EXPECT_EQ(family.GetCounts(counts), ZUN_OUT_OF_MEMORY);
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(tree.GetScanCount(), 0);
    EXPECT_EQ(family.GetScore(), -INFINITY);
}

}  // namespace
