// Choosing a format speaker by id or by extension, emptying the network for a
// read while the log, the update listener and the handle provider survive,
// the loading flags seen by the speaker, and the formats not built yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/text/fileFormat.h"
#include "formats/text/stringSpeaker.h"
#include "network/speakerFactory.h"
#include "network_test_util.h"

using namespace network_test;

namespace {

// What the fake speakers saw.
struct Seen {
    std::vector<int> madeFor;  // format ids whose maker ran
    // Each entry is the call name plus its argument, in call order across every speaker built from
    // the same table, so one Seen can follow a write and a later read.
    std::vector<std::string> calls;
    // Every pointer handed to SetExtension, in order; it stays empty when the network never calls
    // it, which is how the tests tell a missing handler from a null one.
    std::vector<void*> handlers;
    // The values stay at -1 until a speaker runs, and each call overwrites them, so they describe
    // only the latest call.
    int loadingFlags = -1, nodeCount = -1, logCount = -1;
    ZUN_updateListener* listener = nullptr;
    ZUN_nodeHandleProvider* provider = nullptr;
    std::vector<int> added;  // AddNode results of the nodes the reader adds
};

// Each speaker and each maker lambda holds its own copy of this, so editing a Behaviour after
// FakeTable has run has no effect on that table.
struct Behaviour {
    bool duplicates = false, skipCycles = false;
    int status = 0;
    bool throws = false;
    std::vector<const char*> nodesToAdd;
};

// Records the network as the speaker finds it, then adds the asked nodes.
class FakeSpeaker : public ZUN_stringSpeaker {
public:
    // The speaker keeps a reference to seen, so the Seen must outlive every speaker made from the
    // table.
    FakeSpeaker(ZUN_network& net, Seen& seen, const Behaviour& behaviour)
        : ZUN_stringSpeaker(net), seen_(seen), behaviour_(behaviour) {}
    int ReadFile(const char* name) override { return Run(std::string("ReadFile ") + name, true); }
    int WriteFile(const char* name) override { return Run(std::string("WriteFile ") + name, false); }
    int ReadString(const char* text) override { return Run(std::string("ReadString ") + text, true); }
    // The text is appended, not assigned; the WriteString test turns "stale" into exactly
    // "<smile/>", which shows the network empties the string before this runs.
    int WriteString(std::string& out) override {
        out += "<smile/>";
        return Run("WriteString", false);
    }
    // The read tests map this to bit 4 of the loading flags: 1 alone, 5 with duplicates allowed.
    bool AllowsDuplicateIds() const override { return behaviour_.duplicates; }
    // The read tests map this to bit 2 of the loading flags: 3 with cycle checks skipped, 7 with
    // both.
    bool SkipsCycleCheck() const override { return behaviour_.skipCycles; }
    void SetExtension(void* handler) override { seen_.handlers.push_back(handler); }

private:
    // The network's state is recorded before any node is added, so nodeCount shows the network as
    // the speaker received it. Nodes are added next, then the throw, so a throwing reader still
    // leaves its nodes behind. The LogError result is returned, and the tests expect it to be the
    // status passed in: ZUN_OK for 0, ZUN_SYNTAX_ERROR in the failure test.
    int Run(const std::string& call, bool reading) {
        ZUN_network& net = Network();
        seen_.calls.push_back(call);
        seen_.loadingFlags = net.GetLoadingFlags();
        seen_.nodeCount = net.GetNumberOfNodes();
        seen_.logCount = net.Logger().GetNumberOfErrors();
        seen_.listener = net.GetUpdateListener();
        seen_.provider = net.GetNodeHandleProvider();
        // Only ReadFile and ReadString add nodes, so a write never changes the network.
        if (reading)
            for (const char* id : behaviour_.nodesToAdd) seen_.added.push_back(net.AddNode(ZUN_CPT, id));
        if (behaviour_.throws) throw std::runtime_error("reader failed");
        return net.Logger().LogError(behaviour_.status, "ERROR: bad token", nullptr);
    }
    Seen& seen_;
    Behaviour behaviour_;
};

// A table whose every format id, and the string speaker, makes a fake.
ZUN_speakerFactory FakeTable(Seen& seen, const Behaviour& behaviour) {
    // Every id from 1 to ZUN_FORMAT_LAST gets a maker; seen is captured by reference, and
    // behaviour and id by value.
    ZUN_speakerFactory table;
    for (int id = 1; id <= ZUN_FORMAT_LAST; ++id) {
        table.SetSpeaker(id, [&seen, behaviour, id](ZUN_network& net) -> std::unique_ptr<ZUN_fileFormat> {
            // The id is pushed before the speaker is built, so madeFor names the format chosen.
            // The string-speaker maker pushes nothing, so string reads and writes leave madeFor
            // unchanged.
            seen.madeFor.push_back(id);
            return std::make_unique<FakeSpeaker>(net, seen, behaviour);
        });
    }
    table.SetStringSpeaker([&seen, behaviour](ZUN_network& net) -> std::unique_ptr<ZUN_stringSpeaker> {
        return std::make_unique<FakeSpeaker>(net, seen, behaviour);
    });
    return table;
}

// Hands out 7, 8, ... so the test can tell the provider was used.
struct HandleFromSeven : ZUN_nodeHandleProvider {
    // The handle is 7 plus the current node count: the first node of an emptied network gets 7,
    // the next one 8.
    int GetHandle(ZUN_network& net, int, const char*) override { return 7 + net.GetNumberOfNodes(); }
};

std::string LastMessage(const ZUN_network& net) { return net.Logger().GetLastErrorMessage(); }

}  // namespace

// The format comes from the text after the last dot of the whole path, compared without regard to
// case. "dir.zun/a" yields -2 because that dot lies before the slash, and -2 is also the answer
// for no extension, an unknown one or null.
TEST(FileChoice, ExtensionAfterLastDotIgnoringCaseAndExplicitIds) {
    const std::vector<std::pair<const char*, int>> names = {
        {"a.erg", 1}, {"a.DNE", 2}, {"a.Dsc", 3}, {"a.zun", 4}, {"dir.v2/a.NET", 5}, {"a.bif", 6}, {"a.dxp", 7},
        {"a.XZUN", 8}, {"a.qzun", 8}, {"a.net.zun", 4}, {"a.txt", -2}, {"noext", -2}, {"a.", -2}, {"a.zunx", -2},
        {"a.zun.bak", -2}, {"dir.zun/a", -2}, {nullptr, -2}};
    for (const auto& [name, id] : names) EXPECT_EQ(FormatIdFromFileName(name), id) << (name ? name : "<null>");

    Seen seen;
    const ZUN_speakerFactory table = FakeTable(seen, {});
    ZUN_network net;
    int id = 0;
    // An id of 0 asks for a choice by extension, and the chosen id is written back: "Qzun" gives
    // 8.
    EXPECT_NE(table.CreateSpeaker(net, "model.Qzun", id), nullptr);
    EXPECT_EQ(id, 8);
    id = 4;  // an explicit id wins over the extension
    EXPECT_NE(table.CreateSpeaker(net, "model.net", id), nullptr);
    EXPECT_EQ(seen.madeFor, (std::vector<int>{8, 4}));
    for (int bad : {0, 9, -1}) {
        SCOPED_TRACE(bad);
        net.Logger().Flush();
        id = bad;
        EXPECT_EQ(table.CreateSpeaker(net, "model.txt", id), nullptr);
        EXPECT_EQ(id, bad == 0 ? -2 : bad);
        ASSERT_EQ(net.Logger().GetNumberOfErrors(), 1);
        EXPECT_EQ(net.Logger().GetLastErrorCode(), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(LastMessage(net), "Unknown File Format");
    }
    EXPECT_EQ(seen.madeFor.size(), 2u);
    // SetSpeaker refuses an id beyond ZUN_FORMAT_LAST and a null maker.
    EXPECT_FALSE(ZUN_speakerFactory().SetSpeaker(9, [](ZUN_network&) { return nullptr; }));
    EXPECT_FALSE(ZUN_speakerFactory().SetSpeaker(1, nullptr));
}

TEST(FileChoice, ReadEmptiesTheNetworkButKeepsLogListenerAndProvider) {
    RecordingListener listener;
    HandleFromSeven provider;
    // (AllowsDuplicateIds, SkipsCycleCheck) -> loading flags during the read.
    for (const auto& [duplicates, skip, flags] :
         std::vector<std::tuple<bool, bool, int>>{{false, false, 1}, {true, false, 5}, {false, true, 3}, {true, true, 7}}) {
        SCOPED_TRACE(flags);
        Seen seen;
        Behaviour behaviour;
        behaviour.duplicates = duplicates;
        behaviour.skipCycles = skip;
        behaviour.nodesToAdd = {"X", "X"};
        ZUN_network net;
        AddCpt(net, "Old");
        // A submodel, a case, the sample count, the algorithm and the options get values that
        // differ from their defaults, so the reset done by the read can be seen. The EPIS proplen
        // is meant to survive the read.
        ASSERT_GE(net.CreateSubmodel(kRoot, "Sub"), 0);
        ASSERT_NE(net.AddCase("case"), nullptr);
        net.SetNumberOfSamples(500);
        net.SetDefaultBNAlgorithm(3);
        ZUN_episParams epis = net.GetEpisParams();
        epis.proplen = 9;
        ASSERT_EQ(net.SetEpisParams(epis), ZUN_OK);
        net.SetOptions(8);
        net.SetUpdateListener(&listener);
        net.SetNodeHandleProvider(&provider);
        // This entry predates the read, so the speaker seeing one error shows the log was carried
        // over without a flush.
        net.Logger().LogError(-4, "before the read", nullptr);
        const ZUN_logger* log = &net.Logger();

        ASSERT_EQ(net.ReadFile("model.DNE", 0, nullptr, FakeTable(seen, behaviour)), ZUN_OK);
        EXPECT_EQ(seen.calls, (std::vector<std::string>{"ReadFile model.DNE"}));
        // The speaker found an empty network with the old log, listener and provider.
        ExpectCodes({{"flags seen", seen.loadingFlags, flags}, {"nodes seen", seen.nodeCount, 0},
                     {"log seen", seen.logCount, 1}, {"flags after", net.GetLoadingFlags(), 0},
                     {"old node", net.FindNode("Old"), ZUN_OUT_OF_RANGE}, {"read node", net.FindNode("X"), 7},
                     {"cases", net.GetNumberOfCases(), 0}, {"samples", net.GetNumberOfSamples(), 10000},
                     {"algorithm", net.GetDefaultBNAlgorithm(), 0}, {"options", net.GetOptions(), 3},
                     {"EPIS kept", net.GetEpisParams().proplen, 9}});
        EXPECT_TRUE(seen.listener == &listener && seen.provider == &provider);
        EXPECT_TRUE(seen.handlers.empty());  // no handler given: SetExtension not called
        // The provider chose the handle; the second "X" passes only with duplicates allowed.
        EXPECT_EQ(seen.added, (std::vector<int>{7, duplicates ? 8 : -2}));
        EXPECT_EQ(&net.Logger(), log);
        EXPECT_STREQ(net.Logger().GetErrorMessage(0), "before the read");
        EXPECT_LT(net.FindSubmodel("Sub"), 0);
        EXPECT_TRUE(net.GetUpdateListener() == &listener && net.GetNodeHandleProvider() == &provider);
    }
}

TEST(FileChoice, FailedReadsWritesAndHandlers) {
    Seen seen;
    Behaviour behaviour;
    behaviour.status = ZUN_SYNTAX_ERROR;
    behaviour.nodesToAdd = {"Read"};
    const ZUN_speakerFactory table = FakeTable(seen, behaviour);
    ZUN_network net;
    AddCpt(net, "Kept");
    // Unknown formats change nothing and make no speaker.
    for (const char* name : {"model.txt", "model", static_cast<const char*>(nullptr)}) {
        // Each unknown name fails before any maker runs, so "Kept" is still at handle 0
        // afterwards.
        EXPECT_EQ(net.ReadFile(name, 0, nullptr, table), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(net.WriteFile(name, 0, nullptr, table), ZUN_OUT_OF_RANGE);
        EXPECT_EQ(LastMessage(net), "Unknown File Format");
    }
    EXPECT_TRUE(seen.madeFor.empty());
    EXPECT_EQ(net.FindNode("Kept"), 0);

    // Writing leaves the network and its loading flags alone; a nonzero handler reaches the speaker.
    int handler = 0;
    // Flags of 6 are set before the write to show that writing neither replaces nor clears them.
    net.SetLoadingFlags(6);
    EXPECT_EQ(net.WriteFile("out.bif", 0, &handler, table), ZUN_SYNTAX_ERROR);
    ExpectCodes({{"flags seen", seen.loadingFlags, 6}, {"nodes seen", seen.nodeCount, 1},
                 {"flags after", net.GetLoadingFlags(), 6}, {"kept", net.FindNode("Kept"), 0}});
    EXPECT_EQ(seen.handlers, (std::vector<void*>{&handler}));
    net.SetLoadingFlags(0);

    // A failed read keeps what was read before the error, and the speaker's message.
    EXPECT_EQ(net.ReadFile("in.zun", 5, &handler, table), ZUN_SYNTAX_ERROR);
    EXPECT_EQ(seen.calls.back(), "ReadFile in.zun");
    ExpectCodes({{"format", seen.madeFor.back(), 5}, {"flags after", net.GetLoadingFlags(), 0},
                 {"old gone", net.FindNode("Kept"), ZUN_OUT_OF_RANGE}, {"read kept", net.FindNode("Read"), 0}});
    EXPECT_EQ(LastMessage(net), "ERROR: bad token");

    // A reader that throws still leaves the loading flags cleared.
    behaviour.throws = true;
    // A fresh table is built here because the earlier one holds its own copy of behaviour, taken
    // before throws was set.
    EXPECT_THROW(net.ReadFile("in.zun", 0, nullptr, FakeTable(seen, behaviour)), std::runtime_error);
    EXPECT_EQ(net.GetLoadingFlags(), 0);
}

TEST(FileChoice, StringsGoThroughTheXmlSpeakerWithTheHandlerUnchanged) {
    Seen seen;
    Behaviour behaviour;
    behaviour.duplicates = behaviour.skipCycles = true;
    const ZUN_speakerFactory table = FakeTable(seen, behaviour);
    ZUN_network net;
    AddCpt(net, "Old");
    // This non-null pointer with all bits set is distinct from nullptr, so the handler list shows
    // the value is passed on exactly as given.
    void* const none = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
    std::string out = "stale";
    EXPECT_EQ(net.WriteString(out, none, table), ZUN_OK);
    EXPECT_EQ(out, "<smile/>");
    EXPECT_EQ(seen.nodeCount, 1);
    EXPECT_EQ(net.ReadString("<smile/>", nullptr, table), ZUN_OK);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"WriteString", "ReadString <smile/>"}));
    // ReadString was given nullptr, and SetExtension still received it.
    EXPECT_EQ(seen.handlers, (std::vector<void*>{none, nullptr}));  // null is handed over as well
    ExpectCodes({{"flags seen", seen.loadingFlags, 7}, {"nodes seen", seen.nodeCount, 0},
                 {"flags after", net.GetLoadingFlags(), 0}, {"nodes after", net.GetNumberOfNodes(), 0}});
}

// Without a factory argument, the network uses its built-in table. The file ids still resolve, but
// each read or write of a format is refused with ZUN_WRONG_NODE_TYPE and a "not available yet"
// message, and the loading flags end up at 0.
TEST(FileChoice, FormatsNotBuiltYetRefuseWithAMessage) {
    ZUN_network net;
    AddCpt(net, "A");
    int id = 0;
    EXPECT_EQ(net.CreateSpeaker("a.txt", id), nullptr);
    EXPECT_EQ(id, -2);
    EXPECT_EQ(net.WriteFile("a.dne"), ZUN_WRONG_NODE_TYPE);
    EXPECT_NE(LastMessage(net).find("Writing Netica files is not available yet"), std::string::npos) << LastMessage(net);
    EXPECT_EQ(net.FindNode("A"), 0);
    std::string out;
    EXPECT_EQ(net.WriteString(out), ZUN_WRONG_NODE_TYPE);
    for (const char* name : {"a.erg", "a.dne", "a.dsc", "a.zun", "a.bif", "a.dxp", "a.xzun"}) {
        SCOPED_TRACE(name);
        net.Logger().Flush();
        EXPECT_EQ(net.ReadFile(name), ZUN_WRONG_NODE_TYPE);
        EXPECT_NE(LastMessage(net).find("not available yet"), std::string::npos) << LastMessage(net);
        EXPECT_EQ(net.GetLoadingFlags(), 0);
    }
    EXPECT_EQ(net.ReadString("<smile/>"), ZUN_WRONG_NODE_TYPE);
}
