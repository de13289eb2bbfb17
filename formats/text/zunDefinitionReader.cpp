// Reading of the system's own text format: DEFINITION and EXTRA_DEFINITION
// blocks, and the OBSERVATION_COST block.
#include <strings.h>

#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/numbers.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "defs/cast.h"
#include "defs/discDef.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "formats/text/tableLimit.h"
#include "formats/text/zunSpeaker.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

constexpr int kPunctuator = ZUN_TOKEN_PUNCTUATOR;
constexpr int kIdentifier = ZUN_TOKEN_IDENTIFIER;
constexpr int kString = ZUN_TOKEN_STRING;

// Keywords of the format match without regard to case.
bool IsNamed(const std::string& word, const char* name) { return strcasecmp(word.c_str(), name) == 0; }

// Copies the read names into the id array that SetNumberOfOutcomes takes.
ZUN_idArray IdsOf(const ZUN_stringArray& names) {
    ZUN_idArray ids;
    for (int i = 0; i < names.GetSize(); ++i) ids.Add(names.GetString(i));
    return ids;
}

}  // namespace

// Reads one statement of a DEFINITION block. The keyword picks the kind of list read (ids, reals
// or integers) or the single BASELINE value. The list then goes to the setter that fits the node's
// definition type, and a type that does not fit gives ZUN_WRONG_NODE_TYPE. A non-identifier token
// or an unknown keyword is a syntax error, which makes the block loop skip the statement.
int ZUN_zunSpeaker::ReadDefinitionStatement(ZUN_node& node) {
    std::string word;
    if (!CurrentWord(word))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Definition Statement", GetTokenText());
    const bool names = IsNamed(word, "NAMESTATES") || IsNamed(word, "NAMECHOICES") || IsNamed(word, "RESULTINGSTATES");
    const bool numbers = IsNamed(word, "PROBABILITIES") || IsNamed(word, "UTILITIES") || IsNamed(word, "WEIGHTS") ||
                         IsNamed(word, "PWEIGHTS") || IsNamed(word, "NWEIGHTS");
    const bool integers = IsNamed(word, "STRENGTHS");
    ZUN_nodeDef& definition = *node.GetDefinition();
    if (IsNamed(word, "BASELINE")) {
        // The baseline is written as a string token and parsed to a real here. The node's type is
        // checked only after the value has been read.
        const int status = ReadKeywordValue("BASELINE", kString);
        if (status != 0) return status;
        double baseline = 0.0;
        ParseReal(GetTokenText(), &baseline);
        if (definition.GetType() != ZUN_CAST) return ReportError(ZUN_WRONG_NODE_TYPE, nullptr);
        return ReportError(static_cast<ZUN_cast&>(definition).SetBaseline(baseline), nullptr);
    }
    if (!names && !numbers && !integers)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Definition Statement", word.c_str());
    // CurrentWord leaves the keyword as the current token, so it is consumed here, before the '='.
    ConsumeToken();
    int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    if (names) {
        ZUN_stringArray list;
        status = ReadIdList(list);
        if (status != 0) return status;
        // RESULTINGSTATES is read as an id list like the outcome names, but it sets the truth
        // table's states instead of the node's outcomes.
        if (IsNamed(word, "RESULTINGSTATES")) {
            if (definition.GetType() != ZUN_TRUTHTABLE) return ReportError(ZUN_WRONG_NODE_TYPE, nullptr);
            return ReportError(static_cast<ZUN_truthTable&>(definition).SetResultingStates(list), nullptr);
        }
        // A list that repeats an id is refused by name; the node keeps its own outcomes.
        if (const int repeated = list.FindRepeatedString(); repeated >= 0)
            return ReportErrorf(ZUN_OUT_OF_RANGE, "ERROR: '%s' : Duplicate state identifier", list.GetString(repeated));
        // The size check uses the new outcome count, before the definition is changed, so a
        // refused list leaves the node's table as it was.
        if (!OutcomesFit(Network(), node.GetHandle(), list.GetSize()))
            return ReportErrorf(ZUN_OUT_OF_MEMORY,
                                "ERROR: Couldn't set the states of node [%s]: its table would exceed %lld entries",
                                node.GetId(), static_cast<long long>(kTableEntryLimit));
        return ReportError(definition.SetNumberOfOutcomes(IdsOf(list)), nullptr);
    }
    if (integers) {
        ZUN_intArray positions;
        status = ReadIntList(positions);
        if (status != 0) return status;
        return ReadStrengths(node, positions);
    }
    ZUN_doubleArray values;
    status = ReadRealList(values);
    if (status != 0) return status;
    if (IsNamed(word, "PROBABILITIES")) return ReadProbabilities(node, values);
    if (IsNamed(word, "PWEIGHTS") || IsNamed(word, "NWEIGHTS")) {
        if (definition.GetType() != ZUN_CAST) return ReportError(ZUN_WRONG_NODE_TYPE, nullptr);
        auto& cast = static_cast<ZUN_cast&>(definition);
        return ReportError(IsNamed(word, "PWEIGHTS") ? cast.SetPositiveWeights(values) : cast.SetNegativeWeights(values),
                           nullptr);
    }
    // UTILITIES and WEIGHTS reach here and set the definition from the values as read.
    return ReportError(definition.SetDefinition(values), nullptr);
}

// Probabilities go straight to SetDefinition unless the node is NOISY_MAX and was typed NOISY_OR
// or NOISY_AND. ReadType sets those flags and resets them on each TYPE. Only such nodes take the
// values as compact parameters.
int ZUN_zunSpeaker::ReadProbabilities(ZUN_node& node, const ZUN_doubleArray& values) {
    ZUN_nodeDef& definition = *node.GetDefinition();
    if (definition.GetType() != ZUN_NOISY_MAX || (noisyOr_ == 0 && noisyAnd_ == 0))
        return ReportError(definition.SetDefinition(values), nullptr);
    auto& noisy = static_cast<ZUN_noisyMAX&>(definition);
    std::vector<double> compact(values.begin(), values.end());
    if (noisyAnd_ != 0) {
        // The outcomes are reversed, each parent's strongest outcome becomes its
        // last one, and the table's columns are reversed to match.
        const int n = definition.GetNumberOfOutcomes();
        ZUN_intArray reversed;
        // For n = 3 this builds {2, 1, 0}.
        for (int i = n - 1; i >= 0; --i) reversed.Add(i);
        int status = definition.ChangeOrderOfOutcomes(reversed);
        if (status != 0) return ReportError(status, nullptr);
        const ZUN_intArray& parents = node.GetParents();
        for (int p = 0; p < parents.GetSize(); ++p) {
            const int k = Network().GetNode(parents[p])->GetDefinition()->GetNumberOfOutcomes();
            ZUN_intArray order;
            // For a parent with k = 3 outcomes the order built is {2, 0, 1}: its last outcome
            // first, then the others in their own order.
            order.Add(k - 1);
            for (int j = 0; j + 1 < k; ++j) order.Add(j);
            status = noisy.SetParentOutcomeStrengths(p, order);
            if (status != 0) return ReportError(status, nullptr);
        }
        // n < 1 is tested first, so the modulo never divides by zero. Six values with n = 2 make a
        // 3 x 2 matrix.
        if (n < 1 || values.GetSize() % n != 0) return ReportError(ZUN_OUT_OF_RANGE, nullptr);
        ZUN_intArray sizes;
        sizes.Add(values.GetSize() / n);
        sizes.Add(n);
        ZUN_doubleMatrix table(sizes);
        for (int i = 0; i < values.GetSize(); ++i) table[i] = values[i];
        // Dimension 1, the node's outcomes, is reordered with the same list that reversed the
        // outcomes, and the flattened matrix becomes the compact parameters.
        table.ReorderStates(1, reversed);
        compact.assign(table.GetItems(), table.GetItems() + table.GetSize());
    }
    return ReportError(noisy.SetCompactParameters(compact), nullptr);
}

// The positions list holds one slice per parent, in parent order, each as long as that parent's
// outcome count. Trailing entries after the last parent are not checked. Parents handled before an
// inconsistent slice keep the strengths already set.
int ZUN_zunSpeaker::ReadStrengths(ZUN_node& node, const ZUN_intArray& positions) {
    ZUN_nodeDef& definition = *node.GetDefinition();
    if (definition.GetType() != ZUN_NOISY_MAX) return ReportError(ZUN_WRONG_NODE_TYPE, nullptr);
    auto& noisy = static_cast<ZUN_noisyMAX&>(definition);
    const ZUN_intArray& parents = node.GetParents();
    int next = 0;
    for (int p = 0; p < parents.GetSize(); ++p) {
        const int k = Network().GetNode(parents[p])->GetDefinition()->GetNumberOfOutcomes();
        // Entry j of the parent's slice is the position of outcome j in its strength order.
        std::vector<int> order(static_cast<size_t>(k), -1);
        // A list too short for this parent's slice is refused before any entry is read.
        bool consistent = next + k <= positions.GetSize();
        for (int j = 0; consistent && j < k; ++j) {
            const int position = positions[next + j];
            // A position out of 0..k-1, or one already filled, breaks the permutation and stops
            // the scan.
            consistent = position >= 0 && position < k && order[static_cast<size_t>(position)] < 0;
            if (consistent) order[static_cast<size_t>(position)] = j;
        }
        if (!consistent)
            return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: NoisyMAX strengths are inconsistent for parent %d", p);
        next += k;
        const int status = noisy.SetParentOutcomeStrengths(p, order);
        if (status != 0) return ReportError(status, nullptr);
    }
    return 0;
}

// ---- Diagnosis information ----

int ZUN_zunSpeaker::ReadDiagnosisStatement(ZUN_node& node) {
    std::string word;
    if (!CurrentWord(word))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Definition Statement", GetTokenText());
    ZUN_nodeDef& definition = *node.GetDefinition();
    const int n = definition.GetNumberOfOutcomes();
    const bool outcomes = n >= 2;
    auto* discrete = outcomes ? static_cast<ZUN_discDef*>(&definition) : nullptr;
    int status = 0;
    if (IsNamed(word, "DIAGNOSIS_TYPE")) {
        status = ReadKeywordValue("DIAGNOSIS_TYPE", kIdentifier);
        if (status != 0) return status;
        // Any identifier other than TARGET or OBSERVATION gives type 2.
        const int type = IsCurrentToken("TARGET") ? 0 : IsCurrentToken("OBSERVATION") ? 1 : 2;
        return ReportError(node.SetDiagType(type), nullptr);
    }
    if (IsNamed(word, "RANKED") || IsNamed(word, "MANDATORY") || IsNamed(word, "SETASDEFAULT")) {
        int on = 0;
        // The word itself is the keyword. SETASDEFAULT is read and then dropped.
        status = ReadKeywordBool(word.c_str(), on);
        if (status != 0) return status;
        if (IsNamed(word, "RANKED")) node.SetRanked(on);
        if (IsNamed(word, "MANDATORY")) node.SetMandatory(on);
        return 0;
    }
    if (IsNamed(word, "DEFAULT_STATE")) {
        int state = 0;
        status = ReadKeywordInt("DEFAULT_STATE", state);
        if (status != 0 || !outcomes) return status;
        // -1 passes the range check, as does every outcome index from 0 to n - 1.
        if (state < -1 || state >= n) return ReportError(ZUN_OUT_OF_RANGE, nullptr);
        return ReportError(discrete->SetDefaultOutcome(state), nullptr);
    }
    if (IsNamed(word, "QUESTION")) {
        status = ReadKeywordValue("QUESTION", kString);
        if (status != 0) return status;
        return ReportError(node.SetQuestion(GetTokenText()), nullptr);
    }
    if (IsNamed(word, "DOCUMENTATION")) {
        ZUN_documentation documentation;
        status = ReadBlock("DOCUMENTATION", [&] { return ReadDocumentationStatement(documentation); });
        if (status != 0) return status;
        // The block is read before this check, so it is consumed even when refused.
        // outcomeDocumentation_ restarts at 0 with each node statement, so the i-th DOCUMENTATION
        // block of one EXTRA_DEFINITION goes to outcome i.
        if (!outcomes || outcomeDocumentation_ >= n) return ReportError(ZUN_OUT_OF_RANGE, nullptr);
        return ReportError(discrete->SetOutcomeDocumentation(outcomeDocumentation_++, &documentation), nullptr);
    }
    const bool faults = IsNamed(word, "FAULT_STATES");
    const bool texts = IsNamed(word, "FAULT_LABELS") || IsNamed(word, "STATECOMMENTS") || IsNamed(word, "STATEREPAIRINFO");
    if (!faults && !texts)
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Definition Statement", word.c_str());
    ConsumeToken();
    status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    if (faults) {
        ZUN_intArray flags;
        status = ReadIntList(flags);
        if (status != 0 || !outcomes) return status;
        // Flags past n are ignored. A shorter list leaves the remaining outcomes unchanged. Any
        // nonzero flag marks a fault.
        for (int i = 0; i < flags.GetSize() && i < n; ++i) discrete->SetFaultOutcome(i, flags[i] != 0);
        return 0;
    }
    ZUN_stringArray list;
    status = ReadStringList(list);
    if (status != 0 || !outcomes) return status;
    const bool labels = IsNamed(word, "FAULT_LABELS");
    // FAULT_LABELS may hold any count, and those past n are ignored. Comments and repairs must
    // have exactly one entry per outcome.
    if (!labels && list.GetSize() != n)
        return ReportError(ZUN_OUT_OF_RANGE, IsNamed(word, "STATECOMMENTS") ? "Wrong number of state comments"
                                                                             : "Wrong number of state repairs");
    // An absent text is written as an empty string and stays absent.
    for (int i = 0; i < list.GetSize() && i < n; ++i) {
        const char* text = list.GetString(i);
        if (text == nullptr || *text == '\0') continue;
        if (labels)
            discrete->SetOutcomeLabel(i, text);
        else if (IsNamed(word, "STATECOMMENTS"))
            discrete->SetOutcomeDescription(i, text);
        else
            discrete->SetOutcomeFix(i, text);
    }
    return 0;
}

// ---- Observation costs ----

int ZUN_zunSpeaker::ReadObservationCosts() {
    // The block holds entries of the form node <id> { ... }, each read by ReadCostEntry.
    return ReadBlock("OBSERVATION_COST", [this] { return ReadCostEntry(); });
}

int ZUN_zunSpeaker::ReadCostEntry() {
    // The literal identifier "node" must come first, then the node's id.
    int status = ExpectToken(kIdentifier, "node");
    if (status == 0) status = ExpectToken(kIdentifier, nullptr);
    if (status != 0) return status;
    const std::string id = GetTokenText();
    const int handle = Network().FindNode(id.c_str());
    // The negative result of FindNode is itself the status reported.
    if (handle < 0) return ReportErrorf(handle, "ERROR: Couldn't Find Node (\"%s\")", id.c_str());
    status = ExpectToken(kPunctuator, "{");
    if (status != 0) return status;
    // Only the handle is captured; the node is looked up again for each statement.
    return ReadStatements([this, handle] { return ReadCostStatement(*Network().GetNode(handle)); });
}

int ZUN_zunSpeaker::ReadCostStatement(ZUN_node& node) {
    std::string word;
    // Only PARENTS and COSTS are known here; any other token is reported as an unknown cost
    // statement.
    if (!CurrentWord(word) || (!IsNamed(word, "PARENTS") && !IsNamed(word, "COSTS")))
        return ReportErrorf(ZUN_SYNTAX_ERROR, "ERROR: '%s' : Unknown Cost Statement", GetTokenText());
    ConsumeToken();
    int status = ExpectToken(kPunctuator, "=");
    if (status != 0) return status;
    if (IsNamed(word, "COSTS")) {
        ZUN_doubleArray costs;
        status = ReadRealList(costs);
        if (status != 0) return status;
        return ReportError(node.SetCost(costs), nullptr);
    }
    // PARENTS inside a cost entry adds arcs on the cost layer, and "cost " prefixes their failure
    // messages.
    return ReadParentList(node, ZUN_network::ARC_LAYER_COST, "cost ");
}
