// The own XML format's reader: one document per message (exact text, position, -103), defaults,
// what stays applied after a failure, cases, and the front end's lossy rectangles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/identifiers.h"
#include "core/numbers.h"
#include "core/status.h"
#include "defs/discDef.h"
#include "defs/noisyAdder.h"
#include "formats/text/temp_file.h"
#include "formats/xml/xml_test_support.h"
#include "formats/xml/xmlWriterExtension.h"
#include "formats/xml/xzunSpeaker.h"
#include "network/cases.h"
#include "dbn/dbnImpl.h"
#include "support/sanitizer_scale.h"

namespace {

using xml_test::Messages;
using xml_test::Strings;

// A document with the given root attributes and children, one element a line.
std::string Doc(const std::string& body, const std::string& root = "version=\"1.0\" id=\"Net\"") {
    return "<?xml version=\"1.0\"?>\n<velom " + root + ">\n" + body + "</velom>\n";
}

// Node a, a two-state node marked dynamic "normal" with a two-entry prior, and its two-state child
// b, whose table has 2 x 2 = 4 entries, one column per state of a. The closing "</nodes>\n" is
// nine characters, so rows that keep size() - 9 characters leave the nodes element open for one
// more node.
const std::string kTwoNodes =
    "<nodes>\n<cpt id=\"a\" dynamic=\"normal\">\n<state id=\"y\" />\n<state id=\"n\" />\n"
    "<probabilities>0.2 0.8</probabilities>\n</cpt>\n<cpt id=\"b\">\n<state id=\"y\" />\n"
    "<state id=\"n\" />\n<parents>a</parents>\n<probabilities>0.5 0.5 0.1 0.9</probabilities>\n"
    "</cpt>\n</nodes>\n";

// "line, column" of the first occurrence of marker, as expat counts them (a
// byte-order mark at the start is one column); a '|' in the marker stands
// where the position is, after some context.
std::string Position(const std::string& document, const std::string& marker) {
    // A '|' splits the marker into context before and after the reported spot. The search uses the
    // marker without the bar and then steps forward by the bar's index, so "z|</parents>" finds
    // "z</parents>" and reports the '<' that follows z.
    const size_t bar = marker.find('|');
    const std::string plain = bar == std::string::npos ? marker : marker.substr(0, bar) + marker.substr(bar + 1);
    size_t at = document.find(plain);
    // An absent marker fails the test and gives "", which then also fails the caller's prefix
    // check.
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << marker;
        return "";
    }
    if (bar != std::string::npos) at += bar;
    const size_t lineStart = document.rfind('\n', at);
    // Lines are 1-based: one plus the number of newlines before the spot. The cast turns the
    // size_t offset into a signed iterator offset.
    const int line = 1 + static_cast<int>(std::count(document.begin(), document.begin() + static_cast<long>(at), '\n'));
    const bool marked = lineStart == std::string::npos && document.rfind("\xEF\xBB\xBF", 0) == 0;
    const int column = static_cast<int>(at - (lineStart == std::string::npos ? 0 : lineStart + 1)) - (marked ? 2 : 0);
    return std::to_string(line) + ", " + std::to_string(column);
}

// Reads the document, which must be refused with a last message beginning "-103 Error at
// <position of marker>: "; what that message says after it ("" when the log is empty).
std::string RefusalAt(const std::string& document, const std::string& marker) {
    // Each call uses a fresh network, so no log, nodes or cases carry over between rows.
    ZUN_network network;
    EXPECT_EQ(network.ReadString(document.c_str()), ZUN_FILE_IO_FAILED);
    const Strings log = Messages(network);
    if (log.empty()) {
        ADD_FAILURE() << "nothing logged";
        return "";
    }
    const std::string& last = log.back();
    const std::string prefix = "-103 Error at " + Position(document, marker) + ": ";
    // rfind(prefix, 0) == 0 is a starts-with test, because rfind from position 0 can only match
    // there.
    EXPECT_EQ(last.rfind(prefix, 0), 0u) << prefix << " | " << last;
    // The clamp keeps substr from throwing std::out_of_range when the last message is shorter than
    // the prefix. The text past the prefix's length is returned even when the prefix did not
    // match, and the caller's comparison then fails as well.
    return last.substr(std::min(last.size(), prefix.size()));
}

// A normal node a and a plate node p, one of p's parents.
const std::string kPlate =
    "<nodes>\n<cpt id=\"a\">\n<state id=\"y\" />\n<state id=\"n\" />\n<probabilities>0.2 0.8</probabilities>\n"
    "</cpt>\n<cpt id=\"p\" dynamic=\"plate\">\n<state id=\"y\" />\n<state id=\"n\" />\n<parents>a</parents>\n"
    "<probabilities>0.5 0.5 0.1 0.9</probabilities>\n</cpt>\n</nodes>\n";

// Each row is read on its own through RefusalAt. The document must be refused with
// ZUN_FILE_IO_FAILED, and the last message must begin "-103 Error at" plus the marker's position.
// Its remaining text must equal the expected message, or with whole false merely begin with it.
TEST(XzunReaderMessages, EachCheckHasItsMessageAndPosition) {
    // A node a of the kind, with the states y and n, left open.
    const auto node = [](const std::string& kind) {
        return "<nodes>\n<" + kind + " id=\"a\">\n<state id=\"y\" />\n<state id=\"n\" />\n";
    };
    // maxB closes noisymax a and opens noisymax b with its first state. The rows then add b's
    // second state, a as its parent, and strengths and parameters whose check fires at b's end
    // tag.
    const std::string kNode = node("cpt"), maxB = "</noisymax>\n<noisymax id=\"b\">\n<state id=\"y\" />\n";
    // Node a's front-end entry, left open after its name, for the rows that test colour, outline
    // and width elements.
    const std::string frontEnd =
        kTwoNodes + "<extensions>\n<narvo version=\"1.0\" name=\"\">\n<node id=\"a\">\n<name>a</name>\n";
    // With interior, outline and font already in place, the rows built on this test what follows
    // them: position and state elements.
    const std::string painted =
        frontEnd + "<interior color=\"123456\" />\n<outline color=\"000000\" />\n<font color=\"000000\" />\n";
    // An open case of the two nodes, and of the plate; an open temporal structure of three slices.
    const std::string cases = kTwoNodes + "<cases>\n<case name=\"c\">\n";
    const std::string plateCases = kPlate + "<cases>\n<case name=\"c\">\n";
    const std::string plate = kPlate + "<dynamic numslices=\"3\">\n";
    const struct {
        std::string document;
        const char* marker;  // where the message is reported
        const char* message;
        // This defaults to true, so most rows leave it out. The function-definition row sets it
        // false because its message continues past the given text.
        bool whole = true;  // false: the message begins so
    } rows[] = {
        {Doc("", "version=\"1.1\" id=\"N\""), "<velom",
         "Invalid version number '1.1', expected 1.0\nPlease download most recent version of VELOM/Narvo from:\n"
         "https://www.velom.org/download"},
        {Doc("", "version=\"1.0\""), "<velom", "Required attribute 'id' not found in element 'velom'"},
        {Doc("", "version=\"1.0\" id=\"N\" numsamples=\"abc\""), "<velom", "Integer value expected for attribute 'numsamples'"},
        {Doc("<algparams>\n<epis proplen=\"5\" numstates1=\"8\" numstates2=\"8\" numstates3=\"20\" eps1=\"0.006\" "
             "eps2=\"0.0001\" eps3=\"5e-05\" eps4=\"5e-05\" />\n</algparams>\n"),
         "<epis", "Invalid EPIS parameters"},
        {Doc("<properties>\n<property id=\"bad id\">x</property>\n</properties>\n"), "</property>",
         "Can't add network property: 'bad id'"},
        {Doc("<functions>\n<function>f(x) = x +</function>\n</functions>\n"), "</functions>",
         "Invalid function defintion: 'f(x) = x +': ", false},
        {Doc("<nodes>\n<cpt id=\"a\" diagtype=\"odd\">\n"), "<cpt", "Unknown diagnosis node type: 'odd'"},
        {Doc("<nodes>\n<cpt id=\"a\" dynamic=\"odd\">\n"), "<cpt", "Unknown dynamic node type: 'odd'"},
        {Doc("<nodes>\n<cpt id=\"a\" target=\"yes\">\n"), "<cpt",
         "'true' or 'false' expected as value of boolean attribute 'target'"},
        {Doc(kTwoNodes.substr(0, kTwoNodes.size() - 9) + "<cpt id=\"a\">\n"), "</cpt>\n|<cpt id=\"a\">\n</velom>",
         "Duplicated node identifier: 'a'"},
        {Doc("<nodes>\n<noisyadder id=\"a\" function=\"max\">\n"), "<noisyadder", "Invalid noisy adder function: 'max'"},
        {Doc(kNode + "<parents>z</parents>\n"), "z|</parents>", "Node parent not found: 'z'"},
        {Doc(kNode + "<state id=\"y\" />\n"), "<state id=\"n\" />\n|<state id=\"y\" />\n</velom>",
         "Duplicate state identifier: 'y'"},
        {Doc("<nodes>\n<cpt id=\"a\">\n<state id=\"y\" default=\"true\" />\n<state id=\"n\" default=\"true\" />\n"),
         "<state id=\"n\"", "Duplicate default state attribute at state: 'n'"},
        {Doc(kNode + "<probabilities>0.2 0.8x</probabilities>\n"), "0.8x|</probabilities>",
         "Can't read list of doubles, failed at element 2"},
        {Doc(kNode + "<probabilities>0.2 0.3 0.5</probabilities>\n</cpt>\n"), "</cpt>", "SetProbabilities failed"},
        {Doc("<nodes>\n<cpt id=\"a\">\n<state id=\"y\" />\n<state id=\"\" />\n<probabilities>1 0</probabilities>\n</cpt>\n"),
         "</cpt>", "Both empty and non-empty state ids found."},
        {Doc("<nodes>\n<cpt id=\"a\">\n<state id=\"\" />\n<state id=\"\" />\n<probabilities>1 0</probabilities>\n</cpt>\n"),
         "</cpt>", "Empty state ids can only be used with intervals"},
        {Doc("<nodes>\n<cpt id=\"a\">\n<state id=\"1y\" />\n<state id=\"n\" />\n<probabilities>1 0</probabilities>\n</cpt>\n"),
         "</cpt>", "Invalid state id: 1y"},
        {Doc(kNode + "<intervals>0 1 2</intervals>\n<pointvalues>1 2</pointvalues>\n<probabilities>1 0</probabilities>\n"
                     "</cpt>\n"),
         "</cpt>", "Intervals and point values cannot be defined for the same node"},
        {Doc(kNode + "<pointvalues>1</pointvalues>\n<probabilities>1 0</probabilities>\n</cpt>\n"), "</cpt>",
         "SetPointValues failed"},
        {Doc(node("deterministic") + "<resultingstates>y n</resultingstates>\n</deterministic>\n"), "</deterministic>",
         "Invalid number of resulting states: 2, expected 1"},
        {Doc(node("deterministic") + "<resultingstates>c</resultingstates>\n</deterministic>\n"), "</deterministic>",
         "Invalid resulting state: c"},
        {Doc("<nodes>\n<cast id=\"a\">\n<baseline>0.5x</baseline>\n"), "</baseline>", "Can't read baseline"},
        {Doc("<nodes>\n<demorgan id=\"a\">\n<priorbelief>x</priorbelief>\n"), "</priorbelief>", "Can't read prior belief"},
        {Doc("<nodes>\n<demorgan id=\"a\">\n<types>cause odd</types>\n"), "odd|</types>", "Invalid parent type 'odd' at element 2"},
        {Doc(node("noisymax") + "<strengths>1 x</strengths>\n"), "1 x|</strengths>",
         "Can't read list of integers, failed at element 2"},
        {Doc(node("noisymax") + "<parameters>1 0</parameters>\n" + maxB + "<state id=\"n\" />\n<parents>a</parents>\n"
             "<strengths>0</strengths>\n<parameters>1 0 0 1 1 0</parameters>\n</noisymax>\n"),
         "1 1 0</parameters>\n|</noisymax>", "Invalid strengths list: 1 entries, at least 2 expected"},
        {Doc(node("noisymax") + "<parameters>1 0</parameters>\n" + maxB + "<state id=\"n\" />\n<parents>a</parents>\n"
             "<strengths>0 7</strengths>\n<parameters>1 0 0 1 1 0</parameters>\n</noisymax>\n"),
         "1 1 0</parameters>\n|</noisymax>", "Invalid strength 7 for parent 0, a permutation of 0 to 1 expected"},
        {Doc(node("noisymax") + "<parameters>1</parameters>\n</noisymax>\n"), "</noisymax>",
         "Invalid weights vector size 1, expected 2"},
        {Doc(node("noisyadder") + "<dstates>0 1</dstates>\n</noisyadder>\n"), "</noisyadder>",
         "Size of distinguished state vector is invalid: 2, expected 1"},
        {Doc(node("noisyadder") + "<dstates>0</dstates>\n</noisyadder>\n"), "</noisyadder>",
         "Size of weights vector is invalid: 0, expected 1"},
        {Doc(node("noisyadder") + "<dstates>5</dstates>\n</noisyadder>\n"), "</noisyadder>", "SetDistinguishedState call fails"},
        {Doc(kTwoNodes.substr(0, kTwoNodes.size() - 9) +
             "<cpt id=\"c\">\n<state id=\"y\" />\n<state id=\"n\" />\n<parents>a a</parents>\n"),
         "a a|</parents>", "Duplicate parent: 'a'"},
        {Doc(kNode + "<probabilities>1 0</probabilities>\n<property id=\"2x\">v</property>\n"), "v|</property>",
         "Can't add node property: '2x'"},
        {Doc(kNode + "<intervals>0 2 1</intervals>\n<probabilities>1 0</probabilities>\n</cpt>\n"), "</cpt>",
         "SetIntervals failed: Interval bound 2 (1) is below bound 1 (2)"},
        {Doc(kNode + "<intervals>0 nan 2</intervals>\n<probabilities>1 0</probabilities>\n</cpt>\n"), "</cpt>",
         "SetIntervals failed: Interval bound 1 of node 'a' is NaN"},
        {Doc(node("noisyadder") + "<dstates>0</dstates>\n<weights>1</weights>\n<parameters>1</parameters>\n</noisyadder>\n"),
         "</noisyadder>", "Size of CI parameters vector is invalid: 1, expected 2"},
        {Doc(cases + "<evidence node=\"a\" state=\"1\" slice=\"2\" />\n"), "<evidence",
         "Cannot add case evidence for node: 'a'"},
        {Doc(cases + "<virtevidence node=\"a\">1</virtevidence>\n"), "</virtevidence>",
         "Can't add case virtual evidence for node: 'a'"},
        {Doc(cases + "<evidence node=\"q\" state=\"1\" />\n"), "<evidence", "Invalid node identifier: 'q'"},
        {Doc("<nodes>\n<utility id=\"u\">\n<utilities>1</utilities>\n</utility>\n</nodes>\n<extensions>\n"
             "<narvo version=\"1.0\" name=\"\">\n<node id=\"u\">\n<name>u</name>\n<interior color=\"123456\" />\n"
             "<outline color=\"000000\" />\n<font color=\"000000\" />\n<position>1 2 3 4</position>\n<state id=\"q\">\n"),
         "<state id=\"q\"", "unexpected state info : 'q'"},
        // The temporal structure: orders, temporal parents and arcs, and temporal
        // elements of another kind than the plate node's definition.
        {Doc(plate + "<cpt id=\"p\" order=\"0\">\n"), "<cpt id=\"p\" order",
         "Invalid temporal order: 0, positive value expected"},
        {Doc(plate + "<cpt id=\"p\" order=\"1\">\n<parents></parents>\n"
                     "<probabilities>0.5 0.5</probabilities>\n</cpt>\n"),
         "</probabilities>\n|</cpt>\n</velom>", "No temporal parents specified"},
        {Doc(plate + "<cpt id=\"p\" order=\"1\">\n<parents>a</parents>\n"
                     "<probabilities>0.5 0.5 0.5 0.5</probabilities>\n</cpt>\n"),
         "</probabilities>\n|</cpt>\n</velom>", "AddTemporalArc failed"},
        {Doc(plate + "<noisymax id=\"p\" order=\"1\">\n<parents>p</parents>\n"
                     "<parameters>1 0 0 1</parameters>\n</noisymax>\n"),
         "</noisymax>", "Invalid temporal defintion type"},
        {Doc(plate + "<deterministic id=\"p\" order=\"1\">\n<parents>p</parents>\n"
                     "<resultingstates>y n</resultingstates>\n</deterministic>\n"),
         "</deterministic>", "Invalid temporal defintion type"},
        {Doc(plateCases + "<virtevidence node=\"p\" slice=\"1\">1</virtevidence>\n"),
         "</virtevidence>", "Can't add case temporal virtual evidence for node: 'p'"},
        {Doc(kTwoNodes + "<dynamic numslices=\"-1\">\n</dynamic>\n"), "<dynamic", "Invalid slice count: -1, non-negative integer expected"},
        {Doc(kTwoNodes + "<dynamic numslices=\"2147483648\">\n</dynamic>\n"), "<dynamic",
         "Invalid slice count: 2147483648, at most 2147483647 expected"},
        {Doc(kTwoNodes + "<dynamic numslices=\"-4294967297\">\n</dynamic>\n"), "<dynamic",
         "Invalid slice count: -4294967297, non-negative integer expected"},
        {Doc(kTwoNodes + "<dynamic numslices=\"2\">\n<cpt id=\"a\" order=\"1\">\n"), "<cpt id=\"a\" order",
         "Node is not part of temporal plate: 'a'"},
        {Doc(kTwoNodes + "<observationcost>\n<node id=\"q\">\n"), "<node id=\"q\"", "Invalid node identifier: 'q'"},
        {Doc(kTwoNodes + "<observationcost>\n<node id=\"a\">\n<cost>1 2</cost>\n</node>\n"), "</node>", "SetCosts failed"},
        {Doc(cases + "</case>\n<case name=\"c\">\n"), "</case>\n|<case", "Duplicate case name: 'c'"},
        {Doc(cases + "<evidence node=\"a\" state=\"q\" />\n"), "<evidence", "Invalid outcome identifier: 'q'"},
        {Doc(cases + "<evidence node=\"a\" state=\"1x\" />\n"), "<evidence",
         "Invalid outcome index, expected an integer"},
        {Doc(cases + "<target node=\"zz\" />\n"), "<target", "Can't add target node: 'zz'"},
        // The front-end element.
        {Doc(kTwoNodes + "<extensions>\n</extensions>\n"), "</extensions>",
         "Required element 'narvo' not present in element 'extensions'"},
        {Doc(kTwoNodes + "<extensions>\n<narvo version=\"2\" name=\"\">\n"), "<narvo", nullptr},
        {Doc(kTwoNodes + "<extensions>\n<narvo version=\"1.0\" name=\"\">\n<node id=\"zz\">\n"), "<node id=\"zz\"",
         "Node 'zz' doesn't exist in VELOM network"},
        {Doc(frontEnd + "<interior color=\"12345\" />\n"), "<interior", "Color value 'rrggbb' expected"},
        {Doc(frontEnd + "<interior color=\"123456\" />\n<outline color=\"000000\" width=\"0\" />\n"), "<outline",
         "Invalid width attribute"},
        {Doc(painted + "<position>1 2 3</position>\n"), "</position>", "Error while reading object position"},
        {Doc(painted + "<position>1 2 3 4 5</position>\n"), "1 2 3 4 5|</position>", "Exactly 4 integers expected"},
        {Doc(painted + "<position>1 2 3 4</position>\n<state id=\"q\">\n"), "<state id=\"q\"", "Invalid state id: 'q'"},
        {Doc(kTwoNodes + "<extensions>\n<narvo version=\"1.0\" name=\"\">\n<submodel id=\"S\">\n<submodel id=\"S\">\n"),
         "<submodel id=\"S\">\n|<submodel", "Can't create submodel 'S'"},
        // White space before the declaration is passed over; positions still count it.
        {" \n\t\n  " + Doc("", "version=\"1.0\""), "<velom", "Required attribute 'id' not found in element 'velom'"},
        {"   <?xml version=\"1.0\"?><velom version=\"1.0\">\n</velom>\n", "<velom",
         "Required attribute 'id' not found in element 'velom'"},
        // So is a byte-order mark before that white space.
        {"\xEF\xBB\xBF \r\n\t\n  " + Doc("", "version=\"1.0\""), "<velom",
         "Required attribute 'id' not found in element 'velom'"},
        {"\xEF\xBB\xBF\t <?xml version=\"1.0\"?><velom version=\"1.0\">\n</velom>\n", "<velom",
         "Required attribute 'id' not found in element 'velom'"},
    };
    // Every row runs on a fresh network, and SCOPED_TRACE prints the document with any failure.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        const std::string message = RefusalAt(row.document, row.marker);
        // A null message checks only the refusal and its position. The narvo version "2" row
        // leaves the text unfixed.
        if (row.message == nullptr) continue;
        // With whole false, only as many characters as the expected text holds are compared.
        EXPECT_EQ(row.whole ? message : message.substr(0, std::strlen(row.message)), row.message);
    }
}

// Every integer attribute and list item of the format, past the int range, is refused with its
// position instead of wrapping into another int; the ends of the range themselves are read.
TEST(XzunReaderIntegers, PastTheIntRangeRefusedAndTheEndsRead) {
    // The refusal text for an integer attribute whose text is not an int: it names the attribute
    // and repeats its raw text together with the int range.
    const auto attribute = [](const std::string& name, const std::string& text) {
        return "Invalid value of attribute '" + name + "': " + text +
               ", an integer from -2147483648 to 2147483647 expected";
    };
    // The refusal text for the place-th item, counted from 1, of an integer list, with the item's
    // raw text.
    const auto item = [](int place, const std::string& text) {
        return "Can't read list of integers, failed at element " + std::to_string(place) + ": " + text +
               ", an integer from -2147483648 to 2147483647 expected";
    };
    // Same open node a of two states as in the message test, for the list rows of noisymax and
    // noisyadder.
    const auto node = [](const std::string& kind) {
        return "<nodes>\n<" + kind + " id=\"a\">\n<state id=\"y\" />\n<state id=\"n\" />\n";
    };
    // The front-end element opened after kTwoNodes, for the plate rows, which need no node entry.
    const std::string narvo = kTwoNodes + "<extensions>\n<narvo version=\"1.0\" name=\"\">\n";
    // Opens node a's front-end entry with its interior colour, for the outline width row.
    const std::string frontEnd = narvo + "<node id=\"a\">\n<name>a</name>\n<interior color=\"123456\" />\n";
    // Adds outline and font, so the position and barchart rows follow a complete set of colours.
    const std::string painted = frontEnd + "<outline color=\"000000\" />\n<font color=\"000000\" />\n";
    const std::string cases = kTwoNodes + "<cases>\n<case name=\"c\">\n";
    // Builds an EPIS parameter element with proplen and numstates3 as given and the other values
    // fixed. It is left open, since the refusal is expected at "<epis".
    const auto epis = [](const std::string& proplen, const std::string& numstates3) {
        return "<algparams>\n<epis proplen=\"" + proplen + "\" numstates1=\"8\" numstates2=\"8\" numstates3=\"" +
               numstates3 + "\" eps1=\"0.006\" eps2=\"0.0001\" eps3=\"5e-05\" eps4=\"5e-05\" />\n";
    };
    // Here the message is a std::string, because most rows build it with attribute() or item().
    const struct {
        std::string document;
        const char* marker;  // where the refusal is reported
        std::string message;
    } rows[] = {
        {Doc("", "version=\"1.0\" id=\"N\" numsamples=\"2147483648\""), "<velom", attribute("numsamples", "2147483648")},
        {Doc("", "version=\"1.0\" id=\"N\" discsamples=\"-2147483649\""), "<velom",
         attribute("discsamples", "-2147483649")},
        {Doc("", "version=\"1.0\" id=\"N\" randseed=\"99999999999\""), "<velom", attribute("randseed", "99999999999")},
        // Digits past the range followed by other text are refused too.
        {Doc("", "version=\"1.0\" id=\"N\" noisydecomplimit=\"4294967300x\""), "<velom",
         attribute("noisydecomplimit", "4294967300x")},
        {Doc(epis("2147483648", "20")), "<epis", attribute("proplen", "2147483648")},
        {Doc(epis("5", "-99999999999999999999")), "<epis", attribute("numstates3", "-99999999999999999999")},
        {Doc(kPlate + "<dynamic numslices=\"3\">\n<cpt id=\"p\" order=\"99999999999\">\n"), "<cpt id=\"p\" order",
         attribute("order", "99999999999")},
        {Doc(kTwoNodes + "<cases>\n<case name=\"c\" modified=\"2147483648\">\n"), "<case name", attribute("modified", "2147483648")},
        {Doc(kTwoNodes + "<cases>\n<case name=\"c\" created=\"-2147483649\">\n"), "<case name", attribute("created", "-2147483649")},
        {Doc(cases + "<evidence node=\"a\" state=\"y\" slice=\"2147483648\" />\n"), "<evidence",
         attribute("slice", "2147483648")},
        {Doc(cases + "<virtevidence node=\"a\" slice=\"-2147483649\">1 0</virtevidence>\n"), "<virtevidence",
         attribute("slice", "-2147483649")},
        {Doc(cases + "<evidence node=\"a\" state=\"99999999999\" />\n"), "<evidence",
         "Invalid outcome index: 99999999999, an integer from -2147483648 to 2147483647 expected"},
        {Doc(node("noisymax") + "<strengths>1 99999999999</strengths>\n"), "1 99999999999|</strengths>",
         item(2, "99999999999")},
        {Doc(node("noisyadder") + "<dstates>-2147483649</dstates>\n"), "-2147483649|</dstates>", item(1, "-2147483649")},
        {Doc(frontEnd + "<outline color=\"000000\" width=\"2147483648\" />\n"), "<outline", attribute("width", "2147483648")},
        {Doc(painted + "<position>1 2 3 -2147483649</position>\n"), "-2147483649|</position>", item(4, "-2147483649")},
        {Doc(painted + "<position>1 2 3 4</position>\n<barchart active=\"true\" width=\"99999999999\" />\n"), "<barchart",
         attribute("width", "99999999999")},
        {Doc(painted + "<position>1 2 3 4</position>\n<barchart active=\"true\" height=\"-99999999999\" />\n"), "<barchart",
         attribute("height", "-99999999999")},
        {Doc(narvo + "<plate leftwidth=\"2147483648\" rightwidth=\"1\">1 2 3 4</plate>\n"), "<plate",
         attribute("leftwidth", "2147483648")},
        {Doc(narvo + "<plate leftwidth=\"1\" rightwidth=\"-2147483649\">1 2 3 4</plate>\n"), "<plate",
         attribute("rightwidth", "-2147483649")},
        {Doc(narvo + "<plate leftwidth=\"1\" rightwidth=\"1\">4294967296 2 3 4</plate>\n"), "rightwidth=\"1\">|4294967296",
         item(1, "4294967296")},
        // Corners more than the int range apart give a size that would wrap into another.
        {Doc(painted + "<position>-2147483648 0 2147483647 0</position>\n"), "</position>",
         "Invalid rectangle width: 4294967295, at most 2147483647 expected"},
        {Doc(narvo + "<plate leftwidth=\"1\" rightwidth=\"1\">5 2147483647 5 -1</plate>\n"), "</plate>",
         "Invalid rectangle height: 2147483648, at most 2147483647 expected"},
    };
    // As in the message test, each row must be refused at its marker, but here the whole text
    // after the position must match.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        EXPECT_EQ(RefusalAt(row.document, row.marker), row.message);
    }

    // The ends of the range, where the field takes them.
    const std::string ends =
        Doc(kTwoNodes + "<cases>\n<case name=\"c\" created=\"-2147483648\" modified=\"2147483647\">\n"
                        "<evidence node=\"a\" state=\"2147483647\" />\n</case>\n</cases>\n<extensions>\n"
                        "<narvo version=\"1.0\" name=\"\">\n<node id=\"a\">\n<name>a</name>\n"
                        "<interior color=\"123456\" />\n<outline color=\"000000\" width=\"2147483647\" />\n"
                        "<font color=\"000000\" />\n<position>-2147483648 2147483647 -2147483648 2147483647</position>\n"
                        "<barchart active=\"true\" width=\"2147483647\" height=\"-2147483648\" />\n"
                        "</node>\n</narvo>\n</extensions>\n",
            "version=\"1.0\" id=\"N\" numsamples=\"2147483647\" discsamples=\"2147483647\" randseed=\"-2147483648\" "
            "noisydecomplimit=\"2147483647\"");
    // Every int field set to INT_MIN or INT_MAX in one document must read with ZUN_OK.
    ZUN_network network;
    ASSERT_EQ(network.ReadString(ends.c_str()), ZUN_OK) << Messages(network).back();
    // Compared with the defaults "1000 10000 0 100 4" checked below, the fourth value is the only
    // one the root's attributes leave at its default.
    EXPECT_EQ(xml_test::Settings(network), "2147483647 2147483647 -2147483648 100 2147483647");
    const ZUN_case& one = *network.Cases().GetCase(0);
    // The case's times keep INT_MIN and INT_MAX exactly, compared as long long.
    EXPECT_EQ(one.GetCreationTime(), -2147483648LL);
    EXPECT_EQ(one.GetModificationTime(), 2147483647LL);
    EXPECT_EQ(one.GetEvidenceCount(), 0);  // an index not below the outcome count is dropped
    const ZUN_visualAttributes& screen = network.GetNode(network.FindNode("a"))->Header().ScreenAttributes();
    // -2147483647 - 1 writes INT_MIN as an int expression. The literal 2147483648 does not fit an
    // int, so -2147483648 would take a wider type.
    EXPECT_EQ(screen.centerX, -2147483647 - 1);
    EXPECT_EQ(screen.centerY, 2147483647);
    // The position puts both x corners at INT_MIN and both y corners at INT_MAX. The width and
    // height are therefore 0, and the centre is the corner itself.
    EXPECT_EQ(screen.width, 0);
    EXPECT_EQ(screen.height, 0);
    // The outline width and both barchart sizes keep the ends they were given.
    EXPECT_EQ(screen.borderThickness, 2147483647);
    EXPECT_EQ(screen.barChartWidth, 2147483647);
    EXPECT_EQ(screen.barChartHeight, -2147483647 - 1);

    // The widest sizes are written as corners INT_MAX apart, which read back: centre (0, -2^30)
    // and size INT_MAX x INT_MAX - 1 give the corners -1073741823 -2147483647 1073741824 -1.
    ZUN_visualAttributes& widest = network.GetNode(network.FindNode("a"))->Header().ScreenAttributes();
    // These changes go through a non-const reference into the network read above, and that network
    // is then written with the front end.
    widest.centerX = 0;
    widest.centerY = -1073741824;
    widest.width = 2147483647;
    widest.height = 2147483646;
    std::string written;
    ASSERT_EQ(network.WriteString(written), ZUN_OK);
    // The corners follow left = centerX - width / 2, with integer division, and right = left +
    // width, as in the front-end test below. So 0 - 1073741823 = -1073741823 and -1073741823 +
    // 2147483647 = 1073741824. Likewise top = -1073741824 - 1073741823 = -2147483647 and bottom =
    // -2147483647 + 2147483646 = -1, all within int.
    EXPECT_NE(written.find("<position>-1073741823 -2147483647 1073741824 -1</position>"), std::string::npos);
    ZUN_network back;
    // A write followed by a read must succeed, so the corners pass the reader's size check. Their
    // differences are exactly INT_MAX and INT_MAX - 1, which the check allows.
    ASSERT_EQ(back.ReadString(written.c_str()), ZUN_OK) << Messages(back).back();
    const ZUN_visualAttributes& read = back.GetNode(back.FindNode("a"))->Header().ScreenAttributes();
    // Width and height come back as right - left and bottom - top, and both centres are the ones
    // that were set.
    EXPECT_EQ(std::vector<int>({read.centerX, read.centerY, read.width, read.height}),
              std::vector<int>({0, -1073741824, 2147483647, 2147483646}));
}

// The numbers as the engine's messages write them, blank-separated.
std::string Numbers(const std::vector<double>& values) {
    // Joins the values with single blanks, each formatted by DoubleText, the form used in the
    // engine's messages, for example "-1 1" or "-inf inf" in the rows below.
    std::string out;
    for (const double value : values) out += (out.empty() ? "" : " ") + DoubleText(value);
    return out;
}

// What node e (an equation) or b keeps, as a text.
std::string Kept(ZUN_network& network) {
    // A node e takes precedence, and when it is present b is not looked at. Otherwise the document
    // must hold a node b.
    if (network.FindNode("e") >= 0) {
        const ZUN_equation& equation = xml_test::Eq(network, network.FindNode("e"));
        double lower = 0.0, upper = 0.0, value = 0.0;
        equation.GetNominalRange(lower, upper);
        // The default shows "none" whenever GetDefaultValue does not return ZUN_OK, as in the rows
        // that set no default attribute.
        return "bounds " + Numbers({equation.GetLowerBound(), equation.GetUpperBound()}) + ", nominal " +
               Numbers({lower, upper}) + ", default " +
               (equation.GetDefaultValue(value) == ZUN_OK ? DoubleText(value) : "none");
    }
    // The cast takes b's definition as a discrete one. Every row without e declares b as a cpt, a
    // noisyadder or a noisymax.
    const auto& b = static_cast<const ZUN_discDef&>(*network.GetNode(network.FindNode("b"))->GetDefinition());
    // For a CPT only the first two outcome labels are reported, with "-" standing for a null
    // label.
    if (b.GetType() == ZUN_CPT)
        return std::string("labels of b ") + (b.GetOutcomeLabel(0) ? b.GetOutcomeLabel(0) : "-") + " " +
               (b.GetOutcomeLabel(1) ? b.GetOutcomeLabel(1) : "-");
    // Only a noisy adder adds its weights. A noisymax node reports its parameters alone.
    const auto* adder = dynamic_cast<const ZUN_noisyAdder*>(&b);
    // Items() and GetSize() give a pointer range from which the vector passed to Numbers is built.
    const double* w = adder == nullptr ? nullptr : adder->GetWeights().Items();
    const std::string weights =
        adder == nullptr ? "" : "weights " + Numbers({w, w + adder->GetWeights().GetSize()}) + ", ";
    return weights + "parameters " + Numbers(formats_test::ParametersOf(network, "b"));
}

// A value that a definition's setter refuses is passed over with a note that names the node,
// what was given and why; the read goes on, and the values the setters took stay.
TEST(XzunReaderNotes, RefusedValuesAreNotedAndTheReadGoesOn) {
    // An equation node e with the given attributes on its definition and the text e=1.
    const auto equation = [](const std::string& attributes) {
        return "<nodes>\n<equation id=\"e\">\n<definition " + attributes + ">e=1</definition>\n</equation>\n</nodes>\n";
    };
    // A node a of two states, then b of the kind with a as its parent.
    const auto child = [](const std::string& kind, const std::string& content) {
        // Node a with a uniform prior, then b of the given kind with states y and n, a as its
        // parent, and the given content before its end tag.
        return "<nodes>\n<cpt id=\"a\">\n<state id=\"y\" />\n<state id=\"n\" />\n<probabilities>0.5 0.5"
               "</probabilities>\n</cpt>\n<" + kind + " id=\"b\">\n<state id=\"y\" />\n<state id=\"n\" />\n"
               "<parents>a</parents>\n" + content + "</" + kind + ">\n</nodes>\n";
    };
    // Each row gives a body, the exact log it must leave, and the Kept text of what the node holds
    // afterwards.
    const struct {
        std::string body;
        Strings log;
        std::string kept;
        bool bySpeaker = false;  // read by the speaker alone, whose network does not relax its checks
    } rows[] = {
        {equation("lower=\"nan\" upper=\"10\""),
         {"-100 Node 'e': attributes 'lower' = 'nan' and 'upper' = '10' refused: The lower bound of node 'e' is NaN"},
         "bounds -1 1, nominal -inf inf, default none"},
        {equation("upper=\"nan\" default=\"4\""),
         {"-100 Node 'e': attribute 'upper' = 'nan' refused: The upper bound of node 'e' is NaN"},
         "bounds -1 1, nominal -inf inf, default 4"},
        {equation("lower=\"5\" upper=\"2\" lowernominal=\"0\" uppernominal=\"3\""),
         {"-100 Node 'e': attributes 'lower' = '5' and 'upper' = '2' refused: "
          "The lower bound 5 of node 'e' is above its upper bound 2"},
         "bounds -1 1, nominal 0 3, default none"},
        {equation("lower=\"0\" upper=\"10\" lowernominal=\"3\" uppernominal=\"1\""),
         {"-100 Node 'e': attributes 'lowernominal' = '3' and 'uppernominal' = '1' refused: "
          "The nominal range of node 'e' runs from 3 down to 1"},
         "bounds 0 10, nominal -inf inf, default none"},
        {child("noisyadder", "<dstates>0 0</dstates>\n<weights>2 0</weights>\n<parameters>1 0 0 1 0.5 0.5</parameters>\n"),
         {"-100 Node 'b': element 'weights' item 2 = '0' refused"}, "weights 2 1, parameters 1 0 0 1 0.5 0.5"},
        {child("noisyadder", "<dstates>0 0</dstates>\n<weights>2 3</weights>\n<parameters>1 0 0 1 -1 2</parameters>\n"),
         {"-2 Entry 4 of the table of node [b] is not a probability (-1)", "-100 Node 'b': element 'parameters' refused"},
         "weights 2 3, parameters 1 0 1 0 0.5 0.5"},  // the defaults
        {child("noisymax", "<strengths>0 1</strengths>\n<parameters>0.3 0.7 0 1 0.2 nan</parameters>\n"),
         {"-2 Entry 5 of the table of node [b] is not a probability (NaN)", "-100 Node 'b': element 'parameters' refused"},
         "parameters 0.5 0.5 0 1 0.5 0.5"},  // the defaults
        {"<nodes>\n<cpt id=\"a\">\n<state id=\"y\" label=\"L\" />\n<state id=\"n\" />\n<probabilities>0.5 0.5"
         "</probabilities>\n</cpt>\n<cpt id=\"b\">\n<state id=\"y\" label=\"L\" />\n<state id=\"n\" label=\"M\" />\n"
         "<probabilities>0.5 0.5</probabilities>\n</cpt>\n</nodes>\n",
         {"-100 Node 'b': attribute 'label' = 'L' of state 'y' refused"}, "labels of b - M", true},
    };
    // Each row reads into a fresh network and must end with ZUN_OK despite the refused values.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        ZUN_network network;
        // The speaker is built over the same network, so a read through it fills that network, and
        // the log checked afterwards is the network's.
        ZUN_xzunSpeaker speaker(network);
        const std::string document = Doc(row.body);
        // Rows flagged bySpeaker read through the speaker directly, and all others through the
        // network's ReadString.
        EXPECT_EQ(row.bySpeaker ? speaker.ReadString(document.c_str()) : network.ReadString(document.c_str()), ZUN_OK);
        // The log is compared whole. Refused weights give only the note. Refused parameters first
        // give the table's own -2 message naming the bad entry, then the -100 note.
        EXPECT_EQ(Messages(network), row.log);
        // Refused bounds leave -1 1, and a refused nominal range leaves -inf inf, while the other
        // attributes of the same element still apply. A refused parameter list leaves the
        // definition's defaults.
        EXPECT_EQ(Kept(network), row.kept);
    }
}

TEST(XzunReaderDefaults, AbsentAttributesResetSettingsAndAFailureKeepsWhatWasApplied) {
    ZUN_network network;
    // The seed 5 and zero avoidance turned off are set before reading, so that the read's reset of
    // absent attributes shows.
    network.SetRandomSeed(5);
    network.EnableZeroAvoidance(false);
    ASSERT_EQ(network.ReadString(Doc("").c_str()), ZUN_OK);
    EXPECT_STREQ(network.Header().GetId(), "Net");
    // The third value follows randseed, as in the ends test, so the seed 5 set above is back to 0.
    EXPECT_EQ(xml_test::Settings(network), "1000 10000 0 100 4");
    EXPECT_EQ(network.GetNumberOfNodes(), 0);
    // The message test refuses "1.1", but these four versions read, "abc" among them.
    for (const char* version : {"0.9", "1.0", "1.0.7", "abc"})
        EXPECT_EQ(network.ReadString(Doc("", std::string("version=\"") + version + "\" id=\"N\"").c_str()), ZUN_OK) << version;
    // Unknown attributes and elements warn, with one summary at the end.
    ASSERT_EQ(network.ReadString(Doc("<odd />\n", "version=\"1.0\" id=\"N\" colour=\"red\"").c_str()), ZUN_OK);
    const Strings warnings = Messages(network);
    // Exactly three messages: one per unknown attribute or element, then the summary.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "-100 Warning: Ignored unknown attribute 'colour' in 'velom' at 2, 0");
    EXPECT_EQ(warnings[1], "-100 Warning: Ignored unknown element 'odd' at 3, 0");
    // The summary is matched only at its start.
    EXPECT_EQ(warnings[2].rfind("-100 XML contains unknown elements and/or attributes.", 0), 0u);

    // The second node fails at its end: the first stays whole, the second
    // has its arcs and outcomes, with tables sized to them.
    const std::string broken = "<nodes>\n<cpt id=\"a\">\n<state id=\"y\" />\n<state id=\"n\" />\n"
                               "<probabilities>0.2 0.8</probabilities>\n</cpt>\n<cpt id=\"b\">\n<state id=\"p\" />\n"
                               "<state id=\"q\" />\n<state id=\"r\" />\n<parents>a</parents>\n"
                               "<probabilities>1 2</probabilities>\n</cpt>\n</nodes>\n";
    ZUN_network partial;
    // b has three states and parent a, so its table needs 3 x 2 = 6 entries. The two values "1 2"
    // fail at b's end tag.
    EXPECT_EQ(partial.ReadString(Doc(broken).c_str()), ZUN_FILE_IO_FAILED);
    // Both nodes stay in the network after the failed read.
    ASSERT_EQ(partial.GetNumberOfNodes(), 2);
    const int b = partial.FindNode("b");
    EXPECT_EQ(xml_test::OutcomeIds(partial, b), (Strings{"p", "q", "r"}));
    EXPECT_EQ(partial.GetNode(b)->GetParents().GetSize(), 1);
    // b's table is resized to 6 entries to fit its outcomes and parent, even though its own values
    // were refused.
    EXPECT_EQ(xml_test::Table(partial, b).size(), 6u);
    // a, read before the failure, keeps its probabilities.
    EXPECT_EQ(xml_test::Table(partial, partial.FindNode("a")), (std::vector<double>{0.2, 0.8}));

    // Ids that break the identifier rule get made-up ones, '@' in front included.
    ZUN_network madeUp;
    // The states and table that both nodes share.
    const std::string states = "<state id=\"y\" />\n<state id=\"n\" />\n<probabilities>0.2 0.8</probabilities>\n";
    // "@a" and "1b" break the identifier rule, yet the read succeeds.
    ASSERT_EQ(madeUp.ReadString(
                  Doc("<nodes>\n<cpt id=\"@a\">\n" + states + "</cpt>\n<cpt id=\"1b\">\n" + states + "</cpt>\n</nodes>\n")
                      .c_str()),
              ZUN_OK) << Messages(madeUp)[0];
    ASSERT_EQ(madeUp.GetNumberOfNodes(), 2);
    // Every node's id, whatever it became, must pass IsValidIdentifier. The made-up text itself is
    // not fixed.
    for (int h = madeUp.GetFirstNode(); h >= 0; h = madeUp.GetNextNode(h))
        EXPECT_TRUE(IsValidIdentifier(madeUp.GetNode(h)->GetId())) << madeUp.GetNode(h)->GetId();
}

TEST(XzunReaderCases, EvidenceStatesIndicesValuesAndTimes) {
    // Case c sets both times, d only its modification time, and e neither. d's evidence index 7
    // lies past a's two states.
    const std::string document =
        Doc(kTwoNodes + "<cases>\n<case name=\"c\" created=\"1424616030\" modified=\"-7\">\n"
                        "<evidence node=\"b\" state=\"1\" />\n</case>\n<case name=\"d\" modified=\"9\">\n"
                        "<evidence node=\"a\" state=\"7\" />\n<virtevidence node=\"b\">0.3 0.7</virtevidence>\n"
                        "<target node=\"a\" />\n</case>\n<case name=\"e\" />\n</cases>\n");
    ZUN_network network;
    ASSERT_EQ(network.ReadString(document.c_str()), ZUN_OK) << Messages(network).front();
    // Nothing is logged at all, so dropping the index-7 evidence gives no warning.
    EXPECT_EQ(Messages(network), Strings());
    ASSERT_EQ(network.Cases().GetNumberOfCases(), 3);
    int node = 0, outcome = 0;
    // State "1" is read as an outcome index, giving outcome 1 of b.
    ASSERT_EQ(network.Cases().GetCase(0)->GetEvidence(0, node, outcome), ZUN_OK);
    EXPECT_EQ(outcome, 1);
    const ZUN_case& second = *network.Cases().GetCase(1);
    EXPECT_EQ(second.GetEvidenceCount(), 1);  // index 7 of a two-state node is dropped
    std::vector<double> likelihoods;
    ASSERT_EQ(second.GetVirtualEvidence(0, node, likelihoods), ZUN_OK);
    EXPECT_EQ(likelihoods, (std::vector<double>{0.3, 0.7}));

    // The creation and modification times: read, and written back only when not 0.
    std::string written;
    // The written document is read back into a second network, and the times are compared in both.
    ASSERT_EQ(network.WriteString(written), ZUN_OK);
    ZUN_network back;
    ASSERT_EQ(back.ReadString(written.c_str()), ZUN_OK);
    const struct {
        const char* name;
        long long created, modified;
    } times[] = {{"c", 1424616030, -7}, {"d", 0, 9}, {"e", 0, 0}};
    for (const auto& row : times) {
        SCOPED_TRACE(row.name);
        // The original read and the round trip must hold the same times.
        for (ZUN_network* read : {&network, &back}) {
            const ZUN_case* one = read->Cases().FindCaseByName(row.name);
            ASSERT_NE(one, nullptr);
            EXPECT_EQ(one->GetCreationTime(), row.created);
            EXPECT_EQ(one->GetModificationTime(), row.modified);
        }
    }
    // Nonzero times are written together in the case's start tag, negative ones included.
    EXPECT_NE(written.find("created=\"1424616030\" modified=\"-7\""), std::string::npos) << written;
    // d's created time is 0, so its start tag goes straight from the name to modified.
    EXPECT_NE(written.find("<case name=\"d\" modified=\"9\""), std::string::npos) << written;
}

TEST(XzunFrontEnd, LossyRectanglesColoursAndOutlines) {
    ZUN_network network;
    const int h = network.AddNode(ZUN_CPT, "a");
    ZUN_visualAttributes& screen = network.GetNode(h)->Header().ScreenAttributes();
    // The centre is (-10, 7) with an odd width of 5 and an even height of 4, and the colour is
    // unset and the border 0, to see how each survives a round trip.
    screen.centerX = -10;
    screen.width = 5;
    screen.centerY = 7;
    screen.height = 4;
    screen.color = ZUN_UNSET_ATTRIBUTE;
    screen.borderThickness = 0;
    std::string text;
    ASSERT_EQ(network.WriteString(text), ZUN_OK);
    // left = -10 - 5 / 2 = -12 and right = -12 + 5 = -7; top = 7 - 4 / 2 = 5 and bottom = 5 + 4 =
    // 9.
    EXPECT_NE(text.find("<position>-12 5 -7 9</position>"), std::string::npos) << text;
    // The unset colour is written as interior "010000".
    EXPECT_NE(text.find("<interior color=\"010000\" />"), std::string::npos);
    ZUN_network read;
    ASSERT_EQ(read.ReadString(text.c_str()), ZUN_OK);
    const ZUN_visualAttributes& back = read.GetNode(0)->Header().ScreenAttributes();
    // With the odd width the rectangle loses the centre: the width -7 - (-12) = 5 comes back, but
    // the centre returns as -9, not -10. The even height keeps centre 7.
    EXPECT_EQ(back.centerX, -9);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.centerY, 7);
    // The unset colour reads back as 1 and the zero border thickness as 1, so neither value comes
    // back as it was.
    EXPECT_EQ(back.color, 1);
    EXPECT_EQ(back.borderThickness, 1);
    // Without the front end: no comment, no "extensions", and its content is skipped with warnings.
    std::string bare;
    // Written with kNoXmlExtension, the document carries no comment and no front-end element.
    ASSERT_EQ(network.WriteString(bare, kNoXmlExtension), ZUN_OK);
    EXPECT_EQ(bare.find("<!--"), std::string::npos);
    EXPECT_EQ(bare.find("extensions"), std::string::npos);
    ZUN_network skipped;
    // Read with kNoXmlExtension, the narvo element is unknown. The first warning names it at the
    // position of "<narvo" in the text, and the node's centre stays 0.
    ASSERT_EQ(skipped.ReadString(text.c_str(), kNoXmlExtension), ZUN_OK);
    EXPECT_EQ(Messages(skipped).front(), "-100 Warning: Ignored unknown element 'narvo' at " +
                                             Position(text, "<narvo"));
    EXPECT_EQ(skipped.GetNode(0)->Header().ScreenAttributes().centerX, 0);
}

// Every truncation of an annotated document and 400 byte flips: -103 with a
// positioned message, or a whole read; never a crash.
TEST(XzunBadInput, TruncationsAndByteFlips) {
    ZUN_network source;
    // The annotated network is written with the front end, so the damage also hits its elements.
    xml_test::BuildAnnotatedNetwork(source, 7);
    std::string text;
    ASSERT_EQ(source.WriteString(text), ZUN_OK);
    // Each damaged copy is read into a fresh network, and ExpectCleanXmlRead judges the status
    // together with the log.
    formats_test::ForEachDamage(text, 9, 400, true, [](const std::string& damaged) {
        ZUN_network network;
        xml_test::ExpectCleanXmlRead(network, network.ReadString(damaged.c_str()), ": ");
    });
}

}  // namespace

// A node of a million states reads whole, its ids checked through an index;
// a repeated id at the very end is still found.
TEST(XzunReaderScale, AMillionStatesInOneNode) {
    // Under a sanitizer the node gets a tenth of the states, 100000.
    const int states = velom_test::kUnderSanitizer ? 100000 : 1000000;
    std::string body = "<nodes>\n<cpt id=\"wide\">\n";
    // State ids s0 to s(n-1), one state element per line.
    for (int s = 0; s < states; ++s) body += "<state id=\"s" + std::to_string(s) + "\" />\n";
    std::string probabilities = "<probabilities>1";
    // A table of one 1 followed by n - 1 zeros. The node has no parents, so this is its single
    // column.
    for (int s = 1; s < states; ++s) probabilities += " 0";
    const std::string tail = probabilities + "</probabilities>\n</cpt>\n</nodes>\n";

    ZUN_network net;
    // On failure, the last error message is printed.
    ASSERT_EQ(ZUN_OK, net.ReadString(Doc(body + tail).c_str())) << net.Logger().GetLastErrorMessage();
    const int h = net.FindNode("wide");
    ASSERT_GE(h, 0);
    const ZUN_nodeDef& definition = *net.GetNode(h)->GetDefinition();
    // The count of outcomes and the ids at both ends show the states were read in order.
    ASSERT_EQ(states, definition.GetNumberOfOutcomes());
    EXPECT_STREQ("s0", definition.GetOutcomeIds()->GetString(0));
    EXPECT_STREQ(("s" + std::to_string(states - 1)).c_str(), definition.GetOutcomeIds()->GetString(states - 1));

    ZUN_network repeated;
    // The repeated "s17" comes after the last state, just before the table, yet it must still be
    // refused as a duplicate.
    EXPECT_EQ(ZUN_FILE_IO_FAILED, repeated.ReadString(Doc(body + "<state id=\"s17\" />\n" + tail).c_str()));
    // strstr is used because the message begins with its -103 code and position.
    EXPECT_NE(nullptr, std::strstr(repeated.Logger().GetLastErrorMessage(), "Duplicate state identifier: 's17'"))
        << repeated.Logger().GetLastErrorMessage();
}
