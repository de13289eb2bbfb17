// Naive Bayes: the structure and hand-counted tables, and every refusal with
// its own prefix, code and text, the caller's data set left alone.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataset.h"
#include "learning/structure/naiveBayes.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "structure_data.h"

namespace {

std::vector<double> TableOf(ZUN_network& net, int h) {
    const ZUN_doubleMatrix* table = net.GetNode(h)->GetDefinition()->GetDefinition();
    return std::vector<double>(table->GetItems(), table->GetItems() + table->GetSize());
}

TEST(NaiveBayes, ClassParentOfEveryNodeWithCountedTables) {
    // Class V1 (2 states) and features V0 (2 states) and V2 (3 states).
    ZUN_dataset data = velom_test::DiscreteDataset(
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {0, 0, 2}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}, {0, 1, 2}, {0, 0, 0}},
        {2, 2, 3});
    const ZUN_dataset before(data);
    ZUN_naiveBayes nb;
    nb.classVariableId = "V1";
    ZUN_network net;
    double logLikelihood = 0.0;
    ASSERT_EQ(nb.Learn(data, net, nullptr, &logLikelihood), 0) << net.Logger().GetLastErrorMessage();
    velom_test::ExpectSameDataset(data, before, "after learning");
    EXPECT_EQ(velom_test::LearnedMasks(net), (velom_test::ParentMasks{2u, 0u, 2u}));
    // Class: 5 of 9 in state 0. V0 | class 0: 4 of 5 in 0; | class 1: 1 of 4.
    // V2 | class 0: 2, 1, 2 of 5; | class 1: 1, 2, 1 of 4.
    const std::vector<double> expected[] = {
        {4.0 / 5, 1.0 / 5, 1.0 / 4, 3.0 / 4}, {5.0 / 9, 4.0 / 9}, {2.0 / 5, 1.0 / 5, 2.0 / 5, 1.0 / 4, 2.0 / 4, 1.0 / 4}};
    for (int h = 0; h < 3; ++h) {
        const std::vector<double> table = TableOf(net, h);
        ASSERT_EQ(table.size(), expected[h].size()) << h;
        for (size_t k = 0; k < table.size(); ++k) EXPECT_NEAR(table[k], expected[h][k], 1e-12) << h << " " << k;
    }
    const double hand = 5 * std::log(5.0 / 9) + 4 * std::log(4.0 / 9) + 4 * std::log(4.0 / 5) + std::log(1.0 / 5) +
                        std::log(1.0 / 4) + 3 * std::log(3.0 / 4) + 4 * std::log(2.0 / 5) + std::log(1.0 / 5) +
                        2 * std::log(1.0 / 4) + 2 * std::log(2.0 / 4);
    EXPECT_NEAR(logLikelihood, hand, 1e-12);
}

struct NaiveBayesRefusal {
    const char* name;
    std::vector<std::vector<int>> records;  // -1 marks a missing cell
    std::vector<int> continuous;            // columns made continuous
    const char* classId;
    const char* firstId;  // id of the first variable, when not "V0"
    int code;
    const char* message;
    int nodesAfter;
};

void PrintTo(const NaiveBayesRefusal& c, std::ostream* os) { *os << c.name; }

class NaiveBayesRefusals : public ::testing::TestWithParam<NaiveBayesRefusal> {};

TEST_P(NaiveBayesRefusals, LogTheFirstFailureAndLeaveTheDataSetAlone) {
    const NaiveBayesRefusal& c = GetParam();
    ZUN_dataset data = velom_test::DiscreteDataset(c.records, std::vector<int>(c.records[0].size(), 3));
    for (const int v : c.continuous) {
        std::vector<float> cells;
        for (const auto& r : c.records) cells.push_back(static_cast<float>(r[static_cast<size_t>(v)]) + 0.5f);
        data.ReplaceWithFloatColumn(v, std::numeric_limits<float>::quiet_NaN(), cells);
    }
    if (c.firstId) data.SetVariableId(0, c.firstId);
    const ZUN_dataset before(data);
    ZUN_naiveBayes nb;
    nb.classVariableId = c.classId;
    ZUN_network net;
    EXPECT_EQ(nb.Learn(data, net, nullptr, nullptr), c.code);
    EXPECT_EQ(net.Logger().GetLastErrorCode(), c.code);
    EXPECT_STREQ(net.Logger().GetLastErrorMessage(), c.message);
    EXPECT_EQ(net.GetNumberOfNodes(), c.nodesAfter);
    velom_test::ExpectSameDataset(data, before, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, NaiveBayesRefusals,
    ::testing::Values(
        NaiveBayesRefusal{"twoRecords", {{0, 1}, {1, 0}}, {}, "Nope", nullptr, -1,
                          "NaiveBayes: too few data points (at least 3 needed)", 0},
        NaiveBayesRefusal{"oneVariable", {{0}, {1}, {2}}, {}, "V0", nullptr, -1,
                          "NaiveBayes: too few variables (at least 2 needed)", 0},
        NaiveBayesRefusal{"constant", {{0, 1, 1}, {1, 1, 0}, {2, 1, 1}}, {}, "V0", nullptr, -1,
                          "Naive Bayes: constant variables are not allowed; variable: V1", 0},
        NaiveBayesRefusal{"mixture", {{0, 1, 1}, {1, 2, 0}, {2, 0, 1}}, {1}, "V0", nullptr, -1,
                          "Naive Bayes: mixture of discrete and continuous variables is not allowed; variable: V1", 0},
        NaiveBayesRefusal{"classMissing", {{0, 1}, {1, 0}, {2, 0}}, {}, "C", nullptr, -2,
                          "NaiveBayes: class variable not found: C", 0},
        NaiveBayesRefusal{"allContinuous", {{0, 1}, {1, 0}, {2, 0}}, {0, 1}, "V0", nullptr, -1,
                          "NaiveBayes: continuous variables are not allowed", 0},
        NaiveBayesRefusal{"repairedClassId", {{0, 1}, {1, 0}, {2, 0}}, {}, "my class", "my class", -2,
                          "NaiveBayes: could not find specified class node in dataset", 2},
        NaiveBayesRefusal{"missingNeedsEm", {{0, 1}, {1, -1}, {2, 0}}, {}, "V0", nullptr, -1,
                          "NaiveBayes: data with missing values need EM, which is not available", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
