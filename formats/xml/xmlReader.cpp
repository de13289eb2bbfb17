/*
 * Drives expat over an input stream in chunks and maps its events onto a tree of XmlBinding
 * records. Parse passes over a leading byte-order mark and blank space, which expat would refuse,
 * and remembers the lines and columns they took so GetPosition can report positions in the text's
 * own terms. The static trampolines forward events to OnElementStart, OnCharacters and
 * OnElementEnd, which keep one OpenElement per open element on stack_; an element unknown under a
 * lenient parent gets a null binding, and its whole subtree is then pushed and popped without
 * checks against the bindings. Handlers call back for text, attributes (only while OnStart runs)
 * and ReportError, which sets stopped_ and halts expat, so each step checks stopped_ after calling
 * a handler.
 */
#include "formats/xml/xmlReader.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/textRoutines.h"
#include "formats/xml/xmlNumbers.h"

namespace {

// parser_ holds the expat parser as void*, so every use converts it back here.
XML_Parser AsParser(void* parser) { return static_cast<XML_Parser>(parser); }

// The ASCII space characters; bytes of 0x80 and above never are.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The white space of XML: blank, tab, carriage return and line feed.
bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Closes the file of a read however it ends.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// Runs when parser_ is reset or destroyed, so each new Parse frees the parser left by the one
// before.
void XmlReader::ParserDeleter::operator()(void* parser) const { XML_ParserFree(AsParser(parser)); }

XmlReader::XmlReader() = default;
XmlReader::~XmlReader() = default;

// The FILE is closed when Parse returns, on success or failure; an open failure is reported at
// position 0, 0 since no parser exists yet.
bool XmlReader::ReadFile(const char* fileName, XmlBinding* root, IXmlErrorHandler* handler) {
    // A folder is refused as a file that cannot be opened.
    const std::unique_ptr<std::FILE, FileCloser> file(OpenFileToRead(fileName, "rb"));
    if (!file) {
        if (handler != nullptr) handler->Error((std::string("Can't open file ") + fileName).c_str(), 0, 0);
        return false;
    }
    XmlInputFileStream input(file.get());
    return Parse(input, root, handler);
}

// text must end with a NUL; the stream covers the bytes before it.
bool XmlReader::ReadString(const char* text, XmlBinding* root, IXmlErrorHandler* handler) {
    XmlInputStringStream input(text, text + std::strlen(text));
    return Parse(input, root, handler);
}

bool XmlReader::Parse(IXmlInputStream& input, XmlBinding* root, IXmlErrorHandler* handler) {
    // A fresh parser on each call means nothing, a stop included, carries over from an earlier
    // document.
    parser_.reset(XML_ParserCreate(nullptr));
    root_ = root;
    handler_ = handler;
    stopped_ = false;
    attributes_ = nullptr;
    XML_Parser parser = AsParser(parser_.get());
    // The reader itself is the user data, which the static handlers cast back to XmlReader.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XmlReader::StartHandler, &XmlReader::EndHandler);
    XML_SetCharacterDataHandler(parser, &XmlReader::TextHandler);

    bool result = false;
    std::vector<char> storage(kChunkSize);
    int chunk = kChunkSize;
    skippedLines_ = skippedColumns_ = 0;
    bool first = true;     // the first chunk, where a byte-order mark may stand
    bool leading = true;   // still in the white space before the first markup
    bool afterCr = false;  // the last byte passed over was a carriage return
    for (;;) {
        // storage grows with chunk and never shrinks within one parse.
        if (storage.size() < static_cast<size_t>(chunk)) storage.resize(static_cast<size_t>(chunk));
        char* const buffer = storage.data();
        const int count = input.Read(buffer, chunk);
        // A read that returns fewer bytes than asked is taken as the end of input and marks this
        // call to expat as the final one.
        const bool final = count < chunk;
        // White space before the declaration is read as other tools read it,
        // though expat refuses it: it is passed over, and the positions of
        // messages count it (CR LF, CR and LF each end a line, as in expat).
        // So is a UTF-8 byte-order mark before it, which counts as the one
        // column that expat counts for it when it reads the mark itself. The
        // parser then takes UTF-8 unless the declaration names another
        // encoding, as it does after a mark it reads.
        int start = 0;
        if (first && StartsWithByteOrderMark(buffer, static_cast<size_t>(count))) {
            start = static_cast<int>(kByteOrderMarkLength);
            ++skippedColumns_;
        }
        first = false;
        for (; leading && start < count && IsXmlBlank(buffer[start]); ++start) {
            const char c = buffer[start];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                ++skippedLines_;
                skippedColumns_ = 0;
            } else {
                ++skippedColumns_;
            }
        }
        // A chunk of nothing but blanks keeps leading set, so the skipping goes on in the next
        // chunk.
        if (start < count) leading = false;
        // Cleared before each call so it tells whether this chunk alone brought an event.
        sawEvent_ = false;
        if (XML_Parse(parser, buffer + start, count - start, final ? 1 : 0) == XML_STATUS_ERROR) {
            // A stop asked by ReportError has been reported already.
            if (!stopped_ && handler_ != nullptr) {
                int line = 0, column = 0;
                GetPosition(line, column);
                // GetPosition adds the skipped white space to expat's own position of the error.
                handler_->Error(XML_ErrorString(XML_GetErrorCode(parser)), line, column);
            }
            break;
        }
        // A parse stopped by ReportError without an error status from expat still ends as failed.
        if (stopped_) break;
        if (final) {
            result = true;
            break;
        }
        // While still in leading blanks the chunk stays at kChunkSize, since passed-over bytes
        // bring no event either; otherwise a chunk with no event doubles it, as 4096, 8192, 16384
        // and so on.
        chunk = sawEvent_ || leading ? kChunkSize : std::min(2 * chunk, kLargestChunk);
    }
    // Afterwards GetPosition gives 0, 0 and GetText the empty text, since no parser or open
    // element remains.
    stack_.clear();
    attributes_ = nullptr;
    parser_.reset();
    return result;
}

// The position is taken before the stop, and the element and text handlers are removed so no
// further event reaches the bindings. XML_FALSE makes the stop final; XML_Parse then returns an
// error status, which Parse does not report again. Outside a parse only stopped_ is set, and the
// next Parse clears it.
void XmlReader::ReportError(const char* message) {
    int line = 0, column = 0;
    GetPosition(line, column);
    if (handler_ != nullptr) handler_->Error(message, line, column);
    if (parser_) {
        XML_Parser parser = AsParser(parser_.get());
        XML_SetElementHandler(parser, nullptr, nullptr);
        XML_SetCharacterDataHandler(parser, nullptr);
        XML_StopParser(parser, XML_FALSE);
    }
    stopped_ = true;
}

void XmlReader::GetPosition(int& line, int& column) {
    if (!parser_) {
        line = column = 0;
        return;
    }
    line = static_cast<int>(XML_GetCurrentLineNumber(AsParser(parser_.get())));
    column = static_cast<int>(XML_GetCurrentColumnNumber(AsParser(parser_.get())));
    // In the text's own terms, with the white space passed over before it.
    if (line == 1) column += skippedColumns_;
    line += skippedLines_;
}

// sawEvent_ feeds the chunk sizing in Parse.
void XmlReader::StartHandler(void* self, const char* name, const char** attributes) {
    XmlReader& reader = *static_cast<XmlReader*>(self);
    reader.sawEvent_ = true;
    reader.OnElementStart(name, attributes);
}

// The closing name goes unused; the top of stack_ already tells which element ends.
void XmlReader::EndHandler(void* self, const char*) {
    XmlReader& reader = *static_cast<XmlReader*>(self);
    reader.sawEvent_ = true;
    reader.OnElementEnd();
}

// Expat may split an element's text over several calls, even inside one item, so OnCharacters
// works piece by piece.
void XmlReader::TextHandler(void* self, const char* bytes, int length) {
    XmlReader& reader = *static_cast<XmlReader*>(self);
    reader.sawEvent_ = true;
    reader.OnCharacters(bytes, length);
}

// Records are held through unique_ptr, so a reference to one stays valid while the deque grows.
void XmlReader::Push(XmlBinding* binding, unsigned mode) {
    auto record = std::make_unique<OpenElement>();
    record->binding = binding;
    record->mode = mode;
    stack_.push_back(std::move(record));
}

void XmlReader::OnElementStart(const char* name, const char** attributes) {
    XmlBinding* binding = nullptr;
    unsigned mode = 0;
    // Checked before anything is pushed, so stack_ never holds more than kMaxDepth records.
    if (stack_.size() >= static_cast<size_t>(kMaxDepth)) {
        Fail(std::string("Element '") + name + "' nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    // The first element must match the root binding's name; with no root binding any name fails
    // and the expected name shows as empty.
    if (stack_.empty()) {
        if (root_ == nullptr || root_->Name() != name) {
            Fail(std::string("Unknown root element '") + name + "', expected '" + (root_ ? root_->Name() : "") +
                 "'");
            return;
        }
        binding = root_;
        // The root has no parent to inherit from, so kInherit there means kStrict.
        mode = root_->Flags() == XmlBinding::kInherit ? XmlBinding::kStrict : root_->Flags();
    } else {
        OpenElement& parent = *stack_.back();
        // Elements inside an ignored subtree are pushed without checks or warnings so that their
        // end events pop them in balance.
        if (parent.binding == nullptr) {  // inside an ignored subtree
            Push(nullptr, 0);
            return;
        }
        const std::pair<XmlBinding*, unsigned>* child = nullptr;
        for (const auto& candidate : parent.binding->Children())
            if (candidate.first->Name() == name) {
                child = &candidate;
                break;
            }
        if (child == nullptr) {
            // Under a strict parent an unknown element stops the parse; under a lenient one it is
            // warned about once and its subtree ignored.
            if ((parent.mode & XmlBinding::kStrictChildren) != 0) {
                Fail(std::string("Unknown element '") + name + "' in '" + parent.binding->Name() + "'");
                return;
            }
            if (handler_ != nullptr) {
                int line = 0, column = 0;
                GetPosition(line, column);
                handler_->WarnUnknownElement(name, parent.binding->Name().c_str(), line, column);
            }
            Push(nullptr, 0);
            return;
        }
        // Only matched names enter seen; a second occurrence fails unless its child entry carries
        // kRepeatable, and OnElementEnd later uses seen for the required-children check.
        const bool repeated = !parent.seen.insert(name).second;
        if (repeated && (child->second & XmlBinding::kRepeatable) == 0) {
            Fail(std::string("Multiple occurences of '") + name + "' not allowed in '" + parent.binding->Name() + "'");
            return;
        }
        binding = child->first;
        // kInherit takes the parent's mode, so strictness set on one element reaches its
        // descendants until one sets its own flags.
        mode = binding->Flags() == XmlBinding::kInherit ? parent.mode : binding->Flags();
    }
    // On failure nothing is pushed; the parse is already stopped and no end event will come for
    // this element.
    if (!CheckAttributes(*binding, name, attributes, mode)) return;
    // attributes_ is set only around OnStart, so attribute calls from OnText or OnEnd find nothing
    // and give their defaults.
    attributes_ = attributes;
    if (binding->Handler() != nullptr) binding->Handler()->OnStart(*this);
    attributes_ = nullptr;
    // An element whose OnStart reported an error is left unpushed.
    if (stopped_) return;
    Push(binding, mode);
}

bool XmlReader::CheckAttributes(const XmlBinding& binding, const char* element, const char** attributes,
                                unsigned mode) {
    // Expat passes attributes as a null-terminated array of name, value pairs, hence the steps of
    // two.
    const auto present = [attributes](const std::string& name) {
        for (const char** a = attributes; *a != nullptr; a += 2)
            if (name == a[0]) return true;
        return false;
    };
    // Every required attribute is checked before any unknown one, so a missing required attribute
    // is the error reported when both occur.
    for (const auto& [name, required] : binding.Attributes())
        if (required && !present(name)) {
            Fail("Required attribute '" + name + "' not found in element '" + element + "'");
            return false;
        }
    for (const char** a = attributes; *a != nullptr; a += 2) {
        bool declared = false;
        for (const auto& attribute : binding.Attributes())
            if (attribute.first == a[0]) {
                declared = true;
                break;
            }
        if (declared) continue;
        // Under a strict mode the first unknown attribute fails; otherwise each unknown one is
        // warned about and the element is still taken.
        if ((mode & XmlBinding::kStrictAttributes) != 0) {
            Fail(std::string("Unknown attribute '") + a[0] + "' in element '" + element + "'");
            return false;
        }
        if (handler_ != nullptr) {
            int line = 0, column = 0;
            GetPosition(line, column);
            handler_->WarnUnknownAttribute(element, a[0], line, column);
        }
    }
    return true;
}

void XmlReader::OnCharacters(const char* bytes, int length) {
    // Text with no element open is dropped.
    if (stack_.empty()) return;
    OpenElement& record = *stack_.back();
    // Without a text handler the whole text gathers in the record for OnEnd to read through
    // GetText; text of ignored elements gathers too but goes unread.
    if (record.binding == nullptr || record.binding->Handler() == nullptr ||
        !record.binding->Handler()->HasTextHandler()) {
        record.text.append(bytes, static_cast<size_t>(length));
        return;
    }
    IXmlHandler& handler = *record.binding->Handler();
    const char* at = bytes;
    const char* const end = bytes + length;
    // Leading space is skipped only when no item is pending, since pending text means expat split
    // an item: for "12" then "345 6", the second call completes "12345", hands it to OnText and
    // leaves "6" pending for OnElementEnd.
    if (record.text.empty())
        while (at < end && IsXmlSpace(*at)) ++at;
    while (at < end) {
        const char* stop = at;
        while (stop < end && !IsXmlSpace(*stop)) ++stop;
        record.text.append(at, static_cast<size_t>(stop - at));
        if (stop == end) return;  // the item goes on in the next piece
        // The handler reads the item through GetText, as ReadIntListItem does.
        handler.OnText(*this);
        // A handler that reported an error leaves the rest of the piece unread.
        if (stopped_) return;
        record.text.clear();
        at = stop;
        while (at < end && IsXmlSpace(*at)) ++at;
    }
}

void XmlReader::OnElementEnd() {
    if (stack_.empty()) return;
    OpenElement& record = *stack_.back();
    if (record.binding != nullptr) {
        XmlBinding& binding = *record.binding;
        IXmlHandler* handler = binding.Handler();
        if (handler != nullptr) {
            // Delivers the last item of a list, still pending because the text ended without
            // trailing space.
            if (handler->HasTextHandler() && !record.text.empty()) {
                handler->OnText(*this);
                if (stopped_) return;
            }
            handler->OnEnd(*this);
            if (stopped_) return;
        }
        // Required children are checked after OnEnd, so a handler's OnEnd runs even when one is
        // missing.
        for (const auto& [child, occurrence] : binding.Children())
            if ((occurrence & XmlBinding::kRequired) != 0 && record.seen.count(child->Name()) == 0) {
                Fail("Required element '" + child->Name() + "' not present in element '" + binding.Name() + "'");
                return;
            }
    }
    // On a stop the record stays; Parse clears stack_ before it returns.
    stack_.pop_back();
}

// empty_ is a member, so the reference returned when no element is open stays valid.
const std::string& XmlReader::GetText() const { return stack_.empty() ? empty_ : stack_.back()->text; }

// Undoes the writer's escapes: backslash t gives a tab, backslash n a newline, and a backslash
// before any other byte is dropped, so a doubled backslash gives one; a lone backslash at the end
// is kept.
void XmlReader::GetUnescapedText(std::string& out) const {
    const std::string& text = GetText();
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
}

// The first attribute of that name wins; outside OnStart attributes_ is null and nothing is found.
const char* XmlReader::FindAttribute(const char* name) const {
    if (attributes_ == nullptr) return nullptr;
    for (const char** a = attributes_; *a != nullptr; a += 2)
        if (std::strcmp(a[0], name) == 0) return a[1];
    return nullptr;
}

void XmlReader::GetAttribute(const char* name, std::string& out) const {
    const char* value = FindAttribute(name);
    // A missing attribute and an empty one both give the empty text.
    out = value == nullptr ? "" : value;
}

// Only the exact lowercase texts count, so "True" or "1" stop the parse; a missing attribute gives
// the default and true.
bool XmlReader::GetBoolAttribute(const char* name, bool& out, bool defaultValue) {
    const char* value = FindAttribute(name);
    if (value == nullptr) {
        out = defaultValue;
        return true;
    }
    if (std::strcmp(value, "true") == 0) {
        out = true;
        return true;
    }
    if (std::strcmp(value, "false") == 0) {
        out = false;
        return true;
    }
    Fail(std::string("'true' or 'false' expected as value of boolean attribute '") + name + "'");
    return false;
}

bool XmlReader::GetIntAttribute(const char* name, int& out, int defaultValue) {
    const char* value = FindAttribute(name);
    if (value == nullptr) {
        out = defaultValue;
        return true;
    }
    // A number followed by other text is taken when it is not 0; a number
    // past the int range is refused rather than wrapped into another.
    switch (ReadDecimalInt(value, out)) {
        // The empty value reads as kWhole, so it is taken as 0.
        case IntReading::kWhole: return true;
        // "12px" gives 12, while "0px" falls through to the failure below.
        case IntReading::kPrefix:
            if (out != 0) return true;
            break;
        case IntReading::kOutOfRange:
            Fail(std::string("Invalid value of attribute '") + name + "': " + OutOfIntRange(value));
            return false;
        case IntReading::kNone: break;
    }
    Fail(std::string("Integer value expected for attribute '") + name + "'");
    return false;
}

bool XmlReader::GetDoubleAttribute(const char* name, double& out, double defaultValue) {
    const char* value = FindAttribute(name);
    if (value == nullptr) {
        out = defaultValue;
        return true;
    }
    char* end = nullptr;
    out = std::strtod(value, &end);
    // The same rule as for ints, through strtod: "2.5cm" gives 2.5, "0cm" and "abc" fail, and the
    // empty value gives 0.0 since end is then at the NUL.
    if (out != 0.0 || *end == '\0') return true;
    Fail(std::string("Floating point value expected for attribute '") + name + "'");
    return false;
}

std::unique_ptr<XmlBinding> XmlReader::CreateBinding(IXmlHandler* handler, const char* name, unsigned flags) {
    // The caller owns the new binding.
    return std::make_unique<XmlBinding>(handler, name, flags);
}
