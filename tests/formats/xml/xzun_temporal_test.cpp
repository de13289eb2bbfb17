// Dynamic networks through the own XML format, compared by node id with the network written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "defs/discDef.h"
#include "formats/xml/xml_test_support.h"
#include "formats/xml/xmlWriterExtension.h"
#include "network/cases.h"
#include "support/dbn_model.h"

namespace {

using xml_test::Messages;
using xml_test::Strings;

// Joins the ids of the given handles with single spaces, and gives an empty string when there are
// none. Parent lists are compared by id because a handle in the network read back need not match
// the handle in the network written.
std::string Ids(const ZUN_network& network, const ZUN_intArray& handles) {
    std::string out;
    for (int i = 0; i < handles.GetSize(); ++i) out += std::string(i > 0 ? " " : "") + network.GetNode(handles[i])->GetId();
    return out;
}

// Everything of the temporal structure, by node id: texts that must be equal, and
// table numbers that go through "%.16g".
xml_test::NetworkSnapshot Take(ZUN_network& network) {
    // Every entry is keyed by node id or case name, never by handle. Two snapshots therefore match
    // even when the reader numbers the nodes in another order.
    xml_test::NetworkSnapshot out;
    out.texts["slices"] = std::to_string(network.GetSliceCount());
    const ZUN_plateLayout& plate = network.GetTemporalStructure().GetPlateLayout();
    char layout[128];
    // The six plate fields go into one text, so a change in any one of them shows up as a single
    // mismatch.
    std::snprintf(layout, sizeof layout, "%d %d %d %d %d %d", plate.x, plate.y, plate.width, plate.height,
                  plate.leftWidth, plate.rightWidth);
    out.texts["plate"] = layout;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const std::string id = network.GetNode(h)->GetId();
        out.texts["type " + id] = std::to_string(network.GetTemporalType(h));
        out.texts["parents " + id] = Ids(network, network.GetNode(h)->GetParents());
        out.numbers["table " + id] = xml_test::Table(network, h);
        // Only plate nodes have temporal orders. Other nodes stop after their type, parents and
        // slice-zero table.
        if (network.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) continue;
        ZUN_intArray orders;
        EXPECT_EQ(network.GetTemporalOrders(h, orders), ZUN_OK) << id;
        std::string listed;
        for (int k = 0; k < orders.GetSize(); ++k) {
            listed += std::to_string(orders[k]) + " ";
            ZUN_intArray parents;
            EXPECT_EQ(network.GetTemporalParents(h, orders[k], parents), ZUN_OK) << id;
            const std::string key = id + " order " + std::to_string(orders[k]);
            out.texts["temporal parents " + key] = Ids(network, parents);
            // An order may have no definition of its own. Its temporal parents are still compared,
            // but no "temporal table" key is made for it.
            ZUN_nodeDef* definition = network.GetNode(h)->GetDefinition()->GetTemporalDefinition(orders[k]);
            if (definition == nullptr) continue;
            const ZUN_doubleMatrix& table = *definition->GetDefinition();
            out.numbers["temporal table " + key].assign(table.GetItems(), table.GetItems() + table.GetSize());
        }
        out.texts["orders " + id] = listed;
    }
    for (int c = 0; c < network.GetNumberOfCases(); ++c) {
        const ZUN_case& one = *network.GetCase(c);
        for (int r = 0; r < one.GetEvidenceCount(); ++r) {
            const int h = one.GetEvidenceNode(r);
            const std::string key = "case " + one.GetName() + " " + network.GetNode(h)->GetId();
            std::string entries;
            // The node passed out by the getters is not compared; the key comes from
            // GetEvidenceNode instead.
            int node = 0;
            ZUN_case::OutcomeList outcomes;
            ZUN_case::ValueList values;
            ZUN_case::LikelihoodList likelihoods;
            // Plate nodes carry per-slice evidence. A single outcome on any other node is recorded
            // as slice 0, so both kinds produce entries of the same form.
            if (network.GetTemporalType(h) == ZUN_TEMPORAL_PLATE) {
                EXPECT_EQ(one.GetTemporalEvidence(r, node, outcomes, values, likelihoods), ZUN_OK) << key;
            } else {
                int outcome = 0;
                EXPECT_EQ(one.GetEvidence(r, node, outcome), ZUN_OK) << key;
                outcomes.emplace_back(0, outcome);
            }
            // Values and likelihoods are eighths, which "%.16g" keeps exactly.
            for (const auto& [slice, outcome] : outcomes)
                entries += "s" + std::to_string(slice) + "=" + std::to_string(outcome) + " ";
            for (const auto& [slice, value] : values) entries += "s" + std::to_string(slice) + "~" + std::to_string(value) + " ";
            for (const auto& [slice, list] : likelihoods) {
                entries += "s" + std::to_string(slice) + "[";
                for (const double l : list) entries += std::to_string(l) + " ";
                entries += "] ";
            }
            // Each evidence row gives one text per case name and node id.
            out.texts[key] = entries;
        }
    }
    return out;
}

// A random dynamic network with two cases of per-slice evidence (states,
// values on plate nodes given intervals, likelihoods) and a plate layout of
// even sizes, which the front end's corner form keeps exactly.
void BuildDynamic(ZUN_network& network, std::uint64_t seed) {
    // Setting evidenceCount to 0 keeps RandomDbn from adding evidence, so every case comes from
    // the loop below.
    velom_test::RandomDbnOptions options;
    options.evidenceCount = 0;
    const velom_test::DbnDescription model = velom_test::RandomDbn(seed, options);
    velom_test::BuildDbn(network, model);
    // The same seed drives both the model and every random choice here, so a failing seed rebuilds
    // the same network.
    std::mt19937_64 random(seed);
    // Gives k/8 for k in [0, most), so most must be positive. For example, eighth(24) gives 0,
    // 0.125, up to 2.875.
    const auto eighth = [&](int most) { return static_cast<double>(random() % static_cast<unsigned>(most)) / 8.0; };
    // Fields in order: x and y in [-100, 799], width even in [2, 600], height even in [2, 400],
    // and both side widths in [0, 199].
    network.GetTemporalStructure().SetPlateLayout({static_cast<int>(random() % 900) - 100,
                                                   static_cast<int>(random() % 900) - 100,
                                                   2 * static_cast<int>(1 + random() % 300),
                                                   2 * static_cast<int>(1 + random() % 200),
                                                   static_cast<int>(random() % 200), static_cast<int>(random() % 200)});
    for (const char* name : {"first", "second"}) {
        ZUN_case& one = *network.AddCase(name);
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
            const int outcomes = network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes();
            // About one node in three gets no evidence in this case.
            if (random() % 3 == 0) continue;
            if (network.GetTemporalType(h) != ZUN_TEMPORAL_PLATE) {
                ASSERT_EQ(one.AddEvidence(h, static_cast<int>(random() % static_cast<unsigned>(outcomes))), ZUN_OK);
                continue;
            }
            auto& definition = static_cast<ZUN_discDef&>(*network.GetNode(h)->GetDefinition());
            // Only plate nodes with even handles get intervals; only those can take continuous
            // evidence (case 1 below).
            const bool intervals = h % 2 == 0;
            if (intervals) {
                std::vector<double> bounds;
                // The bounds are 0, 1, …, outcomes, which makes intervals of width one. With 3
                // outcomes the bounds are 0 1 2 3, and eighth(24) keeps every value inside [0, 3).
                for (int i = 0; i <= outcomes; ++i) bounds.push_back(i);
                ASSERT_EQ(definition.SetIntervals(bounds, false), ZUN_OK);
            }
            for (int slice = 0; slice < network.GetSliceCount(); ++slice) {
                // For each slice, one draw in four picks a state, a value (interval nodes only),
                // likelihoods, or nothing.
                switch (random() % 4) {
                    case 0:
                        ASSERT_EQ(one.AddTemporalEvidence(h, slice, static_cast<int>(random() % static_cast<unsigned>(outcomes))),
                                  ZUN_OK);
                        break;
                    case 1:
                        if (intervals) { ASSERT_EQ(one.AddTemporalContEvidence(h, slice, eighth(8 * outcomes)), ZUN_OK); }
                        break;
                    case 2: {
                        std::vector<double> likelihoods;
                        // Each likelihood is 1/8 plus k/8 with k from 0 to 7. It therefore lies
                        // between 0.125 and 1.0 and is never zero.
                        for (int i = 0; i < outcomes; ++i) likelihoods.push_back(1.0 / 8.0 + eighth(8));
                        ASSERT_EQ(one.AddTemporalVirtualEvidence(h, slice, likelihoods), ZUN_OK);
                        break;
                    }
                    default: break;
                }
            }
        }
    }
}

// For 150 seeds, the network is written, read back, compared snapshot to snapshot, and written
// again. The two documents must match byte for byte.
TEST(XzunTemporal, DynamicNetworksComeBackWithOrdersSlicesCasesAndPlate) {
    int orders = 0, highOrders = 0;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        ZUN_network original;
        BuildDynamic(original, seed);
        // An ASSERT inside BuildDynamic returns only from that function, so the test checks for
        // the fatal failure itself and stops.
        if (HasFatalFailure()) return;
        std::string text;
        ASSERT_EQ(original.WriteString(text), ZUN_OK);
        ZUN_network read;
        ASSERT_EQ(read.ReadString(text.c_str()), ZUN_OK) << Messages(read).front() << "\n" << text;
        EXPECT_EQ(Messages(read), Strings());
        const xml_test::NetworkSnapshot expected = Take(original);
        // A tolerance of 0.0 requires every table number to come back exactly.
        xml_test::ExpectSameSnapshot(expected, Take(read), 0.0);
        for (const auto& [key, value] : expected.texts) {
            // rfind with position 0 tests for the prefix only.
            if (key.rfind("temporal parents ", 0) != 0) continue;
            ++orders;
            // The key ends in " order N". Only order 1 ends in " 1"; "p order 3" ends in " 3" and
            // "order 11" in "11", so both count as high orders.
            highOrders += key.substr(key.size() - 2) != " 1" ? 1 : 0;
        }
        std::string again;
        ASSERT_EQ(read.WriteString(again), ZUN_OK);
        EXPECT_EQ(again, text);
        if (HasFatalFailure()) return;
    }
    // The seeds reach definitions of orders 1 and above 1.
    EXPECT_GT(orders, 100);
    // Summed over all seeds, so the bounds show the random models really exercise order-1 and
    // higher-order temporal definitions.
    EXPECT_GT(highOrders, 30);
}

// The document layout of the temporal structure: the "dynamic" element after "nodes", one
// element per order with its own temporal parents, per-slice evidence with "slice" only on plate
// nodes.
TEST(XzunTemporal, TheLayoutOfTheTemporalStructure) {
    // Node a is a plain node, and p is a plate node with an arc from a.
    ZUN_network network;
    const int a = network.AddNode(ZUN_CPT, "a");
    const int p = network.AddNode(ZUN_CPT, "p");
    ASSERT_EQ(network.SetTemporalType(p, ZUN_TEMPORAL_PLATE), ZUN_OK);
    ASSERT_EQ(network.AddArc(a, p), ZUN_OK);
    // Two self-arcs on p, of orders 1 and 3, give two entries in the dynamic element.
    ASSERT_EQ(network.AddTemporalArc(p, p, 1), ZUN_OK);
    ASSERT_EQ(network.AddTemporalArc(p, p, 3), ZUN_OK);
    ASSERT_EQ(network.SetSliceCount(4), ZUN_OK);
    ZUN_case& one = *network.AddCase("c");
    ASSERT_EQ(one.AddEvidence(a, 1), ZUN_OK);
    ASSERT_EQ(one.AddTemporalEvidence(p, 2, 0), ZUN_OK);
    ASSERT_EQ(one.AddTemporalVirtualEvidence(p, 3, {0.25, 0.5}), ZUN_OK);
    std::string text;
    ASSERT_EQ(network.WriteString(text, kNoXmlExtension), ZUN_OK);
    // p has two states. The order-1 table spans a, p one slice back, and p itself: 2·2·2 = 8
    // numbers. Order 3 also spans p three slices back: 16 numbers.
    const std::string expected =
        "\t<dynamic numslices=\"4\">\n"
        "\t\t<cpt id=\"p\" order=\"1\">\n\t\t\t<parents>p</parents>\n"
        "\t\t\t<probabilities>0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5</probabilities>\n\t\t</cpt>\n"
        "\t\t<cpt id=\"p\" order=\"3\">\n\t\t\t<parents>p</parents>\n"
        "\t\t\t<probabilities>0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5</probabilities>\n"
        "\t\t</cpt>\n\t</dynamic>\n"
        "\t<cases>\n\t\t<case name=\"c\">\n"
        "\t\t\t<evidence node=\"a\" state=\"State1\" />\n"
        "\t\t\t<evidence node=\"p\" state=\"State0\" slice=\"2\" />\n"
        "\t\t\t<virtevidence node=\"p\" slice=\"3\">0.25 0.5</virtevidence>\n"
        "\t\t</case>\n\t</cases>\n";
    // The dynamic and cases blocks must sit directly between the end of the nodes element and the
    // end of the document.
    EXPECT_NE(text.find("</nodes>\n" + expected + "</velom>\n"), std::string::npos) << text;
    // In the nodes section, only the plate node is marked with the dynamic attribute.
    EXPECT_NE(text.find("<cpt id=\"p\" dynamic=\"plate\">"), std::string::npos) << text;
}

}  // namespace
