// The public samples whose states are integer codes (0, 1, 2, ...) against a
// copy whose states are letters: naive Bayes and TAN, learned on nine tenths
// and tested on the tenth, beat always guessing the commonest class and agree
// with the letter copy's; Bayesian Search learns the same arcs from both.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "learning/structure/bayesianSearch.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/tan.h"
#include "learning/structure/validator.h"
#include "structure_data.h"
#include "support/sanitizer_scale.h"
#include "support/shared_data.h"

namespace {

// Writes the comma-separated file at source to target with every code k of
// its data lines turned into the letter 'a' + k.
void WriteLetterCopy(const std::string& source, const std::string& target) {
    std::ifstream in(source);
    std::ofstream out(target);
    std::string line, field;
    for (bool header = true; std::getline(in, line); header = false) {
        std::stringstream fields(line);
        for (bool first = true; !header && std::getline(fields, field, ','); first = false)
            out << (first ? "" : ",") << static_cast<char>('a' + std::stoi(field));
        out << (header ? line : "") << '\n';
    }
}

// The accuracy over ten folds of consecutive records (the first only under
// the sanitizers) of the classifier learned afresh on the other records, and
// that of guessing the training records' commonest class. Records are tested
// as read: integer codes stand for the outcomes in ascending order, letters
// are matched by name.
template <class Learn>
std::pair<double, double> CrossValidate(const ZUN_dataset& data, const char* classId, Learn learn) {
    const int n = data.GetNumberOfRecords(), classColumn = data.FindVariable(classId);
    int correct = 0, guessed = 0, tested = 0;
    for (int f = 0; f < velom_test::SweepCount(10); ++f) {
        std::vector<int> training, test;
        for (int r = 0; r < n; ++r) (r >= f * n / 10 && r < (f + 1) * n / 10 ? test : training).push_back(r);
        ZUN_dataset fold(data);
        fold.SetRecordIndex(training);
        ZUN_network net;
        EXPECT_EQ(learn(fold, net), 0) << net.Logger().GetLastErrorMessage();
        std::map<int, int> counts;
        for (const int r : training) ++counts[data.GetIntValue(classColumn, r)];
        const auto commonest = std::max_element(counts.begin(), counts.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const int r : test) guessed += data.GetIntValue(classColumn, r) == commonest->first ? 1 : 0;
        fold.SetRecordIndex(test);
        std::vector<ZUN_dataMatch> matching;
        std::string error;
        EXPECT_EQ(fold.MatchNetwork(net, matching, error), 0) << error;
        ZUN_validator validator(fold, net, matching);
        EXPECT_EQ(validator.AddClassNode(net.FindNode(classId)), 0);
        EXPECT_EQ(validator.Test(nullptr), 0);
        std::vector<std::vector<int>> matrix;
        EXPECT_EQ(validator.GetConfusionMatrix(net.FindNode(classId), matrix), 0);
        for (size_t a = 0; a < matrix.size(); ++a) correct += matrix[a][a];
        tested += static_cast<int>(test.size());
    }
    return {static_cast<double>(correct) / tested, static_cast<double>(guessed) / tested};
}

std::set<std::pair<std::string, std::string>> LearnedArcs(const ZUN_dataset& data) {
    ZUN_bayesianSearch options;
    options.randSeed = 17;
    options.iterationCount = 2;  // from the empty graph, then from a random one
    ZUN_network net;
    EXPECT_EQ(ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr), 0);
    std::set<std::pair<std::string, std::string>> arcs;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        for (int k = 0; k < net.GetNode(h)->GetParents().GetSize(); ++k)
            arcs.emplace(net.GetNode(net.GetNode(h)->GetParents()[k])->GetId(), net.GetNode(h)->GetId());
    return arcs;
}

TEST(IntegerCodedData, LearnsAsFromLetterStates) {
    VELOM_REQUIRE_SHARED_DATA();
    const std::string letters = testing::TempDir() + "velom_" + std::to_string(getpid()) + "_letters.csv";
    for (const auto& [file, classId] : {std::pair("datasets/asia_agrum_10k.csv", "dyspnoea"),
                                        std::pair("datasets/alarm_agrum_10k.csv", "BP")}) {
        ZUN_dataset coded[2];
        WriteLetterCopy(velom_test::SharedDataPath(file), letters);
        ASSERT_EQ(coded[0].ReadFile(velom_test::SharedDataPath(file), nullptr, nullptr), 0);
        ASSERT_EQ(coded[1].ReadFile(letters, nullptr, nullptr), 0);
        std::remove(letters.c_str());
        for (ZUN_dataset& data : coded)
            if (velom_test::kUnderSanitizer) data.SetNumberOfRecords(2000);  // the paths, at a fifth of the cost
        ZUN_naiveBayes nb;
        nb.classVariableId = classId;
        ZUN_tan tan;
        tan.classVariableId = classId;
        tan.randSeed = 5;
        for (const bool useTan : {false, true}) {
            const auto learn = [&](const ZUN_dataset& d, ZUN_network& net) {
                return useTan ? tan.Learn(d, net, nullptr, nullptr) : nb.Learn(d, net, nullptr, nullptr);
            };
            const auto [integers, commonest] = CrossValidate(coded[0], classId, learn);
            const double fromLetters = CrossValidate(coded[1], classId, learn).first;
            EXPECT_GE(integers, commonest) << file << useTan;
            EXPECT_NEAR(integers, fromLetters, 0.01) << file << useTan;
        }
        const auto arcs = LearnedArcs(coded[0]);
        EXPECT_FALSE(arcs.empty()) << file;
        EXPECT_EQ(arcs, LearnedArcs(coded[1])) << file;
    }
}

}  // namespace
