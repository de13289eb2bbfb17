// The belief-update entry: which kind of update a network gets, which solver
// an algorithm id reaches, the in-update flag, the listener and the matrix
// cache, observed through recording solvers installed in the network's table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "inference/dispatch.h"
#include "inference/drivers.h"
#include "inference/equationSampler.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// Writes what it saw into the network's log as "updating=U cached=C valid=V"
// under the code -1000 - Tag and returns that code: the in-update flag, the
// number of cached matrices keyed by node 0 and the number of valid values.
template <int Tag>
int Recorder(ZUN_network& net) {
    std::vector<const ZUN_matrixCacheEntry*> cached;
    net.GetCachedMatrices(0, cached);
    int valid = 0;
    for (int h : NodesOf(net)) valid += Value(net, h).IsValueValid();
    return net.Logger().LogFormat(-1000 - Tag, "updating=%d cached=%d valid=%d", net.IsUpdating() ? 1 : 0,
                                  static_cast<int>(cached.size()), valid);
}

template <int... Tags>
std::vector<ZUN_networkSolver> Recorders(std::integer_sequence<int, Tags...>) {
    return {Recorder<Tags>...};
}

struct Fixture {
    Fixture() {
        AddCpt(net, "B", 2, {AddCpt(net, "A")});
        net.SetUpdateListener(&listener);
        net.EnableMatrixCache(true);
        const std::vector<ZUN_networkSolver> recorders = Recorders(std::make_integer_sequence<int, 13>());
        for (int id = 0; id < 13; ++id) EXPECT_TRUE(net.Solvers().SetBayesianSolver(id, recorders[id]));
        EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(0, Recorder<100>));
        EXPECT_TRUE(net.Solvers().SetInfluenceDiagramSolver(1, Recorder<101>));
    }
    void FillCacheAndValidate() {
        net.AddCachedMatrix({0, 1});
        for (int h : {0, 1}) Value(net, h).SetFlags(ZUN_VALUE_VALID);
    }
    std::string LastMessage() const { return net.Logger().GetLastErrorMessage(); }
    ZUN_network net;
    RecordingListener listener;
};

ZUN_updateKind::Kind KindOf(const std::vector<std::pair<int, int>>& nodes, size_t* visited = nullptr) {
    ZUN_updateKind kind;
    size_t count = 0;
    for (const auto& node : nodes)
        if (++count, !kind.AddNode(node.first, node.second)) break;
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
        ASSERT_EQ(f.listener.Calls(), id + 1);
        EXPECT_EQ(f.listener.statuses[id], -1000 - id);
        EXPECT_TRUE(f.listener.updating[id]);
    }
    EXPECT_FALSE(f.net.IsUpdating());

    // The engine's table: ids 3 and 5 share likelihood weighting, 11 and 12
    // are the two relevance decompositions.
    const ZUN_solverTable engine;
    EXPECT_EQ(engine.GetBayesianSolver(5), &UpdateBeliefsLikelihoodWeighting);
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
    ZUN_nodeVal& valueB = Value(f.net, 1);
    ASSERT_TRUE(AllOk({valueB.ClearValue(), valueB.AddIndexingParent(0), Def(f.net, 0).SetNumberOfOutcomes(3)}));
    ASSERT_EQ(valueB.GetMatrix()->GetNumberOfDimensions(), 2);
    Value(f.net, 0).GetMatrix()->SetSize(5);
    for (int id : {0, 1}) {
        f.net.SetDefaultIDAlgorithm(id);
        f.FillCacheAndValidate();
        EXPECT_EQ(f.net.UpdateInfluenceDiagram(), -1100 - id);
        // Values were reset before the solver ran; the cache was not emptied.
        EXPECT_EQ(f.LastMessage(), "updating=0 cached=" + std::to_string(id + 1) + " valid=0");
    }
    EXPECT_EQ(valueB.GetIndexingParents().GetSize(), 0);
    EXPECT_EQ(ToVector(Value(f.net, 0).GetMatrix()->GetSizes()), std::vector<int>{3});
    EXPECT_EQ(ToVector(valueB.GetMatrix()->GetSizes()), std::vector<int>{2});
    EXPECT_EQ(f.listener.Calls(), 0);  // not through UpdateBeliefs

    // The best-policy solver is not built yet and says so.
    ZUN_network plain;
    plain.SetDefaultIDAlgorithm(1);
    EXPECT_EQ(plain.UpdateInfluenceDiagram(), ZUN_WRONG_NODE_TYPE);
    const std::string message = plain.Logger().GetLastErrorMessage();
    EXPECT_NE(message.find("best policy"), std::string::npos) << message;
}

TEST(UpdateEntry, ThrowingSolverAutoUpdateAndSeams) {
    Fixture f;
    f.net.Solvers().SetBayesianSolver(0, [](ZUN_network&) -> int { throw std::runtime_error("solver failed"); });
    EXPECT_THROW(f.net.UpdateBeliefs(), std::runtime_error);
    EXPECT_FALSE(f.net.IsUpdating());
    EXPECT_EQ(f.listener.Calls(), 0);

    // Switching automatic updating on runs one update through the entry; an
    // edit then updates once; switching off runs none.
    f.net.SetDefaultBNAlgorithm(4);
    ExpectCodes({{"off while off", f.net.SetAutoUpdate(false), ZUN_OK}, {"on", f.net.SetAutoUpdate(true), -1004},
                 {"is on", f.net.IsAutoUpdate(), 1}, {"on again", f.net.SetAutoUpdate(true), ZUN_OK},
                 {"one update", f.listener.Calls(), 1}, {"its status", f.listener.statuses[0], -1004},
                 {"edit", f.net.SetTarget(1, true), ZUN_OK}, {"two updates", f.listener.Calls(), 2},
                 {"off", f.net.SetAutoUpdate(false), ZUN_OK}, {"is off", f.net.IsAutoUpdate(), 0},
                 {"still two", f.listener.Calls(), 2}});
    EXPECT_TRUE(f.listener.updating[0]);

    // The drivers of algorithms not built yet: -51 with a message naming the
    // algorithm and the chosen id.
    ZUN_network plain;
    for (int id : {1, 3, 4, 5, 6, 7, 8, 9}) {
        plain.SetDefaultBNAlgorithm(id);
        EXPECT_EQ(plain.UpdateBeliefs(), ZUN_WRONG_NODE_TYPE);
        const std::string message = plain.Logger().GetLastErrorMessage();
        EXPECT_NE(message.find("(algorithm " + std::to_string(id) + ") is not available"), std::string::npos) << message;
    }
    ZUN_equationSampler sampler(plain);
    EXPECT_TRUE(sampler.ComputeSingleValues());
    EXPECT_EQ(sampler.Run(0), ZUN_WRONG_NODE_TYPE);
    EXPECT_STREQ(plain.Logger().GetLastErrorMessage(), "Belief updating of networks with equation nodes is not available yet");
}
