// The creation and modification times of saved cases: read from the
// "created" and "modified" attributes, written back as integers only when not
// 0, and kept by a copy of the network.
#include <gtest/gtest.h>

#include <string>

#include "core/status.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Reads one document holding three cases. Each case's times are checked in the read network, in a
// copy of it, and in a network read from its written text, along with the written case tag itself.
TEST(CaseTimes, ReadWrittenOnlyWhenSetAndCopied) {
    const std::string document =
        "<?xml version=\"1.0\"?>\n<velom version=\"1.0\" id=\"Net\">\n<nodes>\n<cpt id=\"a\">\n<state id=\"y\" />\n"
        "<state id=\"n\" />\n<probabilities>0.2 0.8</probabilities>\n</cpt>\n</nodes>\n<cases>\n"
        "<case name=\"both\" created=\"1424616030\" modified=\"-7\">\n<evidence node=\"a\" state=\"n\" />\n</case>\n"
        "<case name=\"created\" created=\"5\" />\n<case name=\"none\" />\n</cases>\n</velom>\n";
    ZUN_network network;
    ASSERT_EQ(ZUN_OK, network.ReadString(document.c_str()));
    // The expected times for each case. `attributes` is the exact start of the written tag, so the
    // case "created" must end before any "modified".
    const struct { const char* name; long long created, modified; const char* attributes; } rows[] = {
        {"both", 1424616030, -7, "<case name=\"both\" created=\"1424616030\" modified=\"-7\">"},
        {"created", 5, 0, "<case name=\"created\" created=\"5\""},
        {"none", 0, 0, "<case name=\"none\""},
    };
    ZUN_network copy(network);
    std::string written;
    ASSERT_EQ(ZUN_OK, network.WriteString(written));
    ZUN_network back;
    ASSERT_EQ(ZUN_OK, back.ReadString(written.c_str()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (ZUN_network* net : {&network, &copy, &back}) {
            const ZUN_case* one = net->Cases().FindCaseByName(row.name);
            ASSERT_NE(one, nullptr);
            EXPECT_EQ(row.created, one->GetCreationTime());
            EXPECT_EQ(row.modified, one->GetModificationTime());
        }
        // The closing quote after the name stops a longer case name from matching.
        const std::size_t at = written.find(std::string("<case name=\"") + row.name + "\"");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(written.substr(at, std::char_traits<char>::length(row.attributes)), row.attributes);
        // The tag text runs up to its '>', so evidence and later cases stay out of the checks
        // below.
        const std::string tag = written.substr(at, written.find('>', at) - at);
        EXPECT_EQ(row.modified != 0, tag.find("modified") != std::string::npos);
        // The search includes "=" because the case named "created" already holds the word
        // "created" in its name attribute.
        EXPECT_EQ(row.created != 0, tag.find("created=") != std::string::npos);
    }
}

}  // namespace
