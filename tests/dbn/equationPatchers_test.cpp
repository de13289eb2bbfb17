// The equation patchers on parsed equations: one table of rewrites, and the
// slice equation checked by evaluation at random points.
#include <functional>
#include <memory>

#include "dbn/equationPatchers.h"
#include "dbn_test_util.h"
#include "expr/evalContext.h"
#include "expr/parsedEquation.h"
#include "support/random_networks.h"

using namespace dbn_test;

namespace {

// Plate nodes x, y, p, q and normal nodes z, u, unrolled over 4 slices.
struct Owner {
    // The six-node network, its unrolling over 4 slices and the map filled by UnrollNetwork; the
    // slice patchers read all three, so they must be built before any row runs.
    ZUN_network net;
    ZUN_network unrolled;
    std::vector<int> map;
    Owner() {
        for (const char* id : {"x", "y", "p", "q", "z", "u"}) {
            const int h = net.AddNode(ZUN_CPT, id);
            // Ids starting with z or u become normal nodes and the rest plate nodes, which is why
            // slice rows rename y and p but leave u unsubscripted.
            const int type = id[0] == 'z' || id[0] == 'u' ? ZUN_TEMPORAL_NORMAL : ZUN_TEMPORAL_PLATE;
            EXPECT_EQ(ZUN_OK, net.SetTemporalType(h, type));
        }
        // The slice count has to be set before unrolling, and it matches the 4 passed to every
        // ZUN_patchSliceEquation.
        EXPECT_EQ(ZUN_OK, net.SetSliceCount(4));
        EXPECT_EQ(ZUN_OK, net.UnrollNetwork(unrolled, map));
    }
};

// Parses with "x" as the expected left-hand name; a failed parse is only reported through
// EXPECT_EQ, so the row still runs and then fails on its text.
ZUN_parsedEquation Parse(const std::string& text) {
    ZUN_parsedEquation equation("x");
    std::string message;
    EXPECT_EQ(ZUN_OK, equation.Parse(text, nullptr, &message, nullptr, nullptr)) << text << ": " << message;
    return equation;
}

std::string Text(const ZUN_parsedEquation& equation) {
    std::string text;
    equation.ToString(text);
    return text;
}

}  // namespace

TEST(EquationPatchers, Rewrites) {
    Owner owner;
    const ZUN_parsedEquation source = Parse("y=3*z");
    using Make = std::function<std::unique_ptr<ZUN_equationPatcher>()>;
    // Returns a factory rather than a patcher, so each row builds a fresh one; name and order are
    // copied in, and order -1 removes references of every order.
    const auto removing = [](const char* name, int order) -> Make {
        return [=] { return std::make_unique<ZUN_patchRemoveVariable>(name, order); };
    };
    // Captures owner by reference, which holds because owner lives to the end of the test; only s
    // is copied.
    const auto slice = [&](int s) -> Make {
        return [&, s] { return std::make_unique<ZUN_patchSliceEquation>(s, owner.net, owner.unrolled, owner.map, 4); };
    };
    const struct {
        const char* what;
        Make patcher;
        const char* input;
        const char* output;
    } rows[] = {
        {"an order-1 reference goes", removing("p", 1), "x{t}=2*p{t-1}+q{t}", "x{t}=q{t}"},
        {"nothing to remove", removing("p", 1), "x{t}=q{t}*2", "x{t}=q{t}*2"},
        {"the last reference goes", removing("p", 1), "x{t}=p{t-1}", "x{t}=0"},
        {"order 0 takes the left offset", removing("p", 0), "x{t}=p{t}+q*p{t-1}", "x{t}=p{t-1}+q"},
        {"order 0 takes the unsubscripted", removing("p", 0), "x=p+q", "x=q"},
        {"every order", removing("p", -1), "x{t}=p{t}+p{t-2}+r{t}", "x{t}=r{t}"},
        {"order 2 only", removing("p", 2), "x{t}=p{t-1}+p{t-2}", "x{t}=p{t-1}"},
        {"distinct references once", removing("p", 1), "x{t}=q{t}*q{t}+p{t-1}+a", "x{t}=a+q{t}"},
        {"slice 0 form", [&] { return std::make_unique<ZUN_patchZeroOrder>(owner.net); }, "x=y+z", "x{0}=y{0}+z"},
        {"subscripts go", [] { return std::make_unique<ZUN_patchRemoveSubscript>(); }, "x{t}=x{t-1}+1", "x=x+1"},
        {"a parent moved into the plate",
         [] { return std::make_unique<ZUN_patchAfterParentMovedIntoPlate>("q"); }, "x{t+1}=q+x{t}",
         "x{t+1}=q{t+1}+x{t}"},
        {"an unsubscripted equation stays",
         [] { return std::make_unique<ZUN_patchAfterParentMovedIntoPlate>("q"); }, "x=q", "x=q"},
        {"a new plate parent", [] { return std::make_unique<ZUN_patchZeroOrderParent>("q"); }, "x{t}=x{t-1}+q",
         "x{t}=x{t-1}+q{0}"},
        {"replaced", [&] { return std::make_unique<ZUN_patchReplaceEquation>(source); }, "x=1", "y=3*z"},
        {"slice 0 keeps the plate ids", slice(0), "x{t}=y{t}", "x=y"},
        {"slice 2", slice(2), "x{t}=y{t}+x{t-1}*u", "x_2=y_2+x_1*u"},
        {"a left offset", slice(3), "x{t+1}=x{t}+p{t-1}", "x_3=x_2+p_1"},
        {"a constant left side", slice(1), "x{1}=x{0}", "x_1=x"},
    };
    // For each row: parse the input, build its patcher, apply it once, then compare the printed
    // text with the expected output.
    for (const auto& row : rows) {
        ZUN_parsedEquation equation = Parse(row.input);
        const auto patcher = row.patcher();
        equation.ApplyPatcher(*patcher);
        EXPECT_EQ(row.output, Text(equation)) << row.what;
    }
}

TEST(EquationPatchers, SliceEquationEvaluatesLikeTheSlices) {
    Owner owner;
    // A fixed seed makes the random points the same on every run.
    velom_test::OracleRandom random(5);
    // Only slices 2 and 3, so that q{t-2} always lands on a slice that exists: at s=2 it becomes
    // plain q and at s=3 q_1.
    for (int s = 2; s < 4; ++s) {
        ZUN_parsedEquation equation = Parse("x{t}=2*p{t-1}+y{t}*u-p{t}/(1+q{t-2}*q{t-2})");
        ZUN_patchSliceEquation patcher(s, owner.net, owner.unrolled, owner.map, 4);
        equation.ApplyPatcher(patcher);
        // Slice 0 keeps the plate id and later slices append "_s", so id("p", 2) is "p_2" and
        // id("q", 0) is "q".
        const auto id = [&](const char* name, int slice) {
            return slice == 0 ? std::string(name) : std::string(name) + "_" + std::to_string(slice);
        };
        EXPECT_EQ(id("x", s), static_cast<const ZUN_variable*>(equation.GetLeft())->GetName());
        for (int trial = 0; trial < 20; ++trial) {
            // A new context on each trial, so the slots of one trial never reach the next.
            ZUN_evalContext context(0);
            const std::vector<std::string> names{id("p", s - 1), id("y", s), "u", id("p", s), id("q", s - 2)};
            std::vector<double> values;
            for (const std::string& name : names) {
                const int slot = context.AddVariable(name);
                values.push_back(4 * random.Uniform() - 2);
                // The same value goes into the context slot and into values, so the closed form
                // below reads exactly what the equation sees.
                context.GetValues()[static_cast<std::size_t>(slot)] = values.back();
            }
            // Bind runs after every name is added, so each renamed variable in the patched
            // equation can find its slot.
            equation.Bind(context);
            // Mirrors the input text term by term; the denominator is 1 plus a square, so it is
            // never below 1 and never zero.
            const double want = 2 * values[0] + values[1] * values[2] - values[3] / (1 + values[4] * values[4]);
            EXPECT_NEAR(want, EvaluateArgument(equation.GetRight(), &context), 1e-12) << "slice " << s;
        }
    }
}
