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

#include "core/logger.h"
#include "formats/text/fileFormat.h"
#include "formats/text/stringSpeaker.h"
#include "network/network.h"
#include "network/nodeDef.h"
#include "network/speakerFactory.h"

namespace {

// What the fake speakers saw.
struct Seen {
    std::vector<int> madeFor;  // format ids whose maker ran
    std::vector<std::string> calls;
    std::vector<void*> handlers;
    int loadingFlags = -1;
    int nodeCount = -1;
    int logCount = -1;
    ZUN_updateListener* listener = nullptr;
    ZUN_nodeHandleProvider* provider = nullptr;
    std::vector<int> added;  // AddNode results of the nodes the reader adds
};

struct Behaviour {
    bool duplicates = false;
    bool skipCycles = false;
    int status = 0;
    bool throws = false;
    std::vector<const char*> nodesToAdd;
};

// Records the network as the speaker finds it, then adds the asked nodes.
class FakeSpeaker : public ZUN_stringSpeaker {
public:
    FakeSpeaker(ZUN_network& net, Seen& seen, const Behaviour& behaviour)
        : ZUN_stringSpeaker(net), seen_(seen), behaviour_(behaviour) {}

    int ReadFile(const char* name) override { return Run(std::string("ReadFile ") + name, true); }
    int WriteFile(const char* name) override { return Run(std::string("WriteFile ") + name, false); }
    int ReadString(const char* text) override { return Run(std::string("ReadString ") + text, true); }
    int WriteString(std::string& out) override {
        out += "<smile/>";
        return Run("WriteString", false);
    }
    bool AllowsDuplicateIds() const override { return behaviour_.duplicates; }
    bool SkipsCycleCheck() const override { return behaviour_.skipCycles; }
    void SetExtension(void* handler) override { seen_.handlers.push_back(handler); }

private:
    int Run(const std::string& call, bool reading) {
        ZUN_network& net = Network();
        seen_.calls.push_back(call);
        seen_.loadingFlags = net.GetLoadingFlags();
        seen_.nodeCount = net.GetNumberOfNodes();
        seen_.logCount = net.Logger().GetNumberOfErrors();
        seen_.listener = net.GetUpdateListener();
        seen_.provider = net.GetNodeHandleProvider();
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
    ZUN_speakerFactory table;
    for (int id = 1; id <= ZUN_FORMAT_LAST; ++id) {
        table.SetSpeaker(id, [&seen, behaviour, id](ZUN_network& net) -> std::unique_ptr<ZUN_fileFormat> {
            seen.madeFor.push_back(id);
            return std::make_unique<FakeSpeaker>(net, seen, behaviour);
        });
    }
    table.SetStringSpeaker([&seen, behaviour](ZUN_network& net) -> std::unique_ptr<ZUN_stringSpeaker> {
        return std::make_unique<FakeSpeaker>(net, seen, behaviour);
    });
    return table;
}

struct Listener : ZUN_updateListener {
    void OnUpdate(ZUN_network&, int) override {}
};

// Hands out 7, 8, ... so the test can tell the provider was used.
struct HandleFromSeven : ZUN_nodeHandleProvider {
    int GetHandle(ZUN_network& net, int, const char*) override { return 7 + net.GetNumberOfNodes(); }
};

std::string LastMessage(const ZUN_network& net) { return net.Logger().GetLastErrorMessage(); }

}  // namespace

TEST(FileChoice, ExtensionAfterLastDotIgnoringCaseAndExplicitIds) {
    const std::vector<std::pair<const char*, int>> names = {
        {"a.erg", 1},  {"a.DNE", 2},         {"a.Dsc", 3}, {"a.zun", 4},    {"dir.v2/a.NET", 5},  {"a.bif", 6},
        {"a.dxp", 7},  {"a.XZUN", 8},        {"a.qzun", 8}, {"a.net.zun", 4}, {"a.txt", -2},       {"noext", -2},
        {"a.", -2},    {"a.zunx", -2},       {"a.zun.bak", -2}, {"dir.zun/a", -2}};
    for (const auto& [name, id] : names) EXPECT_EQ(id, FormatIdFromFileName(name)) << name;
    EXPECT_EQ(-2, FormatIdFromFileName(nullptr));

    Seen seen;
    const ZUN_speakerFactory table = FakeTable(seen, {});
    ZUN_network net;
    int id = 0;
    EXPECT_NE(nullptr, table.CreateSpeaker(net, "model.Qzun", id));
    EXPECT_EQ(8, id);
    id = 4;  // an explicit id wins over the extension
    EXPECT_NE(nullptr, table.CreateSpeaker(net, "model.net", id));
    EXPECT_EQ((std::vector<int>{8, 4}), seen.madeFor);
    for (int bad : {0, 9, -1}) {
        net.Logger().Flush();
        id = bad;
        EXPECT_EQ(nullptr, table.CreateSpeaker(net, "model.txt", id)) << bad;
        EXPECT_EQ(bad == 0 ? -2 : bad, id);
        ASSERT_EQ(1, net.Logger().GetNumberOfErrors());
        EXPECT_EQ(-2, net.Logger().GetLastErrorCode());
        EXPECT_EQ("Unknown File Format", LastMessage(net));
    }
    EXPECT_EQ(2u, seen.madeFor.size());
    EXPECT_FALSE(ZUN_speakerFactory().SetSpeaker(9, [](ZUN_network&) { return nullptr; }));
    EXPECT_FALSE(ZUN_speakerFactory().SetSpeaker(1, nullptr));
}

TEST(FileChoice, ReadEmptiesTheNetworkButKeepsLogListenerAndProvider) {
    Listener listener;
    HandleFromSeven provider;
    // (AllowsDuplicateIds, SkipsCycleCheck) -> loading flags during the read.
    for (const auto& [duplicates, skip, flags] :
         std::vector<std::tuple<bool, bool, int>>{{false, false, 1}, {true, false, 5}, {false, true, 3}, {true, true, 7}}) {
        Seen seen;
        Behaviour behaviour;
        behaviour.duplicates = duplicates;
        behaviour.skipCycles = skip;
        behaviour.nodesToAdd = {"X", "X"};
        ZUN_network net;
        ASSERT_EQ(0, net.AddNode(ZUN_CPT, "Old"));
        ASSERT_GE(net.CreateSubmodel(0x8000, "Sub"), 0);
        ASSERT_NE(nullptr, net.AddCase("case"));
        net.SetNumberOfSamples(500);
        net.SetDefaultBNAlgorithm(3);
        ZUN_episParams epis = net.GetEpisParams();
        epis.proplen = 9;
        ASSERT_EQ(0, net.SetEpisParams(epis));
        net.SetOptions(8);
        net.SetUpdateListener(&listener);
        net.SetNodeHandleProvider(&provider);
        net.Logger().LogError(-4, "before the read", nullptr);
        const ZUN_logger* log = &net.Logger();

        ASSERT_EQ(0, net.ReadFile("model.DNE", 0, nullptr, FakeTable(seen, behaviour)));
        EXPECT_EQ((std::vector<std::string>{"ReadFile model.DNE"}), seen.calls);
        EXPECT_EQ(flags, seen.loadingFlags);
        EXPECT_EQ(0, seen.nodeCount);
        EXPECT_EQ(1, seen.logCount);
        EXPECT_EQ(&listener, seen.listener);
        EXPECT_EQ(&provider, seen.provider);
        EXPECT_TRUE(seen.handlers.empty());  // no handler given: SetExtension not called
        // The provider chose the handle; the second "X" passes only with duplicates allowed.
        EXPECT_EQ((std::vector<int>{7, duplicates ? 8 : -2}), seen.added);

        EXPECT_EQ(0, net.GetLoadingFlags());
        EXPECT_EQ(log, &net.Logger());
        EXPECT_STREQ("before the read", net.Logger().GetErrorMessage(0));
        EXPECT_EQ(-2, net.FindNode("Old"));
        EXPECT_EQ(7, net.FindNode("X"));
        EXPECT_LT(net.FindSubmodel("Sub"), 0);
        EXPECT_EQ(0, net.GetNumberOfCases());
        EXPECT_EQ(10000, net.GetNumberOfSamples());
        EXPECT_EQ(0, net.GetDefaultBNAlgorithm());
        EXPECT_EQ(3, net.GetOptions());
        EXPECT_EQ(9, net.GetEpisParams().proplen);
        EXPECT_EQ(&listener, net.GetUpdateListener());
        EXPECT_EQ(&provider, net.GetNodeHandleProvider());
    }
}

TEST(FileChoice, FailedReadsWritesAndHandlers) {
    Seen seen;
    Behaviour behaviour;
    behaviour.status = -127;
    behaviour.nodesToAdd = {"Read"};
    const ZUN_speakerFactory table = FakeTable(seen, behaviour);
    ZUN_network net;
    ASSERT_EQ(0, net.AddNode(ZUN_CPT, "Kept"));

    // Unknown formats change nothing and make no speaker.
    for (const char* name : {"model.txt", "model", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(-2, net.ReadFile(name, 0, nullptr, table));
        EXPECT_EQ(-2, net.WriteFile(name, 0, nullptr, table));
        EXPECT_EQ("Unknown File Format", LastMessage(net));
    }
    EXPECT_TRUE(seen.madeFor.empty());
    EXPECT_EQ(0, net.FindNode("Kept"));

    // Writing leaves the network and its loading flags alone; a nonzero handler reaches the speaker.
    int handler = 0;
    net.SetLoadingFlags(6);
    EXPECT_EQ(-127, net.WriteFile("out.bif", 0, &handler, table));
    EXPECT_EQ(6, seen.loadingFlags);
    EXPECT_EQ(1, seen.nodeCount);
    EXPECT_EQ(6, net.GetLoadingFlags());
    EXPECT_EQ(0, net.FindNode("Kept"));
    EXPECT_EQ((std::vector<void*>{&handler}), seen.handlers);
    net.SetLoadingFlags(0);

    // A failed read keeps what was read before the error, and the speaker's message.
    EXPECT_EQ(-127, net.ReadFile("in.zun", 5, &handler, table));
    EXPECT_EQ("ReadFile in.zun", seen.calls.back());
    EXPECT_EQ(5, seen.madeFor.back());
    EXPECT_EQ(0, net.GetLoadingFlags());
    EXPECT_EQ(-2, net.FindNode("Kept"));
    EXPECT_EQ(0, net.FindNode("Read"));
    EXPECT_EQ("ERROR: bad token", LastMessage(net));

    // A reader that throws still leaves the loading flags cleared.
    behaviour.throws = true;
    EXPECT_THROW(net.ReadFile("in.zun", 0, nullptr, FakeTable(seen, behaviour)), std::runtime_error);
    EXPECT_EQ(0, net.GetLoadingFlags());
}

TEST(FileChoice, StringsGoThroughTheXmlSpeakerWithTheHandlerUnchanged) {
    Seen seen;
    Behaviour behaviour;
    behaviour.duplicates = behaviour.skipCycles = true;
    const ZUN_speakerFactory table = FakeTable(seen, behaviour);
    ZUN_network net;
    ASSERT_EQ(0, net.AddNode(ZUN_CPT, "Old"));
    void* const none = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));

    std::string out = "stale";
    EXPECT_EQ(0, net.WriteString(out, none, table));
    EXPECT_EQ("<smile/>", out);
    EXPECT_EQ(1, seen.nodeCount);
    EXPECT_EQ(0, net.ReadString("<smile/>", nullptr, table));
    EXPECT_EQ((std::vector<std::string>{"WriteString", "ReadString <smile/>"}), seen.calls);
    EXPECT_EQ((std::vector<void*>{none, nullptr}), seen.handlers);  // null is handed over as well
    EXPECT_EQ(7, seen.loadingFlags);
    EXPECT_EQ(0, seen.nodeCount);
    EXPECT_EQ(0, net.GetLoadingFlags());
    EXPECT_EQ(0, net.GetNumberOfNodes());
}

TEST(FileChoice, FormatsNotBuiltYetRefuseWithAMessage) {
    ZUN_network net;
    ASSERT_EQ(0, net.AddNode(ZUN_CPT, "A"));
    int id = 0;
    EXPECT_EQ(nullptr, net.CreateSpeaker("a.txt", id));
    EXPECT_EQ(-2, id);
    EXPECT_EQ(-51, net.WriteFile("a.dne"));
    EXPECT_NE(LastMessage(net).find("Writing Netica files is not available yet"), std::string::npos) << LastMessage(net);
    EXPECT_EQ(0, net.FindNode("A"));
    std::string out;
    EXPECT_EQ(-51, net.WriteString(out));
    for (const char* name : {"a.erg", "a.dne", "a.dsc", "a.zun", "a.bif", "a.dxp", "a.xzun"}) {
        net.Logger().Flush();
        EXPECT_EQ(-51, net.ReadFile(name)) << name;
        EXPECT_NE(LastMessage(net).find("not available yet"), std::string::npos) << LastMessage(net);
        EXPECT_EQ(0, net.GetLoadingFlags());
    }
    EXPECT_EQ(-51, net.ReadString("<smile/>"));
}
