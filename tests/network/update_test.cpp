// The belief-update entry: which kind of update a network gets, which solver
// an algorithm id reaches, the in-update flag, the listener and the matrix
// cache, observed through recording solvers installed in the network's table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "inference/dispatch.h"
#include "inference/drivers.h"
#include "inference/equationSampler.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// Writes what it saw into the network's log as "updating=U cached=C valid=V"
// under the code -1000 - Tag and returns that code: the in-update flag, the
// number of cached matrices keyed by node 0 and the number of valid values.
template <int Tag>
int Recorder(ZUN_network& net) {
    std::vector<const ZUN_matrixCacheEntry*> cached;
    net.GetCachedMatrices(0, cached);
    int valid = 0;
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h)) valid += net.GetNode(h)->GetValue()->IsValueValid();
    return net.Logger().LogFormat(-1000 - Tag, "updating=%d cached=%d valid=%d", net.IsUpdating() ? 1 : 0,
                                  static_cast<int>(cached.size()), valid);
}

int Thrower(ZUN_network&) { throw std::runtime_error("solver failed"); }

class RecordingListener : public ZUN_updateListener {
public:
    void OnUpdate(ZUN_network& network, int status) override { calls.emplace_back(status, network.IsUpdating()); }
    std::vector<std::pair<int, bool>> calls;
};

struct Fixture {
    Fixture() {
        for (const char* id : {"A", "B"}) net.AddNode(ZUN_CPT, id);
        net.AddArc(0, 1);
        net.SetUpdateListener(&listener);
        net.EnableMatrixCache(true);
        ZUN_networkSolver recorders[] = {Recorder<0>, Recorder<1>, Recorder<2>,  Recorder<3>, Recorder<4>,
                                         Recorder<5>, Recorder<6>, Recorder<7>,  Recorder<8>, Recorder<9>,
                                         Recorder<10>, Recorder<11>, Recorder<12>};
        for (int id = 0; id < 13; ++id) EXPECT_TRUE(net.Solvers().SetBayesianSolver(id, recorders[id]));
        EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(0, Recorder<100>));
        EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(1, Recorder<101>));
    }
    void FillCacheAndValidate() {
        net.AddCachedMatrix({0, 1});
        for (int h : {0, 1}) net.GetNode(h)->GetValue()->SetFlags(ZUN_VALUE_VALID);
    }
    std::string LastMessage() const { return net.Logger().GetLastErrorMessage(); }
    ZUN_network net;
    RecordingListener listener;
};

ZUN_updateKind::Kind KindOf(const std::vector<std::pair<int, int>>& nodes, size_t* visited = nullptr) {
    ZUN_updateKind kind;
    size_t count = 0;
    for (const auto& node : nodes) {
        ++count;
        if (!kind.AddNode(node.first, node.second)) break;
    }
    if (visited != nullptr) *visited = count;
    return kind.Get();
}

}  // namespace

// Networks with equation, decision, utility or plate nodes cannot be built in
// this engine yet (their definition classes and the temporal structure
// refuse), so the decision is checked on (temporal type, definition type)
// sequences as the update body reads them from the nodes.
TEST(UpdateEntry, KindOfUpdateFromTheNodes) {
    using K = ZUN_updateKind;
    EXPECT_EQ(KindOf({}), K::BAYESIAN_NETWORK);
    EXPECT_EQ(KindOf({{0, ZUN_CPT}, {1, ZUN_TRUTHTABLE}, {2, ZUN_NOISY_MAX}, {0, ZUN_CAST}, {0, ZUN_DEMORGAN},
                      {0, ZUN_NOISY_ADDER}}),
              K::BAYESIAN_NETWORK);
    EXPECT_EQ(KindOf({{0, ZUN_CPT}, {0, ZUN_EQUATION}}), K::EQUATION_NETWORK);
    for (int type : {ZUN_TABLE, ZUN_LIST, ZUN_MAU}) {
        EXPECT_EQ(KindOf({{0, ZUN_CPT}, {0, type}}), K::INFLUENCE_DIAGRAM) << type;
        EXPECT_EQ(KindOf({{0, type}, {0, ZUN_EQUATION}}), K::INFLUENCE_DIAGRAM_WITH_EQUATIONS) << type;
        EXPECT_EQ(KindOf({{0, ZUN_EQUATION}, {0, type}}), K::INFLUENCE_DIAGRAM_WITH_EQUATIONS) << type;
    }
    // A plate node anywhere wins over everything and ends the visit.
    size_t visited = 0;
    EXPECT_EQ(KindOf({{0, ZUN_LIST}, {0, ZUN_EQUATION}, {3, ZUN_CPT}, {0, ZUN_TABLE}}, &visited), K::DYNAMIC_NETWORK);
    EXPECT_EQ(visited, 3u);
    EXPECT_EQ(KindOf({{3, ZUN_EQUATION}}), K::DYNAMIC_NETWORK);
}

TEST(UpdateEntry, BayesianIdsReachTheirSolverWithAnEmptyCache) {
    Fixture f;
    for (int id = 0; id < 13; ++id) {
        f.net.SetDefaultBNAlgorithm(id);
        f.FillCacheAndValidate();
        EXPECT_EQ(f.net.UpdateBeliefs(), -1000 - id);
        EXPECT_EQ(f.LastMessage(), "updating=1 cached=0 valid=2") << id;
    }
    ASSERT_EQ(f.listener.calls.size(), 13u);
    for (int id = 0; id < 13; ++id) EXPECT_EQ(f.listener.calls[id], std::make_pair(-1000 - id, true)) << id;
    EXPECT_FALSE(f.net.IsUpdating());

    // The engine's table: ids 3 and 5 share likelihood weighting, 11 and 12
    // are the two relevance decompositions.
    const ZUN_solverTable engine;
    EXPECT_EQ(engine.GetBayesianSolver(3), engine.GetBayesianSolver(5));
    EXPECT_EQ(engine.GetBayesianSolver(3), &UpdateBeliefsLikelihoodWeighting);
    EXPECT_EQ(engine.GetBayesianSolver(0), &UpdateBeliefsClustering);
    EXPECT_EQ(engine.GetBayesianSolver(11), &UpdateBeliefsRelevanceDecomposition);
    EXPECT_EQ(engine.GetBayesianSolver(12), &UpdateBeliefsRelevanceDecomposition2);
    EXPECT_EQ(engine.GetBayesianSolver(13), nullptr);
    EXPECT_EQ(engine.GetBayesianSolver(-1), nullptr);
    ZUN_solverTable table;
    EXPECT_FALSE(table.SetBayesianSolver(13, Recorder<0>));
    EXPECT_FALSE(table.SetBayesianSolver(2, nullptr));
    EXPECT_FALSE(table.SetInfluenceDiagramSolver(2, Recorder<0>));
    EXPECT_EQ(table.GetBayesianSolver(2), &UpdateBeliefsPolytree);
}

TEST(UpdateEntry, InfluenceDiagramPathResetsValuesAndKeepsTheCache) {
    Fixture f;
    // B's value indexed by A: a 2 x 2 matrix; A's value of the wrong size.
    ZUN_nodeVal& valueB = *f.net.GetNode(1)->GetValue();
    ASSERT_EQ(valueB.ClearValue(), 0);
    ASSERT_EQ(valueB.AddIndexingParent(0), 0);
    ASSERT_EQ(valueB.GetMatrix()->GetNumberOfDimensions(), 2);
    ASSERT_EQ(f.net.GetNode(0)->GetDefinition()->SetNumberOfOutcomes(3), 0);
    f.net.GetNode(0)->GetValue()->GetMatrix()->SetSize(5);

    for (int id : {0, 1}) {
        f.net.SetDefaultIDAlgorithm(id);
        f.FillCacheAndValidate();
        EXPECT_EQ(f.net.UpdateInfluenceDiagram(), -1100 - id);
        // Values were reset before the solver ran; the cache was not emptied.
        EXPECT_EQ(f.LastMessage(), "updating=0 cached=" + std::to_string(id + 1) + " valid=0");
    }
    EXPECT_EQ(valueB.GetIndexingParents().GetSize(), 0);
    for (int h : {0, 1}) {
        const ZUN_doubleMatrix& matrix = *f.net.GetNode(h)->GetValue()->GetMatrix();
        ASSERT_EQ(matrix.GetNumberOfDimensions(), 1);
        EXPECT_EQ(matrix.GetSizeOfDimension(0), h == 0 ? 3 : 2);
    }
    EXPECT_TRUE(f.listener.calls.empty());  // not through UpdateBeliefs

    // The best-policy solver is not built yet and says so.
    ZUN_network plain;
    plain.SetDefaultIDAlgorithm(1);
    EXPECT_EQ(plain.UpdateInfluenceDiagram(), -51);
    const std::string message = plain.Logger().GetLastErrorMessage();
    EXPECT_NE(message.find("best policy"), std::string::npos) << message;
}

TEST(UpdateEntry, ThrowingSolverAutoUpdateAndSeams) {
    Fixture f;
    f.net.Solvers().SetBayesianSolver(0, Thrower);
    EXPECT_THROW(f.net.UpdateBeliefs(), std::runtime_error);
    EXPECT_FALSE(f.net.IsUpdating());
    EXPECT_TRUE(f.listener.calls.empty());

    // Switching automatic updating on runs one update through the entry.
    f.net.SetDefaultBNAlgorithm(4);
    EXPECT_EQ(f.net.SetAutoUpdate(false), 0);  // already off: no update
    EXPECT_EQ(f.net.SetAutoUpdate(true), -1004);
    EXPECT_TRUE(f.net.IsAutoUpdate());
    EXPECT_EQ(f.net.SetAutoUpdate(true), 0);
    EXPECT_EQ(f.listener.calls, (std::vector<std::pair<int, bool>>{{-1004, true}}));
    ASSERT_EQ(f.net.SetTarget(1, true), 0);  // an edit now updates once
    EXPECT_EQ(f.listener.calls.size(), 2u);
    EXPECT_EQ(f.net.SetAutoUpdate(false), 0);  // switching off runs none
    EXPECT_FALSE(f.net.IsAutoUpdate());
    EXPECT_EQ(f.listener.calls.size(), 2u);

    // The drivers of algorithms not built yet: -51 with a message naming the
    // algorithm and the chosen id.
    ZUN_network plain;
    for (int id : {1, 3, 4, 5, 6, 7, 8, 9}) {
        plain.SetDefaultBNAlgorithm(id);
        EXPECT_EQ(plain.UpdateBeliefs(), -51);
        const std::string message = plain.Logger().GetLastErrorMessage();
        EXPECT_NE(message.find("(algorithm " + std::to_string(id) + ") is not available"), std::string::npos)
            << message;
    }
    ZUN_equationSampler sampler(plain);
    EXPECT_TRUE(sampler.ComputeSingleValues());
    EXPECT_EQ(sampler.Run(0), -51);
    EXPECT_STREQ(plain.Logger().GetLastErrorMessage(),
                 "Belief updating of networks with equation nodes is not available yet");
}
