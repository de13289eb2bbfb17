// The annotated networks of the XML round trips and what a write and read must keep of them.
#include "formats/xml/xml_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "core/numbers.h"
#include "core/random.h"
#include "dbn/dbnImpl.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/discDef.h"
#include "defs/equation.h"
#include "defs/mau.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/submodels.h"

namespace xml_test {
namespace {

// The text pieces from which every drawn name, comment, property, description and title is made.
// They cover control characters, a backslash, XML special characters, non-ASCII bytes and doubled
// blanks, and the transforms below model what the format does to each.
const char* const kFragments[] = {"plain", "tab\there", "line\nbreak", "crlf\r\nend", "back\\slash", "<&\"'>",
                               "\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "two  blanks"};

// Makes every choice from one seeded mt19937_64, so a seed rebuilds the same network as long as
// the draws happen in the same order. Adding, removing or reordering any draw changes every later
// value for that seed.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : engine_(seed) {}
    // The result is in [0, count); count must be positive, or the modulo divides by zero.
    int Index(int count) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(count)); }
    int Of(const std::vector<int>& handles) {
        return handles[static_cast<size_t>(Index(static_cast<int>(handles.size())))];
    }
    // True for percent of the 100 possible indexes; for example, Chance(30) is true when
    // Index(100) returns 0 to 29.
    bool Chance(int percent) { return Index(100) < percent; }
    // One fragment, followed by a second one half the time, for example "tab\there" + "plain".
    std::string Text() {
        std::string out = kFragments[Index(8)];
        if (Chance(50)) out += kFragments[Index(8)];
        return out;
    }

private:
    std::mt19937_64 engine_;
};

// What the format does to texts of each kind.
std::string WithoutCr(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != '\r') out += c;
    return out;
}
// Escaped element text read unescaped (properties, case descriptions).
std::string EscapedText(const std::string& text) { return WithoutCr(text); }
// The same for front-end texts, whose line feeds come back as CR LF.
std::string FrontEndText(const std::string& text) {
    std::string out;
    for (const char c : WithoutCr(text)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
// Attribute values: tab, line feed and carriage return become ".".
std::string AttributeText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '.';
    return out;
}
// Names: written raw (control characters as "."), read unescaped.
std::string NameText(const std::string& text) {
    const std::string raw = AttributeText(text);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char next = raw[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return FrontEndText(out);
}

// With 17 significant digits, distinct doubles print as distinct text, so failure messages and
// evidence values show any difference.
std::string Number(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

// A rectangle of even sizes (the front end's corner form keeps them exactly), colours and a border.
void DrawScreen(Draw& draw, ZUN_visualAttributes& screen, int span, int width, int thinnest) {
    screen.centerX = draw.Index(span) - 100;
    screen.centerY = draw.Index(span);
    screen.width = 2 * draw.Index(width);
    screen.height = 2 * draw.Index(width / 2);
    screen.color = draw.Index(0x1000000);
    screen.fontColor = draw.Index(0x1000000);
    screen.borderColor = draw.Index(0x1000000);
    screen.borderThickness = thinnest + draw.Index(3);
}

// The fixed order of these eight numbers is what the snapshot lists compare, index by index.
std::vector<double> ScreenNumbers(const ZUN_visualAttributes& v) {
    return {double(v.centerX), double(v.centerY),     double(v.width),       double(v.height),
            double(v.color),   double(v.fontColor),   double(v.borderColor), double(v.borderThickness)};
}

// The ids of the nodes, each followed by a blank.
std::string Ids(const ZUN_network& network, const ZUN_intArray& handles) {
    std::string out;
    for (int i = 0; i < handles.GetSize(); ++i)
        out += std::string(network.GetNode(handles[i])->GetId()) + " ";
    return out;
}

// An equation node's equation, bounds, default value, nominal range, intervals and temporal
// equations (numbers to 17 digits, which tell every double apart).
std::string EquationText(const ZUN_network& network, int h, ZUN_equation& e) {
    double value = std::nan(""), lower = 0, upper = 0;
    if (e.HasDefaultValue()) e.GetDefaultValue(value);
    e.GetNominalRange(lower, upper);
    std::ostringstream out;
    out.precision(17);
    out << e.GetEquationText() << " | bounds " << e.GetLowerBound() << " " << e.GetUpperBound();
    out << " | default " << value << " | nominal " << lower << " " << upper << " | intervals";
    for (const ZUN_discInterval& interval : e.GetDiscIntervals())
        out << " " << interval.id << " " << interval.bound;
    std::vector<std::string> temporal;
    if (network.GetTemporalType(h) == ZUN_TEMPORAL_PLATE) {
        EXPECT_EQ(e.GetTemporalEquations(temporal), ZUN_OK);
    }
    for (const std::string& text : temporal) out << " | " << text;
    return out.str();
}

// The text as it stands, or as the format gives it back.
std::string Kept(bool written, std::string (*change)(const std::string&), const char* text) {
    const std::string t = text == nullptr ? "" : text;
    return written ? change(t) : t;
}

// Eight kinds, matching the Index(8) draw that picks one for each node.
const int kKinds[] = {ZUN_CPT, ZUN_TRUTHTABLE, ZUN_NOISY_MAX, ZUN_NOISY_ADDER, ZUN_CAST, ZUN_DEMORGAN, ZUN_LIST, ZUN_TABLE};

}  // namespace

// Every random choice comes from Draw, seeded by seed, except table contents. Those come from a
// ZUN_random generator whose seed is derived from the same value, so one seed always gives the
// same network.
void BuildAnnotatedNetwork(ZUN_network& network, std::uint64_t seed) {
    Draw draw(seed);
    ZUN_random generator(static_cast<std::uint32_t>(seed) * 2654435761u + 1);
    network.Header().SetId(("net" + std::to_string(seed)).c_str());
    network.Header().SetName(draw.Text().c_str());
    if (draw.Chance(50)) network.Header().SetComment(draw.Text().c_str());
    // Either 0 or a seed in [0, 999]. The Index draw is made only when Chance succeeds, which
    // shifts all later draws.
    network.SetRandomSeed(draw.Chance(50) ? draw.Index(1000) : 0);
    network.EnableZeroAvoidance(draw.Chance(70));
    network.EnableOutlierRejection(draw.Chance(30));
    network.EnableNoisyDecomp(draw.Chance(30));
    // Half of the draws behind this value happen only on one branch. The limit is 4 with a 70
    // percent chance, otherwise 2 to 7.
    network.SetNoisyDecompLimit(draw.Chance(70) ? 4 : 2 + draw.Index(6));
    network.SetNumberOfSamples(1 + draw.Index(20000));
    network.SetNumberOfDiscretizationSamples(1 + draw.Index(20000));
    if (draw.Chance(30)) {
        ZUN_episParams epis;
        // eps4 is one of 1e-5, 2e-5, 3e-5 or 4e-5.
        epis.eps4 = 1e-5 * (1 + draw.Index(4));
        network.SetEpisParams(epis);
    }
    // Zero, one or two network properties, named np2 and np1 in that order.
    for (int p = draw.Index(3); p > 0; --p) network.Properties().SetProperty(("np" + std::to_string(p)).c_str(), draw.Text().c_str());
    if (draw.Chance(30)) {
        int index = 0, position = 0;
        std::string message;
        // The position and message of any error are ignored here. Whatever functions are kept show
        // up in the snapshot's function list.
        network.SetExtFunctions({"twice(x) = 2*x", "mix(a, b) = a + b/2"}, index, position, message);
    }
    // Submodels, each holding some of the nodes.
    std::vector<int> submodels = {ZUN_ROOT_SUBMODEL};
    // Each new submodel goes under a submodel already made, including the root, so nesting up to
    // three deep is possible. A refused creation is skipped and never becomes a parent.
    for (int s = draw.Index(3); s > 0; --s) {
        const int handle = network.Submodels().CreateSubmodel(draw.Of(submodels), ("sub" + std::to_string(s)).c_str());
        if (handle < 0) continue;
        ZUN_submodel& record = *network.Submodels().GetSubmodel(handle);
        record.Header().SetName(draw.Text().c_str());
        if (draw.Chance(50)) record.Header().SetComment(draw.Text().c_str());
        DrawScreen(draw, record.ScreenAttributes(), 500, 80, 1);
        // Even sizes, as DrawScreen uses, for the window rectangle.
        record.Window() = {draw.Index(300), draw.Index(300), 2 * draw.Index(200), 2 * draw.Index(200)};
        submodels.push_back(handle);
    }
    for (int b = draw.Index(3); b > 0; --b) {
        ZUN_screenComment box;
        box.text = draw.Text();
        box.centerX = draw.Index(400);
        box.centerY = draw.Index(400);
        box.width = 2 * draw.Index(50);
        box.height = 2 * draw.Index(20);
        // Text boxes can land in any submodel, the root included.
        network.Submodels().GetSubmodel(draw.Of(submodels))->ScreenComments().push_back(box);
    }

    // Two to eight nodes named n0, n1 and so on. A refused AddNode leaves a gap in the names and
    // is not added to handles.
    const int count = 2 + draw.Index(7);
    std::vector<int> handles;
    for (int i = 0; i < count; ++i) {
        const int type = kKinds[draw.Index(8)];
        const int h = network.AddNode(type, ("n" + std::to_string(i)).c_str());
        if (h < 0) continue;
        handles.push_back(h);
        ZUN_node& node = *network.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        // CAST, DeMorgan and TABLE nodes keep their own outcomes. Every other kind gets two or
        // three states named s0, s1, s2, each with an "x" added 30 percent of the time.
        const bool fixed = type == ZUN_CAST || type == ZUN_DEMORGAN || type == ZUN_TABLE;
        if (!fixed) {
            ZUN_idArray ids;
            const int states = 2 + draw.Index(2);
            for (int s = 0; s < states; ++s) ids.Add(("s" + std::to_string(s) + (draw.Chance(30) ? "x" : "")).c_str());
            definition.SetNumberOfOutcomes(ids);
        }
        // Parents among the nodes made before (the arc rules may refuse some).
        for (int p = draw.Index(3); p > 0 && handles.size() > 1; --p)
            network.AddArc(handles[static_cast<size_t>(draw.Index(static_cast<int>(handles.size()) - 1))], h);
    }
    int labels = 0;
    for (const int h : handles) {
        ZUN_node& node = *network.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        const int type = definition.GetType();
        // Tables are randomized only after every arc exists, so each table fits its final parent
        // set.
        definition.Randomize(generator);
        const int parents = node.GetParents().GetSize();
        // Each parent's outcome strengths become a shuffle seeded by seed + p, and then the
        // definition is randomized again.
        if (type == ZUN_NOISY_MAX) {
            auto& noisy = static_cast<ZUN_noisyMAX&>(definition);
            for (int p = 0; p < parents; ++p) {
                ZUN_intArray order;
                const int k = noisy.GetParentOutcomeCount(p);
                std::vector<int> permutation(static_cast<size_t>(k));
                for (int j = 0; j < k; ++j) permutation[static_cast<size_t>(j)] = j;
                std::shuffle(permutation.begin(), permutation.end(), std::mt19937(static_cast<unsigned>(seed + p)));
                for (const int j : permutation) order.Add(j);
                noisy.SetParentOutcomeStrengths(p, order);
            }
            definition.Randomize(generator);
        } else if (type == ZUN_NOISY_ADDER) {
            auto& adder = static_cast<ZUN_noisyAdder&>(definition);
            adder.SetFunction(draw.Index(2));
            adder.SetDistinguishedState(draw.Index(definition.GetNumberOfOutcomes()));
            // Weights go from index 0 through parents, so one more than the number of parents.
            // Each weight is a multiple of 0.25 between 0.25 and 2.
            for (int p = 0; p <= parents; ++p) adder.SetWeight(p, 0.25 * (1 + draw.Index(8)));
        } else if (type == ZUN_CAST) {
            auto& cast = static_cast<ZUN_cast&>(definition);
            cast.SetBaseline(draw.Index(1000) / 1000.0);  // "%g" keeps six digits
            for (int p = 0; p < parents; ++p) {
                cast.SetWeight(p, true, draw.Index(1000) / 1000.0);
                cast.SetWeight(p, false, -draw.Index(1000) / 1000.0);
            }
        } else if (type == ZUN_DEMORGAN) {
            auto& demorgan = static_cast<ZUN_demorgan&>(definition);
            demorgan.SetPriorBelief(draw.Index(1000) / 1000.0);
            for (int p = 0; p < parents; ++p) {
                // A parent type from 0 to 3 and a weight in thousandths, like the prior belief.
                demorgan.SetParentType(p, draw.Index(4));
                demorgan.SetParentWeight(p, draw.Index(1000) / 1000.0);
            }
        }
        if (draw.Chance(30)) network.SetTarget(h, true);
        // LIST and TABLE nodes get no diagnosis type. Ranked, mandatory and cost are set only when
        // the drawn type is an observation.
        const bool chance = type != ZUN_LIST && type != ZUN_TABLE;
        if (chance) {
            node.SetDiagType(draw.Index(3));
            if (node.GetDiagType() == ZUN_DIAG_OBSERVATION) {
                node.SetRanked(draw.Index(2));
                node.SetMandatory(draw.Index(2));
                // A single cost, either the not-available marker or 1.5.
                if (draw.Chance(50)) node.SetCost(std::vector<double>{draw.Chance(50) ? ZUN_NOT_AVAILABLE_MARKER : 1.5});
            }
        }
        const int outcomes = definition.GetNumberOfOutcomes();
        // Any definition with at least two outcomes is treated as a ZUN_discDef for the per-state
        // data.
        if (outcomes >= 2) {
            auto& discrete = static_cast<ZUN_discDef&>(definition);
            if (draw.Chance(40)) discrete.SetDefaultOutcome(draw.Index(outcomes));
            // Each target node's state 0 gets its own label (L0, L1, and so on), and its last
            // state is marked as a fault.
            if (node.GetDiagType() == ZUN_DIAG_TARGET) {
                discrete.SetOutcomeLabel(0, ("L" + std::to_string(labels++)).c_str());
                discrete.SetFaultOutcome(outcomes - 1, true);
            }
            // Some CPTs get point values s * 1.25 + 0.1, for example 0.1, 1.35, 2.6 for three
            // states. Others get outcomes + 1 interval bounds s / 3, for example 0, 1/3, 2/3 for
            // two states. A node never gets both.
            if (type == ZUN_CPT && draw.Chance(30)) {
                std::vector<double> values;
                for (int s = 0; s < outcomes; ++s) values.push_back(s * 1.25 + 0.1);
                discrete.SetPointValues(values);
            } else if (type == ZUN_CPT && draw.Chance(30)) {
                std::vector<double> bounds;
                for (int s = 0; s <= outcomes; ++s) bounds.push_back(s / 3.0);
                discrete.SetIntervals(bounds, false);
            }
            if (draw.Chance(40)) discrete.SetOutcomeFix(0, draw.Text().c_str());
            if (draw.Chance(40)) discrete.SetOutcomeDescription(outcomes - 1, draw.Text().c_str());
            if (draw.Chance(30)) {
                ZUN_documentation links;
                links.Add(draw.Text().c_str(), "file.txt");
                discrete.SetOutcomeDocumentation(0, &links);
            }
        }
        node.Header().SetName(draw.Text().c_str());
        if (draw.Chance(50)) node.Header().SetComment(draw.Text().c_str());
        if (draw.Chance(30)) node.SetQuestion(draw.Text().c_str());
        for (int p = draw.Index(3); p > 0; --p)
            node.Header().Properties().SetProperty(("q" + std::to_string(p)).c_str(), draw.Text().c_str());
        // The path holds "?" and "&". The snapshot keeps paths as written, with no change applied.
        if (draw.Chance(30)) node.Header().Documentation().Add(draw.Text().c_str(), "http://x/y?a=1&b=2");
        ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
        DrawScreen(draw, screen, 600, 60, 2);
        screen.barChartShown = draw.Chance(50) ? 1 : 0;
        if (draw.Chance(50)) {
            screen.barChartWidth = 10 + draw.Index(100);
            screen.barChartHeight = 10 + draw.Index(100);
        }
        // A node is moved only when at least one submodel besides the root exists.
        if (submodels.size() > 1 && draw.Chance(50))
            node.SetSubmodel(draw.Of(submodels));
    }
    // Cases are added only when at least one node exists. A name may carry "\t<x>", which the
    // snapshot turns into ".<x>" for a written network.
    for (int c = draw.Index(3); c > 0 && !handles.empty(); --c) {
        ZUN_case* one = network.AddCase("case " + std::to_string(c) + (draw.Chance(50) ? "\t<x>" : ""));
        if (one == nullptr) continue;
        if (draw.Chance(50)) one->SetCategory(draw.Text());
        if (draw.Chance(50)) one->SetDescription(draw.Text());
        for (const int h : handles) {
            const int outcomes = network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
            // Evidence only on nodes with two or more outcomes, as a state index in range. Targets
            // can be any node.
            if (outcomes >= 2 && draw.Chance(40)) one->AddEvidence(h, draw.Index(outcomes));
            if (draw.Chance(20)) one->AddTarget(h);
        }
    }
}

// Collects comparable text and number lists keyed by what they describe. When written is set, each
// text passes through the change the format makes to its kind, so a built network can be matched
// against one that was read back.
NetworkSnapshot Snapshot(ZUN_network& network, bool written) {
    NetworkSnapshot out;
    const auto escaped = [written](const char* text) { return Kept(written, EscapedText, text); };
    const auto frontEnd = [written](const char* text) { return Kept(written, FrontEndText, text); };
    const auto name = [written](const char* text) { return Kept(written, NameText, text); };
    const auto attribute = [written](const std::string& t) { return written ? AttributeText(t) : t; };
    auto& texts = out.texts;
    texts["network id"] = network.Header().GetId();
    // The network name is treated as an attribute, and its comment as front-end text, when written
    // is set.
    texts["network name"] = attribute(network.Header().GetName());
    texts["network comment"] = frontEnd(network.Header().GetComment());
    texts["settings"] = Settings(network);
    texts["slices"] = std::to_string(network.GetSliceCount());
    const ZUN_plateLayout& plate = network.GetTemporalStructure().GetPlateLayout();
    out.numbers["plate"] = {double(plate.x),      double(plate.y),         double(plate.width),
                            double(plate.height), double(plate.leftWidth), double(plate.rightWidth)};
    const ZUN_episParams& epis = network.GetEpisParams();
    out.numbers["epis"] = {double(epis.proplen), double(epis.numstates1), double(epis.numstates2), double(epis.numstates3),
                           epis.eps1, epis.eps2, epis.eps3, epis.eps4};
    for (int i = 0; i < network.Properties().GetNumberOfProperties(); ++i)
        texts[std::string("property ") + network.Properties().GetPropertyName(i)] =
            escaped(network.Properties().GetPropertyValue(i));
    std::vector<std::string> functions;
    network.GetExtFunctionList(functions, true);
    for (size_t i = 0; i < functions.size(); ++i) texts["function " + std::to_string(i)] = functions[i];
    const ZUN_submodelTable& submodels = network.Submodels();
    // The root submodel records only its parent ("" when there is none) and its text boxes. Name,
    // comment, screen and window are recorded for the other submodels.
    for (int s = submodels.GetFirstSubmodel(); s >= 0; s = submodels.GetNextSubmodel(s)) {
        const ZUN_submodel& record = *submodels.GetSubmodel(s);
        const std::string key = std::string("submodel ") + record.Header().GetId();
        const int parent = submodels.GetParent(s);
        texts[key + " parent"] = parent < 0 ? "" : submodels.GetSubmodel(parent)->Header().GetId();
        if (s != ZUN_ROOT_SUBMODEL) {
            texts[key + " name"] = name(record.Header().GetName());
            texts[key + " comment"] = frontEnd(record.Header().GetComment());
            out.numbers[key + " screen"] = ScreenNumbers(record.ScreenAttributes());
            const ZUN_screenRect& w = record.Window();
            out.numbers[key + " window"] = {double(w.centerX), double(w.centerY), double(w.width), double(w.height)};
        }
        std::string boxes;
        for (const ZUN_screenComment& box : record.ScreenComments())
            boxes += frontEnd(box.text.c_str()) + "|" + std::to_string(box.centerX) + "," + std::to_string(box.centerY) +
                     "," + std::to_string(box.width) + "," + std::to_string(box.height) + ";";
        texts[key + " text boxes"] = boxes;
    }
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        ZUN_node& node = *network.GetNode(h);
        ZUN_nodeDef& definition = *node.GetDefinition();
        const std::string key = std::string("node ") + node.GetId();
        const std::string parents = Ids(network, node.GetParents());
        texts[key + " type, parents"] = std::to_string(definition.GetType()) + ": " + parents;
        texts[key + " temporal type"] = std::to_string(network.GetTemporalType(h));
        ZUN_intArray orders;
        network.GetTemporalOrders(h, orders);
        // For each temporal order, the parents of that order are recorded, along with the table of
        // the temporal definition when one exists.
        for (int k = 0; k < orders.GetSize(); ++k) {
            const std::string order = key + " order " + std::to_string(orders[k]);
            ZUN_intArray ofOrder;
            EXPECT_EQ(network.GetTemporalParents(h, orders[k], ofOrder), ZUN_OK) << order;
            texts[order + " parents"] = Ids(network, ofOrder);
            if (ZUN_nodeDef* temporal = definition.GetTemporalDefinition(orders[k]))
                out.numbers[order + " table"] = formats_test::Items(*temporal->GetDefinition());
        }
        // Target flag, diagnosis type, then ranked and mandatory joined with no blank between
        // them. Both are 0 unless the node is an observation.
        texts[key + " flags"] = std::to_string(network.IsTarget(h)) + " " + std::to_string(node.GetDiagType()) + " " +
                                std::to_string(node.GetDiagType() == ZUN_DIAG_OBSERVATION ? node.IsRanked() : 0) +
                                std::to_string(node.GetDiagType() == ZUN_DIAG_OBSERVATION ? node.IsMandatory() : 0);
        // The id of the node's submodel, so moving a node between submodels shows up.
        texts[key + " submodel"] = submodels.GetSubmodel(node.GetSubmodel())->Header().GetId();
        texts[key + " name"] = name(node.GetName());
        texts[key + " comment"] = frontEnd(node.Header().GetComment());
        texts[key + " question"] = frontEnd(node.GetQuestion());
        for (int i = 0; i < node.Header().Properties().GetNumberOfProperties(); ++i)
            texts[key + " property " + node.Header().Properties().GetPropertyName(i)] =
                escaped(node.Header().Properties().GetPropertyValue(i));
        const ZUN_documentation& links = node.Header().Documentation();
        for (int i = 0; i < links.GetCount(); ++i)
            texts[key + " link " + std::to_string(i)] = attribute(links.GetTitle(i)) + " -> " + links.GetPath(i);
        const ZUN_visualAttributes& v = node.Header().ScreenAttributes();
        out.numbers[key + " screen"] = ScreenNumbers(v);
        out.numbers[key + " bar chart"] = {double(v.barChartShown), double(v.barChartWidth), double(v.barChartHeight)};
        out.numbers[key + " cost"] = formats_test::Items(node.GetCost());
        const int outcomes = definition.GetNumberOfOutcomes();
        if (outcomes >= 2) {
            const auto& discrete = static_cast<const ZUN_discDef&>(definition);
            // CAST and DeMorgan elements carry no states: labels, faults and
            // the default outcome are not kept.
            const bool stateless = written && (definition.GetType() == ZUN_CAST || definition.GetType() == ZUN_DEMORGAN);
            // Each state gives its id, the label and fault flag (target nodes only), fix,
            // description and documentation links, for example "s0[L0|fix|desc] ".
            std::string states;
            for (int s = 0; s < outcomes; ++s) {
                states += std::string(definition.GetOutcomeIds()->GetString(s)) + "[";
                if (node.GetDiagType() == ZUN_DIAG_TARGET && !stateless) {
                    states += std::string(discrete.GetOutcomeLabel(s) ? discrete.GetOutcomeLabel(s) : "") +
                              (discrete.IsFaultOutcome(s) ? " fault" : "");
                }
                states += "|" + frontEnd(discrete.GetOutcomeFix(s)) + "|" + frontEnd(discrete.GetOutcomeDescription(s));
                const ZUN_documentation* docs = discrete.GetOutcomeDocumentation(s);
                for (int i = 0; docs != nullptr && i < docs->GetCount(); ++i)
                    states += "|" + attribute(docs->GetTitle(i)) + "->" + docs->GetPath(i);
                states += "] ";
            }
            // -1 stands in for the default of a stateless written node, so that value is not
            // compared.
            texts[key + " states"] = states + "default " + std::to_string(stateless ? -1 : discrete.GetDefaultOutcome());
            std::vector<double> values;
            if (discrete.HasIntervals()) discrete.GetIntervals(values);
            else if (discrete.HasPointValues()) discrete.GetPointValues(values);
            // The key says which kind of values were found. A node with neither kind still gets an
            // empty " point values" list.
            out.numbers[key + (discrete.HasIntervals() ? " intervals" : " point values")] = values;
        }
        if (const ZUN_doubleMatrix* table = definition.GetDefinition())
            out.numbers[key + " table"] = formats_test::Items(*table);
        const int type = definition.GetType();
        // Parameter tables are recorded only for noisy MAX, noisy adder and MAU nodes.
        const bool parameters = type == ZUN_NOISY_MAX || type == ZUN_NOISY_ADDER || type == ZUN_MAU;
        if (parameters && definition.GetTable() != nullptr)
            out.numbers[key + " parameters"] = formats_test::Items(*definition.GetTable());
        if (type == ZUN_EQUATION) {
            auto& equation = static_cast<ZUN_equation&>(definition);
            texts[key + " equation"] = EquationText(network, h, equation);
        }
        std::vector<std::string> expressions;
        // Expressions are recorded only when GetExpressions returns 0.
        if (type == ZUN_MAU && static_cast<ZUN_mau&>(definition).GetExpressions(expressions) == 0) {
            for (const std::string& text : expressions) texts[key + " expressions"] += text + "; ";
        }
        if (type == ZUN_NOISY_MAX) {
            std::string strengths;
            auto& noisy = static_cast<ZUN_noisyMAX&>(definition);
            for (int p = 0; p < node.GetParents().GetSize(); ++p) {
                const ZUN_intArray& order = noisy.GetParentOutcomeStrengths(p);
                for (int j = 0; j < order.GetSize(); ++j) strengths += std::to_string(order[j]) + " ";
            }
            texts[key + " strengths"] = strengths;
        }
        if (type == ZUN_NOISY_ADDER) {
            auto& adder = static_cast<ZUN_noisyAdder&>(definition);
            // Function and distinguished state, then each parent's distinguished state, for
            // example "1: 0 1 0".
            std::string states = std::to_string(adder.GetFunction()) + ": " + std::to_string(adder.GetDistinguishedState());
            for (int p = 0; p < node.GetParents().GetSize(); ++p) states += " " + std::to_string(adder.GetParentDistinguishedState(p));
            texts[key + " adder"] = states;
            out.numbers[key + " weights"] =
                std::vector<double>(adder.GetWeights().Items(), adder.GetWeights().Items() + adder.GetWeights().GetSize());
        }
        if (type == ZUN_CAST) {
            auto& cast = static_cast<ZUN_cast&>(definition);
            std::vector<double> values = {cast.GetBaseline()};
            for (int p = 0; p < cast.GetPositiveWeights().GetSize(); ++p) values.push_back(cast.GetPositiveWeights()[p]);
            for (int p = 0; p < cast.GetNegativeWeights().GetSize(); ++p) values.push_back(cast.GetNegativeWeights()[p]);
            // Baseline first, then every positive weight, then every negative weight.
            out.numbers[key + " cast"] = values;
        }
        if (type == ZUN_DEMORGAN) {
            auto& demorgan = static_cast<ZUN_demorgan&>(definition);
            std::vector<double> values = {demorgan.GetPriorBelief()};
            for (int p = 0; p < demorgan.GetParentWeights().GetSize(); ++p) values.push_back(demorgan.GetParentWeights()[p]);
            for (int p = 0; p < demorgan.GetParentTypes().GetSize(); ++p) values.push_back(demorgan.GetParentTypes()[p]);
            // Prior belief, then parent weights, then parent types as numbers.
            out.numbers[key + " demorgan"] = values;
        }
    }
    const ZUN_caseManager& cases = network.Cases();
    for (int c = 0; c < cases.GetNumberOfCases(); ++c) {
        const ZUN_case& one = *cases.GetCase(c);
        const std::string key = "case " + std::to_string(c);
        std::string evidence;
        // States, values and likelihoods by slice (slice 0 for a node outside the plate).
        for (int r = 0; r < one.GetEvidenceCount(); ++r) {
            int node = 0, outcome = 0;
            ZUN_case::OutcomeList outcomes;
            ZUN_case::ValueList values;
            ZUN_case::LikelihoodList likelihoods;
            if (network.GetTemporalType(one.GetEvidenceNode(r)) == ZUN_TEMPORAL_PLATE)
                one.GetTemporalEvidence(r, node, outcomes, values, likelihoods);
            else if (one.GetEvidence(r, node, outcome) == ZUN_OK)
                outcomes.emplace_back(0, outcome);
            evidence += std::string(network.GetNode(one.GetEvidenceNode(r))->GetId()) + ":";
            for (const auto& [slice, state] : outcomes)
                evidence += " s" + std::to_string(slice) + "=" + std::to_string(state);
            for (const auto& [slice, value] : values)
                evidence += " s" + std::to_string(slice) + "~" + Number(value);
            for (const auto& [slice, list] : likelihoods) {
                evidence += " s" + std::to_string(slice) + "[";
                for (const double l : list) evidence += Number(l) + " ";
                evidence += "]";
            }
            evidence += "; ";
        }
        for (int t = 0; t < one.GetTargetCount(); ++t) evidence += std::string("target ") + network.GetNode(one.GetTarget(t))->GetId() + " ";
        // Name and category are treated as attributes, the description as escaped text, and the
        // evidence and target list follows.
        texts[key] = attribute(one.GetName()) + "|" + attribute(one.GetCategory()) + "|" + escaped(one.GetDescription().c_str()) +
                     "|" + evidence;
    }
    return out;
}

// Texts must match exactly. Number lists must have the same keys and lengths, and each value must
// lie within 1e-15 of its expected size plus absolute. For example, with absolute 0, an expected
// 1000 allows a difference of 1e-12.
void ExpectSameSnapshot(const NetworkSnapshot& expected, const NetworkSnapshot& actual, double absolute) {
    EXPECT_EQ(actual.texts, expected.texts);
    // The same keys, and each list equal to the tolerance.
    ASSERT_EQ(actual.numbers.size(), expected.numbers.size());
    for (const auto& [key, values] : expected.numbers) {
        const auto found = actual.numbers.find(key);
        ASSERT_NE(found, actual.numbers.end()) << "missing " << key;
        ASSERT_EQ(found->second.size(), values.size()) << key;
        for (size_t i = 0; i < values.size(); ++i) {
            const double a = values[i], b = found->second[i];
            // Two NaNs count as equal, since any comparison with NaN fails, for example an
            // equation's missing default value.
            if (std::isnan(a) && std::isnan(b)) continue;
            EXPECT_LE(std::fabs(a - b), 1e-15 * std::fabs(a) + absolute) << key << "[" << i << "] " << Number(a) << " vs " << Number(b);
        }
    }
}

}  // namespace xml_test
