// Networks written in each format and read back, one row per case: a network without nodes, the
// front end's state ids, long ids of outcomes a format does not write, reals that "%.16g" does not
// give back, and outcomes of which only some have ids.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "defs/discDef.h"
#include "defs/equation.h"
#include "formats/text/fileFormat.h"
#include "formats/text/format_checks.h"

using namespace formats_test;

namespace {

using Build = std::function<void(ZUN_network&)>;

struct Row {
    std::string name;
    const char* extension;
    Build build;
    Strings writeLog;             // the whole log of the write
    int writeStatus = ZUN_OK;     // a refused write leaves the old file
    std::string edited;           // a text the file holds, its last place replaced by `edit` before the read
    std::string edit;
    int readStatus = ZUN_OK;
    std::string readMessage;      // what the read's one message holds; none is logged when empty
    Build check;                  // on the network read back
};

std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

ZUN_discDef& Discrete(ZUN_network& network, const char* id = "A") {
    return static_cast<ZUN_discDef&>(*network.GetNode(network.FindNode(id))->GetDefinition());
}

// Node A of the type; XMLBIF knows it by its name.
int AddA(ZUN_network& network, int type = ZUN_CPT) {
    const int handle = network.AddNode(type, "A");
    network.GetNode(handle)->Header().SetName("A");
    return handle;
}

ZUN_equation& Equation(ZUN_network& network, int handle) {
    return static_cast<ZUN_equation&>(*network.GetNode(handle)->GetDefinition());
}

// 1. A network without nodes reads back without nodes, or its write is refused.
Row NoNodes(const char* extension, int status = ZUN_OK, const Strings& log = {}) {
    return {std::string("NoNodes_") + (extension + 1), extension, [](ZUN_network&) {}, log, status, "", "", ZUN_OK,
            "", [](ZUN_network& back) { EXPECT_EQ(back.GetNumberOfNodes(), 0); }};
}

// 2. The front end's text of a state, named in the written file by `written` and read as `read`.
Row StateText(const std::string& name, bool nodeHasIds, const std::string& read, int status, const char* message) {
    const int outcome = 1;
    const std::string written = nodeHasIds ? "State1" : "1";
    return {"StateText_" + name, ".xzun",
            [=](ZUN_network& network) {
                AddA(network);
                if (!nodeHasIds) {
                    ASSERT_EQ(Discrete(network).SetIntervals({0.0, 1.0, 2.0}, true), ZUN_OK);
                }
                ASSERT_EQ(Discrete(network).SetOutcomeFix(outcome, "replace it"), ZUN_OK);
            },
            {}, ZUN_OK, "<state id=\"" + written + "\"", "<state id=\"" + read + "\"", status, message,
            [=](ZUN_network& back) {
                if (status != ZUN_OK) return;
                EXPECT_STREQ(Discrete(back).GetOutcomeFix(outcome), "replace it");
                EXPECT_EQ(Discrete(back).GetOutcomeFix(0), nullptr);
            }};
}

// 3. A state id longer than the text formats keep, on a node of the type: written and read back
// where the format does not write the node's states, else refused with the reason.
const Strings kIdTooLong = {"-2 State 0 of node 'A' has an id of 10211 bytes, and the text formats keep at most "
                            "10210 bytes of one, so the file would not read back"};
Row LongStateId(const char* kind, int type, const char* extension, const Strings& refusal = {}) {
    const std::string id(ZUN_fileFormat::kMaxTextLength + 1, 's');
    return {std::string("LongStateId_") + kind + "_" + (extension + 1), extension,
            [=](ZUN_network& network) {
                ZUN_node& node = *network.GetNode(AddA(network));
                ASSERT_EQ(node.GetDefinition()->RenameOutcome(0, id.c_str()), ZUN_OK);
                if (type != ZUN_CPT) {
                    ASSERT_EQ(node.ChangeType(type), ZUN_OK);
                }
                ASSERT_EQ(StatesOf(network, "A")[0], id);
            },
            refusal, refusal.empty() ? ZUN_OK : ZUN_OUT_OF_RANGE, "", "", ZUN_OK, "",
            [](ZUN_network& back) { EXPECT_EQ(back.GetNumberOfNodes(), 1); }};
}

// 4. Reals the own XML format gives back as the same double.
// `written`, when given, is a number's text that the file must hold.
Row SameDoubles(const std::string& name, const Build& build,
                const std::function<std::vector<double>(ZUN_network&)>& values, const std::string& written = "") {
    return {"SameDoubles_" + name, ".xzun", build, {}, ZUN_OK, written, written, ZUN_OK, "",
            [=](ZUN_network& back) {
                ZUN_network built;
                build(built);
                const std::vector<double> expected = values(built), actual = values(back);
                ASSERT_EQ(actual.size(), expected.size());
                for (size_t i = 0; i < expected.size(); ++i)
                    EXPECT_EQ(actual[i], expected[i]) << i << ": " << std::hexfloat << actual[i];
            }};
}

Row SameBounds(const std::string& name, const std::vector<double>& bounds, const std::string& written = "") {
    return SameDoubles(
        name,
        [=](ZUN_network& network) {
            AddA(network);
            ASSERT_EQ(Discrete(network).SetIntervals(bounds, false), ZUN_OK);
        },
        [](ZUN_network& network) {
            std::vector<double> read;
            Discrete(network).GetIntervals(read);
            return read;
        },
        written);
}

const double kStepAbove01 = std::nextafter(0.1, 1.0);

// A table value that "%.16g" writes as 0.3.
void TableOf17Digits(ZUN_network& network) {
    AddA(network);
    ASSERT_EQ(Discrete(network).SetDefinition({0.1 + 0.2, 0.7}), ZUN_OK);
}

// 5. Outcomes of which some have ids: those keep them, the others get ids no outcome has.
Row NamedOutcomes(const char* extension, const Strings& ids, const Strings& readBack) {
    Strings notes;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i].empty())
            notes.push_back("-30 '' : State " + std::to_string(i) + " of node 'A' written as '" + readBack[i] + "'");
    return {"NamedOutcomes" + std::to_string(ids.size()) + "_" + (extension + 1), extension,
            [=](ZUN_network& network) {
                AddA(network);
                std::vector<double> bounds(ids.size() + 1);
                for (size_t i = 0; i < bounds.size(); ++i) bounds[i] = static_cast<double>(i);
                ASSERT_EQ(Discrete(network).SetIntervals(bounds, true), ZUN_OK);
                for (size_t i = 0; i < ids.size(); ++i) {
                    if (!ids[i].empty()) {
                        ASSERT_EQ(Discrete(network).RenameOutcome(static_cast<int>(i), ids[i].c_str()), ZUN_OK);
                    }
                }
                ASSERT_EQ(StatesOf(network, "A"), ids);
            },
            notes, ZUN_OK, "", "", ZUN_OK, "", [=](ZUN_network& back) { EXPECT_EQ(StatesOf(back, "A"), readBack); }};
}

std::vector<Row> Rows() {
    std::vector<Row> rows = {
        NoNodes(".bif", ZUN_OUT_OF_RANGE,
                {"-2 The network has no nodes, and an XMLBIF file holds one variable at least"}),

        StateText("Index0", true, "0", ZUN_FILE_IO_FAILED, "Invalid state id: '0'"),
        StateText("Index1", true, "1", ZUN_FILE_IO_FAILED, "Invalid state id: '1'"),
        StateText("Index00", true, "00", ZUN_FILE_IO_FAILED, "Invalid state id: '00'"),
        StateText("Index01", true, "01", ZUN_FILE_IO_FAILED, "Invalid state id: '01'"),
        StateText("Id", true, "State1", ZUN_OK, ""),
        StateText("IndexWithoutIds", false, "01", ZUN_OK, ""),

        LongStateId("NoisyAdder", ZUN_NOISY_ADDER, ".zun"), LongStateId("Cast", ZUN_CAST, ".zun"),
        LongStateId("DeMorgan", ZUN_DEMORGAN, ".zun"), LongStateId("NoisyAdder", ZUN_NOISY_ADDER, ".dne"),
        LongStateId("Cast", ZUN_CAST, ".dne"), LongStateId("DeMorgan", ZUN_DEMORGAN, ".dne"),
        LongStateId("Cpt", ZUN_CPT, ".zun", kIdTooLong), LongStateId("Cpt", ZUN_CPT, ".dne", kIdTooLong),
        LongStateId("NoisyAdder", ZUN_NOISY_ADDER, ".net", kIdTooLong),
        LongStateId("Cast", ZUN_CAST, ".net", {"-2 ERROR: 'A' : Node type not supported by Hugin"}),

        SameBounds("BoundsOneStepApart", {0.0, 0.1, kStepAbove01, std::nextafter(kStepAbove01, 1.0), 1.0}),
        SameBounds("BoundsDblMax", {-DBL_MAX, 1.0, 1.0000000000000002, DBL_MAX}),
        // "%.16g" where it gives the same double back, though a shorter text would too.
        SameBounds("BoundsOf16Digits", {0.0, 5e-324, 0.1, 2.123456789012345}, " 4.940656458412465e-324 "),
        SameDoubles("TableValue", TableOf17Digits, [](ZUN_network& network) { return TableOf(network, "A"); }),
        // XMLBIF keeps "%.16g", which gives 0.3 back.
        {"XmlbifKeeps16Digits", ".bif", TableOf17Digits, {}, ZUN_OK, "<TABLE>0.3 0.7</TABLE>", "<TABLE>0.3 0.7</TABLE>", ZUN_OK, "",
         [](ZUN_network& back) { EXPECT_EQ(TableOf(back, "A"), (std::vector<double>{0.3, 0.7})); }},
        SameDoubles(
            "EquationBoundsOneStepApart",
            [](ZUN_network& network) {
                ASSERT_EQ(Equation(network, AddA(network, ZUN_EQUATION)).SetBounds(0.1, kStepAbove01), ZUN_OK);
            },
            [](ZUN_network& network) {
                const ZUN_equation& equation = Equation(network, network.FindNode("A"));
                return std::vector<double>{equation.GetLowerBound(), equation.GetUpperBound()};
            }),

    };
    for (const char* extension : {".xzun", ".qzun", ".zun", ".net", ".dne", ".erg", ".dsc"})
        rows.push_back(NoNodes(extension));
    for (const char* extension : {".zun", ".net", ".dne", ".dsc", ".erg", ".xzun", ".bif"}) {
        rows.push_back(NamedOutcomes(extension, {"", "x"}, {"x1", "x"}));
        rows.push_back(NamedOutcomes(extension, {"", "", "x"}, {"x1", "x2", "x"}));
    }
    return rows;
}

class WrittenRows : public testing::TestWithParam<Row> {};

TEST_P(WrittenRows, ReadBackAsTheRowSays) {
    const Row& row = GetParam();
    ZUN_network network;
    row.build(network);
    network.Logger().Flush();
    const TempFile file("old", row.extension);
    ASSERT_EQ(network.WriteFile(file.Path()), row.writeStatus);
    EXPECT_EQ(Messages(network), row.writeLog);
    if (row.writeStatus != ZUN_OK) {
        EXPECT_EQ(file.Content(), "old");
        return;
    }
    if (!row.edited.empty()) {
        std::string text = file.Content();
        const size_t at = text.rfind(row.edited);
        ASSERT_NE(at, std::string::npos) << text;
        file.Write(text.replace(at, row.edited.size(), row.edit));
    }
    ZUN_network back;
    EXPECT_EQ(back.ReadFile(file.Path()), row.readStatus) << file.Content();
    const Strings log = Messages(back);
    if (row.readMessage.empty()) {
        EXPECT_EQ(log, Strings()) << file.Content();
    } else {
        ASSERT_EQ(log.size(), 1u) << file.Content();
        EXPECT_NE(log[0].find(row.readMessage), std::string::npos) << log[0];
    }
    row.check(back);
}

INSTANTIATE_TEST_SUITE_P(EveryCase, WrittenRows, testing::ValuesIn(Rows()), RowName);

}  // namespace
