/*
 * Reads a network from the Ergo text layout and writes one back in the same layout. ReadFile opens
 * the lexer and records the file's length in fileBytes_. ReadNetwork then creates every node as
 * noisy-MAX, reads the outcome counts and the parent positions that become arcs, and passes each
 * "/ * name * /" header to ReadSection, which hands its contents to the probability, name, label
 * or centre reader. handles_ maps file positions to the handles the read made and is shared by all
 * of those readers, which take one entry per node in file order. Each size the file declares is
 * checked with FitsFile against fileBytes_ before it is built.
 */
#include "formats/text/ergoSpeaker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/identifiers.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/ciDef.h"
#include "defs/noisyMax.h"
#include "formats/text/outcomeIds.h"
#include "formats/text/writtenOutcomeIds.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

// The write mode passed with every piece of text that WriteNetwork writes.
constexpr int kMode = ZUN_fileFormat::kWriteMode;
constexpr int kPunctuator = ZUN_TOKEN_PUNCTUATOR;
constexpr int kWideLine = 10000;  // held at the text file's widest line
constexpr int kNormalLine = ZUN_textFile::kDefaultLineWidth;
constexpr int kIndentWidth = 1;

// The order matches the cases of the switch in ReadSection (0 probabilities to 3 centres) and the
// loop bound of 4 there.
const char* const kSections[] = {"Probabilities", "Names", "Labels", "Centers"};

// Keeps a read number inside [0, 1]: -0.2 becomes 0 and 1.5 becomes 1.
double Clamped(double value) { return std::min(1.0, std::max(0.0, value)); }

// a * b, saturating instead of overflowing.
std::int64_t Product(std::int64_t a, std::int64_t b) {
    return MulNoOverflow(a, b) ? a : std::numeric_limits<std::int64_t>::max();
}

// The parent configurations of a node: its CPT's rows.
std::int64_t ParentConfigurations(ZUN_network& network, const ZUN_node& node) {
    // A node without parents has one configuration. Parents with 2 and 3 outcomes give 2 × 3 = 6
    // rows.
    std::int64_t rows = 1;
    for (int parent : node.GetParents())
        rows = Product(rows, network.GetNode(parent)->GetDefinition()->GetNumberOfOutcomes());
    return rows;
}

}  // namespace

ZUN_ergoSpeaker::ZUN_ergoSpeaker(ZUN_network& network) : ZUN_fileFormat(network) {}

ZUN_ergoSpeaker::~ZUN_ergoSpeaker() = default;

// handles_ keeps the negative handle of a node AddNode could not create, so the readers still
// consume that node's tokens but set nothing on it. i must lie in [0, handles_.GetSize()).
ZUN_node* ZUN_ergoSpeaker::NodeAt(int i) {
    const int handle = handles_[i];
    return handle < 0 ? nullptr : Network().GetNode(handle);
}

int ZUN_ergoSpeaker::ReadFile(const char* fileName) {
    // The lexer exists even when opening fails, so it is closed before the failure is returned.
    const int opened = OpenLexer(ZUN_LEXER_MODE_ERGO, fileName);
    if (opened != 0) {
        CloseLexer();
        return opened;
    }
    // A file whose length is unknown (not a regular file) is not limited.
    std::error_code error;
    // The error_code form does not throw. On an error, or on a length beyond int64, fileBytes_
    // becomes the largest int64, and FitsFile then accepts every size.
    const std::uintmax_t length = std::filesystem::file_size(fileName, error);
    fileBytes_ = error || length > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())
                     ? std::numeric_limits<std::int64_t>::max()
                     : static_cast<std::int64_t>(length);
    // A read that ran out of tokens where one was needed fails, whatever step came last.
    const int status = ReadStatus(ReadNetwork());
    // ReadStatus runs while the lexer is still open, before CloseLexer releases it.
    CloseLexer();
    return status;
}

int ZUN_ergoSpeaker::ReadCount(int& value) {
    // IsInteger only looks at the token. When the token is not an integer, or there are no more
    // tokens, ExpectToken fetches again and logs either "Integer expected" or the end of the file.
    if (IsInteger() != 1) return ExpectToken(ZUN_TOKEN_INTEGER, nullptr);
    return ReadInt(value);
}

int ZUN_ergoSpeaker::ReadNetwork() {
    ZUN_network& network = Network();
    int count = 0;
    int status = ReadCount(count);
    if (status != 0) return status;
    if (count < 0) {
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: (\"%d\") : Invalid number of nodes", count);
    }
    // An empty network has no sections to read, so nothing after the count is looked at.
    if (count == 0) return 0;
    // Each node needs its outcome count and its parent count in the file, a
    // digit each at the least.
    if (!FitsFile(2 * static_cast<std::int64_t>(count)))
        return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: (\"%d\") : Too many nodes for a file of %lld bytes", count,
                            static_cast<long long>(fileBytes_));
    // Clears the handles left by any earlier read with this object, so file position i is entry i.
    handles_.Flush();
    for (int i = 0; i < count; ++i) {
        const int handle = network.AddNode(ZUN_NOISY_MAX, nullptr);
        // The failure is only reported. The negative handle is still stored and makes NodeAt
        // return null for this position.
        if (handle < 0) ReportErrorf(handle, "ERROR: Couldn't Create Node");
        handles_.Add(handle);
    }
    std::int64_t outcomes = 0;  // declared so far
    for (int i = 0; i < count; ++i) {
        int states = 0;
        status = ReadCount(states);
        if (status != 0) return status;
        // A count below 2 is reported and read as 2, so the read goes on with a usable node.
        if (states < 2) {
            ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%d' : Invalid number of states", states);
            states = 2;
        }
        outcomes += states;
        // The running total over all nodes is checked. Counts 2 and 3 need at least 5 bytes by the
        // second node.
        if (!FitsFile(outcomes))
            return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%d' : Too many states for a file of %lld bytes", states,
                                static_cast<long long>(fileBytes_));
        if (ZUN_node* node = NodeAt(i)) node->GetDefinition()->SetNumberOfOutcomes(states);
    }
    for (int i = 0; i < count; ++i) {
        int parents = 0;
        status = ReadCount(parents);
        if (status != 0) return status;
        if (parents < 0) {
            ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR:'%d' : Invalid number of parents", parents);
            parents = 0;
        }
        for (int p = 0; p < parents; ++p) {
            int position = 0;
            status = ReadCount(position);
            if (status != 0) return status;
            // Positions are 1-based file positions. A position of 0, or one beyond the node count,
            // stops the read.
            if (position < 1 || position > count)
                return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%d' : Invalid parent position", position);
            ZUN_node* parent = NodeAt(position - 1);
            ZUN_node* child = NodeAt(i);
            // The position token has already been consumed, so a missing node only loses its arc.
            if (parent == nullptr || child == nullptr) continue;
            // The noisy-MAX parameters grow by a row per outcome of the parent.
            const ZUN_doubleMatrix& table = *std::as_const(*child->GetDefinition()).GetTable();
            // Example: a child table of 1 row by 3 columns that gets a 4-outcome parent is checked
            // as 3 × (1 + 4) = 15 entries before the arc is added.
            const std::int64_t rows = table.GetSizeOfDimension(0) + parent->GetDefinition()->GetNumberOfOutcomes();
            if (!FitsFile(Product(table.GetSizeOfDimension(1), rows)))
                return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Table too large for a file of %lld bytes",
                                    child->GetId(), static_cast<long long>(fileBytes_));
            const int arc = network.AddArc(parent->GetHandle(), child->GetHandle(), ZUN_network::ARC_LAYER_NORMAL);
            // A refused arc is reported and the read goes on with the next parent.
            if (arc != 0) ReportErrorf(arc, "ERROR: Couldn't Add Arc From Parent Node (\"%s\")", parent->GetId());
        }
    }
    status = 0;
    while (FetchToken() == 0 && GetTokenKind() == kPunctuator && IsCurrentToken("/")) status = ReadSection();
    return status;
}

int ZUN_ergoSpeaker::ReadSection() {
    int status = ExpectToken(kPunctuator, "/");
    if (status == 0) status = ExpectToken(kPunctuator, "*");
    if (status != 0) return status;
    // A missing name is passed to ExpectToken, which logs the end of the file and notes the early
    // end.
    if (FetchToken() != 0) return ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
    const std::string name(GetTokenText(), static_cast<size_t>(GetTokenLength()));
    ConsumeToken();
    status = ExpectToken(kPunctuator, "*");
    if (status == 0) status = ExpectToken(kPunctuator, "/");
    if (status != 0) return status;
    // A leading part of a section's name names it, compared over its own length.
    int section = -1;
    // The name may be a leading part of a section name, compared case-sensitively: "Lab" picks
    // Labels (2) and "C" picks Centers (3). A name longer than the section name fails the length
    // test.
    for (int s = 0; s < 4 && section < 0; ++s)
        if (std::strncmp(kSections[s], name.c_str(), name.size()) == 0 && name.size() <= std::strlen(kSections[s]))
            section = s;
    switch (section) {
        case 0: return ReadProbabilities();
        case 1: return ReadNames();
        case 2: return ReadLabels();
        case 3: return ReadCenters();
        default: break;
    }
    // The unknown section's error becomes the returned status. Tokens are skipped up to the next
    // "/" so that ReadNetwork's loop can find the following section.
    status = ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: (\"%s\") : Unknown Section", name.c_str());
    // The section's contents are passed over up to the next section.
    while (FetchToken() == 0 && !(GetTokenKind() == kPunctuator && IsCurrentToken("/"))) ConsumeToken();
    return status;
}

int ZUN_ergoSpeaker::ReadProbabilities() {
    for (int i = 0; i < handles_.GetSize(); ++i) {
        int count = 0;
        int status = ReadCount(count);
        if (status != 0) return status;
        ZUN_node* node = NodeAt(i);
        // Only nodes still present go on to the noisy-MAX reading. For a missing node, count 0
        // leaves nothing to consume.
        if (count == 0) {
            if (node == nullptr) continue;
            // The cumulative numbers are noisy-MAX parameters: a node that an
            // earlier section made a CPT becomes noisy-MAX again to take them.
            if (node->GetDefinition()->GetType() != ZUN_NOISY_MAX) {
                // A failed type change stops the read, because ReadNoisyParameters casts the
                // definition to the noisy-MAX kind.
                status = node->ChangeType(ZUN_NOISY_MAX);
                if (status != 0) return ReportErrorf(status, "ERROR:'%s' : Couldn't make a noisy-MAX node", node->GetId());
            }
            status = ReadNoisyParameters(*node);
            if (status != 0) return status;
            continue;
        }
        // The CPT of every parent configuration, checked before it is made.
        if (node != nullptr && !FitsFile(Product(node->GetDefinition()->GetNumberOfOutcomes(),
                                                 ParentConfigurations(Network(), *node))))
            return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Table too large for a file of %lld bytes",
                                node->GetId(), static_cast<long long>(fileBytes_));
        ZUN_doubleArray values;
        for (int k = 0; k < count; ++k) {
            double value = 0.0;
            // Integer tokens are accepted as numbers here. Any other token stops the read.
            if (IsNumber() != 1) return ExpectToken(ZUN_TOKEN_REAL, nullptr);
            ReadReal(value);
            values.Add(value);
        }
        if (node == nullptr) continue;
        if (node->GetDefinition()->GetType() != ZUN_CPT) node->ChangeType(ZUN_CPT);
        const ZUN_doubleMatrix* table = node->GetDefinition()->GetTable();
        // A count that differs from the table's size is only reported, and SetDefinition is still
        // tried with the values that were read.
        if (table != nullptr && table->GetSize() != count)
            ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR:'%s' : Invalid table size", node->GetId());
        if (node->GetDefinition()->SetDefinition(values) != 0)
            ReportError(ZUN_OUT_OF_RANGE, "ERROR: Couldn't set probabilities");
    }
    // Every node still noisy-MAX takes its CPT parents' outcomes strongest last, keeping its parameters.
    ZUN_network& network = Network();
    // This runs after all tables are read, so a parent made CPT later in the section is seen here
    // too.
    for (int i = 0; i < handles_.GetSize(); ++i) {
        ZUN_node* node = NodeAt(i);
        if (node == nullptr || node->GetDefinition()->GetType() != ZUN_NOISY_MAX) continue;
        auto& noisy = static_cast<ZUN_noisyMAX&>(*node->GetDefinition());
        // The parameters are copied before the parent strengths change and set back afterwards.
        const ZUN_doubleMatrix parameters = *std::as_const(noisy).GetTable();
        const ZUN_intArray& parents = node->GetParents();
        for (int p = 0; p < parents.GetSize(); ++p) {
            const ZUN_nodeDef& parent = *network.GetNode(parents[p])->GetDefinition();
            if (parent.GetType() != ZUN_CPT) continue;
            ZUN_intArray reversed;
            // Example: a CPT parent with 3 outcomes gets the strength order 2, 1, 0.
            for (int k = parent.GetNumberOfOutcomes() - 1; k >= 0; --k) reversed.Add(k);
            noisy.SetParentOutcomeStrengths(p, reversed);
        }
        noisy.SetParameters(parameters);
    }
    return 0;
}

int ZUN_ergoSpeaker::ReadCumulativeRow(int n, double* row) {
    // Slot 0 is unused, so a[k] holds the k-th number read.
    std::vector<double> a(static_cast<size_t>(n), 0.0);  // a[1] .. a[n-1]
    for (int k = 1; k < n; ++k) {
        double value = 0.0;
        if (IsNumber() != 1) return ExpectToken(ZUN_TOKEN_REAL, nullptr);
        ReadReal(value);
        a[static_cast<size_t>(k)] = Clamped(value);
    }
    // 1 - a(n-1), a(n-1) - a(n-2), ..., a2 - a1, a1 from the first outcome to the last.
    for (int j = 0; j < n; ++j) {
        // Example with n = 3 and numbers 0.2 and 0.7: the row is 1 - 0.7 = 0.3, then 0.7 - 0.2 =
        // 0.5, then 0.2 - 0 = 0.2. Numbers that decrease give negative entries here, which
        // ReadNoisyParameters clamps later.
        const double upper = j == 0 ? 1.0 : a[static_cast<size_t>(n - j)];
        const double lower = j == n - 1 ? 0.0 : a[static_cast<size_t>(n - 1 - j)];
        row[j] = upper - lower;
    }
    return 0;
}

int ZUN_ergoSpeaker::ReadNoisyParameters(ZUN_node& node) {
    auto& noisy = static_cast<ZUN_ciDef&>(*node.GetDefinition());
    ZUN_doubleMatrix parameters = *std::as_const(noisy).GetTable();
    const int n = parameters.GetSizeOfDimension(1);
    const int rows = parameters.GetSizeOfDimension(0);
    // The table's last row comes first in the file, then each parent's rows.
    int status = ReadCumulativeRow(n, parameters.GetItems() + static_cast<size_t>(rows - 1) * n);
    if (status != 0) return status;
    const ZUN_intArray& parents = node.GetParents();
    for (int p = 0; p < parents.GetSize(); ++p) {
        const int offset = noisy.GetParentOutcomeOffset(p);
        const int k = noisy.GetParentOutcomeCount(p);
        // Each parent gets one row fewer than its outcome count, starting at its outcome offset in
        // the table.
        for (int j = 0; j + 1 < k; ++j) {
            status = ReadCumulativeRow(n, parameters.GetItems() + static_cast<size_t>(offset + j) * n);
            if (status != 0) return status;
        }
    }
    // Negative differences from ReadCumulativeRow become 0 before Normalize rescales the table.
    for (int i = 0; i < parameters.GetSize(); ++i) parameters[i] = Clamped(parameters[i]);
    parameters.Normalize();
    return noisy.SetParameters(parameters);
}

int ZUN_ergoSpeaker::ReadNames() {
    ZUN_network& network = Network();
    for (int i = 0; i < handles_.GetSize(); ++i) {
        int status = FetchToken();
        // A missing word is passed to ExpectToken, which logs the end of the file.
        if (status != 0) return ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
        const std::string word(GetTokenText(), static_cast<size_t>(GetTokenLength()));
        ConsumeToken();
        ZUN_node* node = NodeAt(i);
        if (node == nullptr) continue;
        std::string id = word;
        // The identifier is repaired in place. The raw word stays as the name and the comment.
        MakeValidIdentifierInPlace(&id[0]);
        const int other = network.FindNode(id.c_str());
        // An id already held by another node is reported and not set, and the node keeps its old
        // id.
        if (other >= 0 && other != node->GetHandle())
            ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: [%s] Duplicated Identifier", id.c_str());
        else
            node->Header().SetId(id.c_str());
        node->Header().SetName(word.c_str());
        node->Header().SetComment(word.c_str());
    }
    return 0;
}

int ZUN_ergoSpeaker::ReadLabels() {
    for (int i = 0; i < handles_.GetSize(); ++i) {
        ZUN_node* node = NodeAt(i);
        ZUN_nodeDef* definition = node == nullptr ? nullptr : node->GetDefinition();
        // A missing node still has 2 labels consumed, so that the next node's labels line up.
        const int n = definition == nullptr ? 2 : definition->GetNumberOfOutcomes();
        ZUN_stringArray words;
        for (int k = 0; k < n; ++k) {
            if (FetchToken() != 0) return ExpectToken(ZUN_TOKEN_IDENTIFIER, nullptr);
            words.Add(std::string(GetTokenText(), static_cast<size_t>(GetTokenLength())).c_str());
            ConsumeToken();
        }
        if (definition == nullptr) continue;
        ZUN_idArray ids;
        // Labels are made valid and unique before renaming, so two equal words get distinct ids.
        MakeIdsValidAndUnique(words, ids);
        definition->RenameOutcomes(ids);
        // Noisy-MAX outcomes are renamed in reverse order: labels a, b, c become c, b, a.
        if (definition->GetType() == ZUN_NOISY_MAX) {
            ZUN_stringArray reversed;
            for (int k = ids.GetSize() - 1; k >= 0; --k) reversed.Add(ids.GetString(k));
            definition->RenameOutcomes(reversed);
        }
    }
    return 0;
}

int ZUN_ergoSpeaker::ReadCenters() {
    for (int i = 0; i < handles_.GetSize(); ++i) {
        int x = 0, y = 0;
        // Each node takes two integers, x then y. Anything else stops the read.
        int status = ReadCount(x);
        if (status == 0) status = ReadCount(y);
        if (status != 0) return status;
        if (ZUN_node* node = NodeAt(i)) {
            node->Header().ScreenAttributes().centerX = x;
            node->Header().ScreenAttributes().centerY = y;
        }
    }
    return 0;
}

// ---- Writing ----

int ZUN_ergoSpeaker::WriteFile(const char* fileName) {
    ZUN_network& network = Network();
    // Every node is checked before the output file is opened, so a refused network writes nothing.
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const int type = network.GetNode(h)->GetDefinition()->GetType();
        if (type != ZUN_CPT && type != ZUN_TRUTHTABLE)
            return network.Logger().LogError(ZUN_OUT_OF_RANGE, "ERROR: This Network cannot be saved in Ergo format",
                                             nullptr);
    }
    return WriteOutputFile(fileName, kIndentWidth, ZUN_writtenIds(), [this] { return WriteNetwork(); });
}

int ZUN_ergoSpeaker::WriteNetwork() {
    ZUN_network& network = Network();
    ZUN_textFile& out = Output();
    // Nodes are written in the partial ordering.
    const ZUN_intArray order = network.PartialOrdering();
    std::vector<int> position(static_cast<size_t>(network.GetNodeHandleLimit()), 0);
    // position maps a handle to its 1-based place in the file. Example: order 7, 3 gives
    // position[7] = 1 and position[3] = 2. Parents are written through this map.
    for (int i = 0; i < order.GetSize(); ++i) position[static_cast<size_t>(order[i])] = i + 1;
    const auto write = [&](const std::string& text) { out.Write(text.c_str(), kMode); };
    // An id is one word to the reader: one too long for the line starts a line
    // of its own and is written whole, never split where the line is full.
    const auto writeId = [&](const char* id) {
        const std::string word = std::string(id) + "\t";
        // Example: at column 70 of a 72-wide line, a 5-character id plus its tab does not fit, so
        // a line break is written first and the id goes out unwrapped.
        if (out.Column() + static_cast<int>(word.size()) <= out.LineWidth()) return write(word);
        if (out.Column() > 0) write("\n");
        out.WriteUnwrapped(word.c_str(), kMode);
    };

    write(std::to_string(order.GetSize()) + "\n\n");
    // The outcome counts line is written at the wide width so that it is not broken. The normal
    // width is restored afterwards.
    out.SetLineWidth(kWideLine);
    for (int h : order) write(std::to_string(network.GetNode(h)->GetDefinition()->GetNumberOfOutcomes()) + "\t");
    write("\n\n");
    out.SetLineWidth(kNormalLine);
    for (int i = 0; i < order.GetSize(); ++i) {
        const ZUN_intArray& parents = network.GetNode(order[i])->GetParents();
        std::string line = std::to_string(parents.GetSize());
        for (int parent : parents) line += "\t" + std::to_string(position[static_cast<size_t>(parent)]);
        // Only the last parent line gets a blank line after it.
        write(line + (i + 1 < order.GetSize() ? "\n" : "\n\n"));
    }

    write("\n/*\tProbabilities\t*/\n");
    char number[ZUN_REAL_TEXT_CAPACITY];
    for (int h : order) {
        const ZUN_doubleMatrix& table = *network.GetNode(h)->GetDefinition()->GetDefinition();
        // Each table is written as its entry count followed by every entry. A count above 0 is
        // what ReadProbabilities reads as a CPT.
        write(std::to_string(table.GetSize()) + "\n");
        for (int i = 0; i < table.GetSize(); ++i) {
            FormatReal(number, table[i]);
            write(std::string(number) + "\t");
        }
        write("\n\n");
    }
    write("\n\n/*\tNames\t*/\n");
    for (int h : order) {
        const char* id = network.GetNode(h)->GetId();
        // A node without an id is written under a fixed placeholder, so the Names section keeps
        // one word per node.
        writeId(id == nullptr || *id == '\0' ? "_Unnamed_Node_" : id);
    }
    write("\n\n\n/*\tLabels\t*/\n");
    for (int i = 0; i < order.GetSize(); ++i) {
        ZUN_idArray repaired;
        // repaired holds the ids when OutcomeIdsToWrite has to build new ones, so it must stay
        // alive while ids is used.
        const ZUN_idArray& ids = *OutcomeIdsToWrite(*network.GetNode(order[i]), &network.Logger(), repaired);
        for (int k = 0; k < ids.GetSize(); ++k) writeId(ids.GetString(k));
        write(i + 1 < order.GetSize() ? "\n" : "\n\n");
    }
    write("\n/*\tCenters\t*/\n");
    for (int h : order) {
        const ZUN_visualAttributes& screen = network.GetNode(h)->Header().ScreenAttributes();
        write(std::to_string(screen.centerX) + "\t" + std::to_string(screen.centerY) + "\n");
    }
    // The output file's status is returned as the result of the whole write.
    return out.Status();
}
