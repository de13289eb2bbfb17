// The XML framework: items across parser chunks, grammar messages, typed attributes, escaping
// checked by parsing the written text back with expat, and number texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/temp_file.h"
#include "formats/xml/xmlNumbers.h"
#include "formats/xml/xmlReader.h"
#include "formats/xml/xmlWriter.h"

namespace {

using Strings = std::vector<std::string>;
using formats_test::TempFile;

std::vector<std::string> Log(const ZUN_logger& log) {
    std::vector<std::string> out;
    for (int i = 0; i < log.GetNumberOfErrors(); ++i)
        out.push_back(std::to_string(log.GetErrorCode(i)) + " " + log.GetErrorMessage(i));
    return out;
}

// A loader of one list element "l" whose items are collected, and of the
// small grammar r(a: once, attribute id required and x; b: any; c: optional,
// lenient) used by the message tests.
class TestLoader : public XmlReader, public XmlErrorHandler {
public:
    explicit TestLoader(unsigned rootFlags = XmlBinding::kInherit)
        : list_(this, "l", XmlBinding::kInherit, nullptr, nullptr, &TestLoader::Item),
          root_(this, "r", rootFlags, &TestLoader::Start, &TestLoader::End),
          a_(this, "a", XmlBinding::kInherit, &TestLoader::Start, &TestLoader::End),
          b_(this, "b", XmlBinding::kInherit, &TestLoader::Start, &TestLoader::End),
          c_(this, "c", 0, &TestLoader::Start, &TestLoader::End) {
        a_.AddAttribute("id", true);
        a_.AddAttribute("x", false);
        root_.AddChild(&a_, XmlBinding::kRequired);
        root_.AddChild(&b_, XmlBinding::kRepeatable);
        root_.AddChild(&c_, XmlBinding::kOptional);
    }

    bool ReadList(const std::string& text, const char* source = nullptr) {
        Init(source, &log);
        return ReadString(text.c_str(), &list_, this);
    }
    bool ReadGrammar(const std::string& text, const char* source = nullptr) {
        Init(source, &log);
        return ReadString(text.c_str(), &root_, this);
    }
    XmlBinding& List() { return list_; }
    XmlBinding& Root() { return root_; }

    void Item(IXmlReader& reader) { items.push_back(reader.GetText()); }
    void Start(IXmlReader& reader) {
        events.push_back("start");
        std::string value;
        reader.GetAttribute("x", value);
        if (!value.empty()) x = value;
    }
    void End(IXmlReader& reader) { events.push_back("end " + reader.GetText()); }

    ZUN_logger log;
    Strings items, events;
    std::string x;  // the last attribute x met

private:
    XmlHandler<TestLoader> list_, root_, a_, b_, c_;
};

// Counts the reads of a text in memory.
class CountingStream : public IXmlInputStream {
public:
    explicit CountingStream(const std::string& text) : inner_(text.data(), text.data() + text.size()) {}
    int Read(char* buffer, int size) override {
        sizes.push_back(inner_.Read(buffer, size));
        return sizes.back();
    }
    std::vector<int> sizes;

private:
    XmlInputStringStream inner_;
};

TEST(XmlReaderItems, TextsOfWholeChunksEndWithAnEmptyFinalRead) {
    for (const int length : {4096, 8192, 4095, 4097}) {
        // One item of the whole length less the tags.
        const std::string item(static_cast<size_t>(length) - 7, 'k');
        const std::string document = "<l>" + item + "</l>";
        ASSERT_EQ(document.size(), static_cast<size_t>(length));
        TestLoader loader;
        loader.Init(nullptr, &loader.log);
        CountingStream input(document);
        EXPECT_TRUE(loader.Parse(input, &loader.List(), &loader));
        std::vector<int> expected(static_cast<size_t>(length / 4096), 4096);
        expected.push_back(length % 4096);
        EXPECT_EQ(input.sizes, expected) << length;
        EXPECT_EQ(loader.items, Strings{item});
    }
}

// A tag of one long attribute brings no event until it ends: each such read asks for twice the
// bytes of the last, so the parser, which scans a token again from its start on every call, is
// called a logarithmic number of times; the next event brings the reads back to 4096 bytes.
TEST(XmlReaderItems, ALongTokenIsReadInGrowingChunks) {
    const std::string value(100000, 'v'), text(100000, 'w');
    const std::string document = "<r><a id='1' x='" + value + "'/><b>" + text + "</b></r>";
    ASSERT_EQ(document.size(), 200030u);
    TestLoader loader;
    loader.Init(nullptr, &loader.log);
    CountingStream input(document);
    EXPECT_TRUE(loader.Parse(input, &loader.Root(), &loader));
    EXPECT_TRUE(loader.x == value) << loader.x.size();
    ASSERT_GE(loader.events.size(), 2u);
    EXPECT_TRUE(loader.events[loader.events.size() - 2] == "end " + text);  // b's, before r's
    // The first read brings the start of r; the next five find no event until the sixth, whose
    // 65,536 bytes end the tag at byte 100,019 and reach byte 131,072; then 4096 bytes a read.
    std::vector<int> expected = {4096, 4096, 8192, 16384, 32768, 65536};
    expected.insert(expected.end(), 16, 4096);
    expected.push_back(200030 - 131072 - 16 * 4096);
    EXPECT_EQ(input.sizes, expected);
}

// Nesting is refused beyond 10,000 open elements, in an ignored subtree too, at the start tag
// that would pass it.
TEST(XmlReaderGrammar, NestingDeeperThanTheLimitIsRefused) {
    for (const int depth : {9999, 10000}) {
        SCOPED_TRACE(depth);
        std::string document = "<r><a id='1'/>";
        for (int k = 0; k < depth; ++k) document += "<z>";
        for (int k = 0; k < depth; ++k) document += "</z>";
        document += "</r>";
        TestLoader loader(0);
        const bool read = loader.ReadGrammar(document);
        EXPECT_EQ(read, depth < 10000);
        // r and 9,999 z are open when the next z starts, at column 14 + 3 x 9,999.
        const Strings log = Log(loader.log);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), read ? "-100 Warning: Ignored unknown element 'z' at 1, 14"
                                   : "-103 Error at 1, 30011: Element 'z' nested deeper than 10000 levels");
    }
}

TEST(XmlReaderGrammar, EachViolationHasItsMessageAndPosition) {
    const struct {
        const char* document;
        unsigned rootFlags;
        const char* source;
        bool result;
        Strings log;
    } rows[] = {
        {"<q/>", 4, nullptr, false, {"-103 Error at 1, 0: Unknown root element 'q', expected 'r'"}},
        {"<r><a id='1'/><z/></r>", 4, "f.xml", false, {"-103 Error at 1, 14 while loading f.xml: Unknown element 'z' in 'r'"}},
        {"<r><a id='1'/><z/></r>", 3, nullptr, false, {"-103 Error at 1, 14: Unknown element 'z' in 'r'"}},
        {"<r><a id='1'/><z><a/></z><b/></r>", 0, nullptr, true, {"-100 Warning: Ignored unknown element 'z' at 1, 14"}},
        {"<r><a id='1' y='2'/></r>", 4, nullptr, false, {"-103 Error at 1, 3: Unknown attribute 'y' in element 'a'"}},
        {"<r><a id='1' y='2'/></r>", 2, "g", true, {"-100 Warning: Ignored unknown attribute 'y' in 'a' at 1, 3 while loading g"}},
        // A lenient child: an unknown grandchild warns once for its whole subtree.
        {"<r><a id='1'/><c k='1'><u><v/><v/></u></c></r>", 4, nullptr, true,
         {"-100 Warning: Ignored unknown attribute 'k' in 'c' at 1, 14",
          "-100 Warning: Ignored unknown element 'u' at 1, 23"}},
        {"<r><a id='1'></r>", 4, nullptr, false, {"-103 Error at 1, 15: mismatched tag"}},
        {"<r><a id='1'/>", 4, nullptr, false, {"-103 Error at 1, 14: no element found"}},
        {"<r>\n  <a id='1'/>\n  <b></b>\n</r>", 4, nullptr, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        TestLoader loader(row.rootFlags);
        EXPECT_EQ(loader.ReadGrammar(row.document, row.source), row.result);
        EXPECT_EQ(Log(loader.log), row.log);
    }
    // The end handler has run when the missing child is reported; the summary
    // warning follows only what was ignored.
    TestLoader missing;
    EXPECT_FALSE(missing.ReadGrammar("<r><b>t</b></r>"));
    EXPECT_EQ(missing.events, (Strings{"start", "start", "end t", "end "}));
    missing.ReportIgnored();
    EXPECT_EQ(missing.log.GetNumberOfErrors(), 1);
    TestLoader lenient(0);
    EXPECT_TRUE(lenient.ReadGrammar("<r><a id='1'/><zz/></r>"));
    lenient.ReportIgnored();
    ASSERT_EQ(lenient.log.GetNumberOfErrors(), 2);
    EXPECT_EQ(std::string(lenient.log.GetErrorMessage(1)).rfind(
                  "XML contains unknown elements and/or attributes. Please download most recent version of "
                  "VELOM/Narvo from:\n",
                  0),
              0u);
    // A file that is not there.
    TestLoader absent;
    absent.Init(nullptr, &absent.log);
    EXPECT_FALSE(absent.ReadFile("/nonexistent/velom.xml", &absent.List(), &absent));
    EXPECT_EQ(Log(absent.log), Strings{"-103 Error at 0, 0: Can't open file /nonexistent/velom.xml"});
}

// Reads one attribute of the root element of a document, as text ('s') or
// through one of the typed getters, and the element's text.
class RootLoader : public XmlReader, public XmlErrorHandler {
public:
    RootLoader(const char* element, const char* attribute, char kind)
        : kind(kind), name_(attribute), root_(this, element, 0, &RootLoader::Start, &RootLoader::End) {
        root_.AddAttribute(attribute, false);
    }
    void Start(IXmlReader& reader) {
        if (kind == 's') reader.GetAttribute(name_, attribute);
        if (kind == 'i') ok = reader.GetIntAttribute(name_, intValue, -9);
        if (kind == 'b') ok = reader.GetBoolAttribute(name_, boolValue, true);
        if (kind == 'd') ok = reader.GetDoubleAttribute(name_, doubleValue, -9.5);
    }
    void End(IXmlReader& reader) {
        text = reader.GetText();
        reader.GetUnescapedText(unescaped);
    }
    bool Read(const std::string& document) {
        Init(nullptr, &log);
        return ReadString(document.c_str(), &root_, this);
    }
    char kind;
    bool ok = false, boolValue = false;
    int intValue = 5;
    double doubleValue = 5;
    std::string attribute, text, unescaped;
    ZUN_logger log;

private:
    const char* name_;
    XmlHandler<RootLoader> root_;
};

TEST(XmlReaderAttributes, TypedValuesAndTheirRefusals) {
    const struct {
        char kind;
        const char* attribute;  // null: absent
        bool ok;
        double value;
        const char* message;
    } rows[] = {
        {'i', "12abc", true, 12, nullptr},
        {'i', "abc", false, 0, "Integer value expected for attribute 'v'"},
        {'i', "", true, 0, nullptr},
        {'i', nullptr, true, -9, nullptr},
        {'i', "2147483647", true, 2147483647, nullptr},
        {'i', " -2147483648", true, -2147483648.0, nullptr},
        {'i', "2147483648", false, 0,
         "Invalid value of attribute 'v': 2147483648, an integer from -2147483648 to 2147483647 expected"},
        {'i', "-2147483649px", false, 0,
         "Invalid value of attribute 'v': -2147483649px, an integer from -2147483648 to 2147483647 expected"},
        {'b', "true", true, 1, nullptr},
        {'b', "false", true, 0, nullptr},
        {'b', "TRUE", false, 0, "'true' or 'false' expected as value of boolean attribute 'v'"},
        {'b', nullptr, true, 1, nullptr},
        {'d', "1.5e3xyz", true, 1500, nullptr},
        {'d', "", true, 0, nullptr},
        {'d', "x", false, 0, "Floating point value expected for attribute 'v'"},
        {'d', nullptr, true, -9.5, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(1, row.kind) + " " + (row.attribute ? row.attribute : "(absent)"));
        RootLoader loader("e", "v", row.kind);
        const std::string document =
            row.attribute == nullptr ? "<e/>" : std::string("<e v=\"") + row.attribute + "\"/>";
        EXPECT_EQ(loader.Read(document), row.ok);
        EXPECT_EQ(loader.ok, row.ok);
        if (row.ok) {
            const double got = row.kind == 'i' ? loader.intValue : row.kind == 'b' ? loader.boolValue : loader.doubleValue;
            EXPECT_EQ(got, row.value);
        }
        EXPECT_EQ(Log(loader.log),
                  row.message ? Strings{std::string("-103 Error at 1, 0: ") + row.message} : Strings());
    }
    RootLoader nan("e", "v", 'd');
    EXPECT_TRUE(nan.Read("<e v='nan'/>"));
    EXPECT_TRUE(std::isnan(nan.doubleValue));
}

// What the escaping table predicts the parser gives back, byte by byte.
std::string Predicted(const std::string& source, bool control) {
    std::string out;
    for (const char c : source) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\t' && control) out += "\\t";
        else if (c == '\n' && control) out += "\\n";
        else if (c == '\r' && control) continue;
        else if (c == '\\' && control) out += "\\\\";
        else if (byte < 32) out += '.';
        else out += c;
    }
    return out;
}

TEST(XmlWriterEscaping, RandomTextsParseBackAsTheTablePredicts) {
    std::mt19937 generator(20261206);
    for (int round = 0; round < 600; ++round) {
        // ASCII bytes 1..127, UTF-8 sequences of every length and stray continuation bytes
        // (0x80..0xBF, never UTF-8 where they stand), which read back as the Latin-1 characters
        // U+0080..U+00BF: `read` is the source as the reader then sees it.
        std::string source, read;
        const int length = static_cast<int>(generator() % 40);
        for (int i = 0; i < length; ++i) {
            const unsigned kind = generator() % 8;
            if (kind < 5) {
                source += static_cast<char>(1 + generator() % 127);
                read += source.back();
            } else if (kind < 7) {
                const char* utf8[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xd0\x96"};
                const char* piece = utf8[generator() % 4];
                source += piece;
                read += piece;
            } else {
                const char stray = static_cast<char>(0x80 + generator() % 64);
                source += stray;
                read += '\xc2';
                read += stray;
            }
        }
        for (const bool control : {false, true}) {
            SCOPED_TRACE(std::to_string(round) + (control ? " control" : " plain"));
            std::string document;
            XmlWriterStringOutput output(&document);
            XmlWriter writer;
            writer.SetOutput(&output);
            writer.StartDocument(true);
            writer.AddAttribute("a", source.c_str());
            writer.WriteElement("t", source.c_str(), control);
            RootLoader loader("t", "a", 's');
            ASSERT_TRUE(loader.Read(document)) << document << Log(loader.log)[0];
            EXPECT_EQ(loader.attribute, Predicted(read, false));
            EXPECT_EQ(loader.text, Predicted(read, control));
            if (control) {
                std::string back;
                for (const char c : read)
                    if (c != '\r') back += static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' ? '.' : c;
                EXPECT_EQ(loader.unescaped, back);
            }
        }
    }
    RootLoader tail("t", "a", 's');
    ASSERT_TRUE(tail.Read("<t>a\\nb\\</t>"));
    EXPECT_EQ(tail.unescaped, "a\nb\\");
}

TEST(XmlWriterLayout, TagsIndentationListsAndNumbers) {
    std::string out = "kept:";
    XmlWriterStringOutput output(&out);
    XmlWriter writer;
    writer.SetOutput(&output);
    writer.StartDocument(true);
    {
        XmlElementScope root(writer, "root");
        writer.AddAttribute("q", "a\"b");
        writer.AddIntAttribute("n", -3);
        writer.WriteElement("empty", nullptr, false);
        {
            XmlElementScope inner(writer, "inner");
            const double marker = 4 * 2.2250738585072014e-308;
            const double values[] = {0.1, 1.0 / 3, marker, 1e300, -0.0};
            writer.WriteNumberListElement("numbers", values, 5, "n/a", marker);
            writer.WriteNumberListElement("none", values, 0, nullptr, 0);
            const char* const ids[] = {"x", "y<"};
            writer.WriteStringListElement("ids", ids, 2);
            writer.AddBoolAttribute("on", false);
            writer.AddDoubleAttribute("d", 0.5);
            writer.WriteElement("text", "a\tb\\", true);
        }
        writer.WriteComment("note <raw>");
    }
    EXPECT_EQ(out,
              "kept:<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<root>\n"
              "\t<empty q=\"a&quot;b\" n=\"-3\" />\n"
              "\t<inner>\n"
              "\t\t<numbers>0.1 0.3333333333333333 n/a 1e+300 -0</numbers>\n"
              "\t\t<none></none>\n"
              "\t\t<ids>x y<</ids>\n"
              "\t\t<text on=\"false\" d=\"0.5\">a\\tb\\\\</text>\n"
              "\t</inner>\n"
              "\t<!-- note <raw> -->\n"
              "</root>\n");
}

// The list-item number reader accepts exactly what strtod reads whole, with strtod's value: the
// texts beside plain decimals (which every table of the public XMLBIF files compares with strtod).
TEST(XmlNumbers, WholeItemsReadAsStrtodReadsThem) {
    const std::vector<std::string> texts = {"0.1", "+1", "-0", "0x1p3", "0X1.8P1", "inf", "-Infinity", "nan", "NAN(12)",
                                      "1e400", "-1e400", "1e-320", "4.9e-324", "2.2250738585072011e-308", "1.",
                                      ".5", "5e", "1.5x", " 1", "1 ", "", "e5", "--1", "0.0E-4", "1e+5", "00012"};
    for (const std::string& text : texts) {
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool whole = end != text.c_str() && *end == '\0';
        double got = -7.0;
        EXPECT_EQ(ParseWholeDouble(text, got), whole) << text;
        if (!whole) continue;
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << text;
        } else {
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " " << got << " " << expected;
        }
    }
}

// Over random bit patterns, probabilities, powers of two (whose rounding
// interval is uneven) and whole numbers on both sides of 2^53, the form that
// reads back gives the "%.16g" text where that reads back, else a text of at
// most 17 significant digits that does.
TEST(XmlNumbers, TheReadingBackFormReadsBackOverRandomDoubles) {
    std::mt19937_64 random(17);
    const auto readsBack = [](const char* text, double value) {
        double read = 0.0;
        return ParseWholeDouble(text, read) && read == value;
    };
    int changed = 0;
    for (int i = 0; i < 80000; ++i) {
        const std::uint64_t bits = random();
        double value = std::ldexp(static_cast<double>(bits >> 11), -53);
        if (i % 4 == 0) std::memcpy(&value, &bits, sizeof value);
        if (i % 4 == 2) value = std::ldexp(1.0, static_cast<int>(bits % 2098) - 1074);
        if (i % 4 == 3) value = static_cast<double>(static_cast<std::int64_t>(bits >> 9) - (std::int64_t{1} << 54));
        if (!std::isfinite(value)) continue;
        char written[XmlWriter::kNumberBufferSize], printed[40];
        XmlWriter::FormatDouble(value, written, XmlWriter::RealForm::kReadsBack);
        std::snprintf(printed, sizeof printed, "%.16g", value);
        ASSERT_TRUE(readsBack(written, value)) << written;
        if (readsBack(printed, value)) {
            ASSERT_STREQ(written, printed);
            continue;
        }
        ++changed;
        std::string digits;  // significant: from the first that is not 0, before any exponent
        for (const char* c = written; *c != '\0' && *c != 'e'; ++c)
            if (*c >= '0' && *c <= '9' && (*c != '0' || !digits.empty())) digits += *c;
        ASSERT_LE(digits.size(), 17u) << written;
    }
    EXPECT_GT(changed, 0);
}

}  // namespace
