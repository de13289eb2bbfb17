// Integer cells without state names stand for the states 0 .. the largest:
// naive Bayes, TAN and Bayesian Search learn from them the arcs and tables
// they learn from the same records with named states.

#include "learning/data/dataset_text.h"
#include "learning/structure/bayesianSearch.h"
#include "learning/structure/naiveBayes.h"
#include "learning/structure/tan.h"
#include "structure_data.h"

namespace {

TEST(IntegerCodedData, UnnamedCellsLearnAsNamedStates) {
    const velom_test::SampledNetwork s = velom_test::SampleRandomNetwork(71, 6, 2000);
    ZUN_dataset unnamed = s.data;
    // Clearing every variable's state names leaves only the integer cells, which must then read as
    // states 0 up to the largest; s.data keeps its names as the reference run.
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
            // k 0 learns from the named records and k 1 from the unnamed copy, with the same
            // learner object and seed, so any difference comes from how the cells are read.
            const ZUN_dataset& data = k == 0 ? s.data : unnamed;
            ZUN_network& net = nets[k];
            const int status = learner == 0   ? nb.Learn(data, net, nullptr, nullptr)
                               : learner == 1 ? tan.Learn(data, net, nullptr, nullptr)
                                              : ZUN_bs::Learn(search, data, net, nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(status, 0) << names[learner] << " " << net.Logger().GetLastErrorMessage();
        }
        // The parent masks and tables are compared exactly, not within a tolerance, because both
        // runs should take the same path through the learner.
        EXPECT_EQ(velom_test::LearnedMasks(nets[1]), velom_test::LearnedMasks(nets[0])) << names[learner];
        // Without this, two empty networks would match and the test would pass vacuously.
        EXPECT_GT(velom_test::ArcCount(nets[0]), 0) << names[learner];
        for (int h = 0; h < 6; ++h)
            EXPECT_EQ(dataset_test::TableOf(nets[1], h), dataset_test::TableOf(nets[0], h)) << names[learner] << h;
    }
}

}  // namespace
