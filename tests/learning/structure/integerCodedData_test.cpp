// Learning from the public data files whose states are integer codes (0, 1,
// 2, ...): naive Bayes and TAN, learned on nine tenths and tested on the
// tenth, beat always guessing the commonest class and agree with the same
// models learned from a copy whose states are letters; Bayesian Search
// learns the same arcs from both copies.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "core/status.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/tan.h"
#include "learning/structure/validator.h"
#include "structure_data.h"
#include "support/sanitizer_scale.h"
#include "support/shared_data.h"

namespace {

// A copy of a comma-separated file of integer codes in which every code k of
// a data line is the letter 'a' + k; removed with the object.
class LetterCopy {
public:
    explicit LetterCopy(const std::string& source)
        : path_(testing::TempDir() + "velom_" + std::to_string(getpid()) + "_letters.csv") {
        std::ifstream in(source);
        std::ofstream out(path_);
        std::string line;
        for (bool header = true; std::getline(in, line); header = false) {
            if (!header) {
                std::string coded;
                std::stringstream fields(line);
                std::string field;
                for (bool first = true; std::getline(fields, field, ','); first = false)
                    coded += (first ? "" : ",") + std::string(1, static_cast<char>('a' + std::stoi(field)));
                line = coded;
            }
            out << line << '\n';
        }
    }
    ~LetterCopy() { std::remove(path_.c_str()); }
    LetterCopy(const LetterCopy&) = delete;
    LetterCopy& operator=(const LetterCopy&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

struct PublicFile {
    const char* file;
    const char* classId;
};

const PublicFile kFiles[] = {{"datasets/asia_agrum_10k.csv", "dyspnoea"}, {"datasets/alarm_agrum_10k.csv", "BP"}};

ZUN_dataset Read(const std::string& path) {
    ZUN_dataset data;
    EXPECT_EQ(data.ReadFile(path, nullptr, nullptr), 0) << path;
    return data;
}

// Correct predictions over all test folds, and those of always guessing the
// training folds' commonest class, as fractions of the tested records.
struct Accuracy {
    double model = 0.0;
    double commonest = 0.0;
};

// Ten folds of consecutive records (under the sanitizers only the first):
// the classifier learned afresh on the other nine, its predictions on the
// fold counted by the validator.
template <class Learner>
Accuracy CrossValidate(const ZUN_dataset& raw, const char* classId, const Learner& learner) {
    const int n = raw.GetNumberOfRecords();
    const int classColumn = raw.FindVariable(classId);
    // Tested as read: integer codes are outcome indices as they stand (the
    // nodes list the codes in ascending order), letters are matched by name.
    const ZUN_dataset& coded = raw;
    int correct = 0, guessed = 0, tested = 0;
    for (int f = 0; f < velom_test::SweepCount(10); ++f) {
        const int start = f * n / 10, end = (f + 1) * n / 10;
        std::vector<int> training, test;
        for (int r = 0; r < n; ++r) (r >= start && r < end ? test : training).push_back(r);
        ZUN_dataset train(raw);
        train.SetRecordIndex(training);
        ZUN_network net;
        EXPECT_EQ(learner(train, net), 0) << net.Logger().GetLastErrorMessage();

        std::map<int, int> classCounts;
        for (const int r : training) ++classCounts[coded.GetIntValue(classColumn, r)];
        int commonest = classCounts.begin()->first;
        for (const auto& [value, count] : classCounts)
            if (count > classCounts[commonest]) commonest = value;

        ZUN_dataset fold(coded);
        fold.SetRecordIndex(test);
        for (int i = 0; i < static_cast<int>(test.size()); ++i)
            guessed += coded.GetIntValue(classColumn, test[static_cast<size_t>(i)]) == commonest ? 1 : 0;
        std::vector<ZUN_dataMatch> matching;
        std::string error;
        EXPECT_EQ(fold.MatchNetwork(net, matching, error), 0) << error;
        const int classNode = net.FindNode(classId);
        ZUN_validator validator(fold, net, matching);
        EXPECT_EQ(validator.AddClassNode(classNode), 0);
        EXPECT_EQ(validator.Test(nullptr), 0);
        std::vector<std::vector<int>> matrix;
        EXPECT_EQ(validator.GetConfusionMatrix(classNode, matrix), 0);
        for (size_t a = 0; a < matrix.size(); ++a) correct += matrix[a][a];
        tested += static_cast<int>(test.size());
    }
    return {static_cast<double>(correct) / tested, static_cast<double>(guessed) / tested};
}

TEST(IntegerCodedData, ClassifiersBeatTheCommonestClassAndAgreeWithLetterStates) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const PublicFile& file : kFiles) {
        const std::string path = velom_test::SharedDataPath(file.file);
        const LetterCopy letters(path);
        const ZUN_dataset integers = Read(path), lettered = Read(letters.Path());
        ZUN_naiveBayes nb;
        nb.classVariableId = file.classId;
        ZUN_tan tan;
        tan.classVariableId = file.classId;
        tan.randSeed = 5;
        const auto naive = [&nb](const ZUN_dataset& d, ZUN_network& net) { return nb.Learn(d, net, nullptr, nullptr); };
        const auto tree = [&tan](const ZUN_dataset& d, ZUN_network& net) { return tan.Learn(d, net, nullptr, nullptr); };
        for (const auto& [name, integer, letter] :
             {std::tuple("naive Bayes", CrossValidate(integers, file.classId, naive),
                         CrossValidate(lettered, file.classId, naive)),
              std::tuple("TAN", CrossValidate(integers, file.classId, tree), CrossValidate(lettered, file.classId, tree))}) {
            const std::string what = std::string(name) + " on " + file.file;
            std::printf("%s: integer codes %.4f, letters %.4f, commonest class %.4f\n", what.c_str(), integer.model,
                        letter.model, integer.commonest);
            EXPECT_GE(integer.model, integer.commonest) << what;
            EXPECT_NEAR(integer.model, letter.model, 0.01) << what;
            EXPECT_EQ(integer.commonest, letter.commonest) << what;
        }
    }
}

// The arcs of a learned network as (parent id, child id).
std::set<std::pair<std::string, std::string>> Arcs(const ZUN_network& net) {
    std::set<std::pair<std::string, std::string>> arcs;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) {
        const ZUN_intArray& parents = net.GetNode(h)->GetParents();
        for (int k = 0; k < parents.GetSize(); ++k) arcs.emplace(net.GetNode(parents[k])->GetId(), net.GetNode(h)->GetId());
    }
    return arcs;
}

TEST(IntegerCodedData, BayesianSearchLearnsTheSameArcsFromBothCodings) {
    VELOM_REQUIRE_SHARED_DATA();
    for (const PublicFile& file : kFiles) {
        const std::string path = velom_test::SharedDataPath(file.file);
        const LetterCopy letters(path);
        ZUN_bayesianSearch options;
        options.randSeed = 17;
        options.iterationCount = velom_test::SweepCount(5);
        std::set<std::pair<std::string, std::string>> learned[2];
        for (int coding = 0; coding < 2; ++coding) {
            const ZUN_dataset data = Read(coding == 0 ? path : letters.Path());
            ZUN_network net;
            ASSERT_EQ(ZUN_bs::Learn(options, data, net, nullptr, nullptr, nullptr, nullptr), 0) << file.file;
            learned[coding] = Arcs(net);
        }
        EXPECT_EQ(learned[0], learned[1]) << file.file;
        EXPECT_FALSE(learned[0].empty()) << file.file;
    }
}

}  // namespace
