// Unrolling and updating equation plate nodes: the slice equations against
// hand-written texts, the per-slice results against closed forms, and
// temporal equations across a change of the user-defined functions.

#include "dbn_test_util.h"
#include "defs/equationEvaluation.h"

using namespace dbn_test;

namespace {

ZUN_equationEvaluation& Val(ZUN_network& net, int h) {
    return static_cast<ZUN_equationEvaluation&>(*net.GetNode(h)->GetValue());
}

// An equation plate node with its temporal equations (one text: its own equation).
int AddPlateEquation(ZUN_network& net, const char* id, const std::vector<std::string>& texts) {
    const int h = AddNode(net, id, ZUN_TEMPORAL_PLATE, {}, ZUN_EQUATION);
    int index = 0, position = 0;
    std::string message;
    EXPECT_EQ(ZUN_OK, Eq(net, h).SetTemporalEquation(texts, &index, &position, &message)) << id << ": " << message;
    return h;
}

std::vector<double> SliceMeans(ZUN_network& net, int h, std::vector<double>* deviations = nullptr) {
    std::vector<double> means, spread;
    EXPECT_EQ(ZUN_OK, Val(net, h).GetTemporalMeanStdDev(means, spread));
    if (deviations != nullptr) *deviations = spread;
    return means;
}

TEST(TemporalEquationUnroll, SliceEquationsNameTheCopiesAndTheSliceNumber) {
    ZUN_network net;
    const int a = net.AddNode(ZUN_EQUATION, "a");
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(a, ZUN_TEMPORAL_ANCHOR));
    const int u = AddPlateEquation(net, "u", {"u=Normal(0,1)"});
    const int x = AddPlateEquation(net, "x", {"x{0}=a+1", "x{t}=0.5*x{t-1}+u{t}+t"});
    // Only an order-2 equation: slice 1 uses w's own equation.
    AddPlateEquation(net, "w", {"w{0}=x{0}", "w{t}=w{t-2}-x{t}"});
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    ZUN_network out;
    std::vector<int> map;
    ASSERT_EQ(ZUN_OK, net.UnrollNetwork(out, map));
    ASSERT_EQ(map.size(), 12u);
    const std::vector<std::vector<std::string>> expected = {
        {"u=Normal(0,1)", "x=a+1", "w=x"},
        {"u_1=Normal(0,1)", "x_1=0.5*x+u_1+1", "w_1=x_1"},
        {"u_2=Normal(0,1)", "x_2=0.5*x_1+u_2+2", "w_2=w-x_2"},
        {"u_3=Normal(0,1)", "x_3=0.5*x_2+u_3+3", "w_3=w_1-x_3"},
    };
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Eq(out, map[static_cast<size_t>(s * 3 + i)]).GetEquationText(), expected[s][i])
                << "slice " << s;
    // Each copy's parents are the nodes its equation names; slice 0 keeps the
    // owner's, the nodes referenced in the same slice.
    EXPECT_EQ(ParentIds(out, map[3 * 3 + 1]), (std::vector<std::string>{"x_2", "u_3"}));
    EXPECT_EQ(ParentIds(out, x), (std::vector<std::string>{"a", "u"}));
    // Random copies are not constant, parents or not.
    for (int h : map) EXPECT_FALSE(Eq(out, h).IsConstant()) << Eq(out, h).GetEquationText();
    // The owner's equations keep their subscripts.
    EXPECT_EQ(Eq(net, x).GetEquationText(), "x{0}=a+1");
    EXPECT_EQ(Eq(net, u).GetEquationText(), "u=Normal(0,1)");
}

TEST(TemporalEquationUnroll, TemporalEquationsFollowTheUserDefinedFunctions) {
    ZUN_network net;
    int index = 0, position = 0;
    std::string message;
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"f(v) = 2*v"}, index, position, message)) << message;
    const int x = AddPlateEquation(net, "x", {"x{0}=1", "x{t}=f(x{t-1})"});
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetBounds(0, 1000));
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(4));
    const auto orderOne = [&]() {
        std::vector<std::pair<const ZUN_parsedEquation*, int>> stored;
        EXPECT_EQ(ZUN_OK, net.GetTemporalStructure().GetTemporalEquations(Eq(net, x), stored));
        ZUN_parsedEquation copy = *stored.back().first;
        copy.SetVariableValue("x", 5.0);
        return copy.GetRight()->Evaluate(nullptr);
    };
    EXPECT_EQ(orderOne(), 10.0);

    // Refused: f is missing; the message names the node, nothing changes.
    const ZUN_extFunctionContainer* kept = net.ExtFunctions();
    EXPECT_EQ(ZUN_INVALID_VALUE, net.SetExtFunctions({"g(v) = v"}, index, position, message));
    EXPECT_EQ(message, "f: function not found in node x");
    EXPECT_EQ(net.ExtFunctions(), kept);
    EXPECT_EQ(orderOne(), 10.0);

    // Accepted: the stored temporal equation calls the new f.
    ASSERT_EQ(ZUN_OK, net.SetExtFunctions({"f(v) = 3*v"}, index, position, message)) << message;
    EXPECT_EQ(orderOne(), 15.0);
    // An ordinary equation node beside the plate keeps its own value: with
    // X observed at 4.5, Y = 2X + 1 is exactly 10.
    const int observed = net.AddNode(ZUN_EQUATION, "X");
    ASSERT_EQ(ZUN_OK, Eq(net, observed).SetEquation("X=Normal(0,1)", nullptr, nullptr));
    const int y = net.AddNode(ZUN_EQUATION, "Y");
    ASSERT_EQ(ZUN_OK, Eq(net, y).SetEquation("Y=2*X+1", nullptr, nullptr));
    ASSERT_EQ(ZUN_OK, net.GetNode(observed)->GetValue()->SetEvidence(4.5));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());
    std::vector<double> deviations;
    EXPECT_EQ(SliceMeans(net, x, &deviations), (std::vector<double>{1, 3, 9, 27}));
    EXPECT_EQ(deviations, std::vector<double>(4, 0.0));
    double mean = 0.0;
    ASSERT_EQ(ZUN_OK, Val(net, y).GetMean(mean));
    EXPECT_EQ(mean, 10.0);
}

// x_0 = n, x_t = x_{t-1} + n, T = 2 x_{S-1} with n ~ N(0, 1) outside the
// plate: every draw of the slices and of T follows from the same draw of n,
// so the copied-back samples must agree draw by draw, slice by slice.
TEST(TemporalEquationUnroll, SamplesOfAllSlicesComeBackInSliceOrderWithTheirDraws) {
    ZUN_network net;
    net.SetRandomSeed(3);
    const int n = net.AddNode(ZUN_EQUATION, "n");
    ASSERT_EQ(ZUN_OK, Eq(net, n).SetEquation("n=Normal(0,1)", nullptr, nullptr));
    const int x = AddPlateEquation(net, "x", {"x{0}=n", "x{t}=x{t-1}+n"});
    const int terminal = net.AddNode(ZUN_EQUATION, "T");
    ASSERT_EQ(ZUN_OK, net.SetTemporalType(terminal, ZUN_TEMPORAL_TERMINAL));
    ASSERT_EQ(ZUN_OK, Eq(net, terminal).SetEquation("T=2*x", nullptr, nullptr));
    for (int h : {n, x, terminal}) ASSERT_EQ(ZUN_OK, Eq(net, h).SetBounds(-1000, 1000));
    const int slices = 5;
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(slices));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());

    const std::vector<double>& draws = Val(net, n).GetSamples();
    const size_t count = draws.size();
    ASSERT_EQ(count, static_cast<size_t>(net.GetNumberOfSamples()));
    const std::vector<double>& xs = Val(net, x).GetSamples();
    ASSERT_EQ(xs.size(), count * slices);
    EXPECT_EQ(Val(net, x).GetSliceCounts(), std::vector<int>(slices, static_cast<int>(count)));
    const std::vector<double>& ts = Val(net, terminal).GetSamples();
    ASSERT_EQ(ts.size(), count);
    for (size_t i = 0; i < count; ++i) {
        double expected = draws[i];
        for (int s = 0; s < slices; ++s) {
            if (s > 0) expected += draws[i];
            ASSERT_EQ(xs[static_cast<size_t>(s) * count + i], expected) << "draw " << i << ", slice " << s;
        }
        ASSERT_EQ(ts[i], 2 * expected) << "draw " << i;
    }
}

// With evidence in one slice the sampler declines and the unrolled network
// is updated over the intervals: the plate node's value becomes one row per
// slice over its intervals, the observed slice the unit vector at the
// interval of its value, and no samples.
TEST(TemporalEquationUnroll, DiscretisedSlicesComeBackAsRowsOverTheIntervals) {
    ZUN_network net;
    net.SetRandomSeed(5);
    const int x = AddPlateEquation(net, "x", {"x{0}=Normal(0,1)", "x{t}=x{t-1}+Normal(0,1)"});
    ASSERT_EQ(ZUN_OK, Eq(net, x).SetDiscIntervals({{"a", -1}, {"b", 0}, {"c", 1}, {"d", 20}}, -20, 20));
    const int slices = 4;
    ASSERT_EQ(ZUN_OK, net.SetSliceCount(slices));
    ASSERT_EQ(ZUN_OK, net.GetTemporalStructure().SetTemporalContEvidence(x, 2, 0.5));
    ASSERT_EQ(ZUN_OK, net.UpdateBeliefs());

    const ZUN_doubleMatrix& rows = *Val(net, x).GetMatrix();
    ASSERT_EQ(rows.GetNumberOfDimensions(), 2);
    ASSERT_EQ(rows.GetSize(), slices * 4);
    EXPECT_TRUE(Val(net, x).GetSamples().empty());
    EXPECT_EQ(std::vector<double>(rows.GetItems() + 8, rows.GetItems() + 12), (std::vector<double>{0, 0, 1, 0}));
    EXPECT_DOUBLE_EQ(SliceMeans(net, x)[2], 0.5);  // the middle of [0, 1)
    // The other rows are the beliefs of the copies in the unrolled network
    // updated on its own (the same seed gives the same tables).
    ZUN_network unrolled;
    std::vector<int> map;
    ASSERT_EQ(ZUN_OK, net.UnrollNetwork(unrolled, map));
    ASSERT_EQ(ZUN_OK, unrolled.UpdateBeliefs());
    for (int s : {0, 1, 3}) {
        const ZUN_doubleMatrix& copy = *Val(unrolled, map[static_cast<size_t>(s)]).GetMatrix();
        ASSERT_EQ(copy.GetSize(), 4) << s;
        EXPECT_EQ(std::vector<double>(rows.GetItems() + 4 * s, rows.GetItems() + 4 * s + 4),
                  std::vector<double>(copy.GetItems(), copy.GetItems() + 4))
            << "slice " << s;
    }
}

}  // namespace
