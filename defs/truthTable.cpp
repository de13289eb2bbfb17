// The truth table: a CPT kept deterministic, edited through its resulting states.
#include "defs/truthTable.h"

#include "core/random.h"
#include "core/status.h"
#include "network/changeGuard.h"
#include "network/network.h"

namespace {

// Length of a column: the size of the table's last dimension, 0 for an empty table.
int ColumnLength(const ZUN_doubleMatrix& table) {
    const int dimensions = table.GetNumberOfDimensions();
    return dimensions == 0 ? 0 : table.GetSizeOfDimension(dimensions - 1);
}

}  // namespace

// Both constructors that build a new table run MakeDeterministic right after the CPT base has set
// it up, so every column holds a single 1.0 from the start.
ZUN_truthTable::ZUN_truthTable(ZUN_network* network, int handle) : ZUN_cpt(network, handle) { MakeDeterministic(); }

ZUN_truthTable::ZUN_truthTable(const ZUN_nodeDefParts& parts) : ZUN_cpt(parts) { MakeDeterministic(); }

// Unlike the other constructors, no MakeDeterministic pass runs here; the copy takes the other
// definition's columns as they stand.
ZUN_truthTable::ZUN_truthTable(const ZUN_truthTable& other, ZUN_network* target) : ZUN_cpt(other, target) {}

ZUN_truthTable::~ZUN_truthTable() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_truthTable::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_truthTable>(*this, target);
}

void ZUN_truthTable::MakeDeterministic() {
    ZUN_doubleMatrix& table = *GetTable();
    const int k = ColumnLength(table);
    // An empty table or a zero-length last dimension leaves nothing to do.
    if (k <= 0) return;
    double* items = table.GetItems();
    const int count = table.GetSize();
    // Each run of k consecutive entries is one column; the bound start + k <= count skips any
    // trailing partial run.
    for (int start = 0; start + k <= count; start += k) {
        double* run = items + start;
        // Strict > keeps the earliest maximum: a column (0.2, 0.5, 0.5) picks index 1 and becomes
        // (0, 1, 0).
        int best = 0;
        for (int j = 1; j < k; ++j)
            if (run[j] > run[best]) best = j;
        for (int j = 0; j < k; ++j) run[j] = j == best ? 1.0 : 0.0;
    }
}

// Uniform columns would break the one-1.0-per-column rule, so the request is refused and the table
// is left untouched.
int ZUN_truthTable::MakeUniform() { return ZUN_WRONG_NODE_TYPE; }

int ZUN_truthTable::SetDefaultParameters() {
    // The CPT default is uniform; of equal entries the first outcome wins.
    const int status = ZUN_cpt::SetDefaultParameters();
    if (status != 0) return status;
    MakeDeterministic();
    return 0;
}

int ZUN_truthTable::Randomize(ZUN_random& generator) {
    ZUN_changeGuard guard(*GetNetwork(), true);
    ZUN_doubleMatrix& table = *GetTable();
    const int k = GetNumberOfOutcomes();
    // Clearing first means each column ends with exactly one 1.0, at the index NextInt(k) draws
    // for it.
    table.FillWith(0.0);
    double* items = table.GetItems();
    const int count = table.GetSize();
    for (int start = 0; start + k <= count; start += k) items[start + generator.NextInt(k)] = 1.0;
    return 0;
}

int ZUN_truthTable::GetResultingStates(ZUN_intArray& out) const {
    const ZUN_doubleMatrix& table = *GetTable();
    const int k = ColumnLength(table);
    if (k <= 0) return 0;
    const double* items = table.GetItems();
    const int count = table.GetSize();
    for (int start = 0; start + k <= count; start += k) {
        // Defaults to 0 so that a column with no exact 1.0, such as (0.5, 0.5), still yields a
        // state and the output keeps one entry per column.
        int state = 0;
        for (int j = 0; j < k; ++j) {
            // Exact comparison: only a stored 1.0 counts, which is what MakeDeterministic,
            // Randomize and SetResultingStates write.
            if (items[start + j] == 1.0) {
                state = j;
                break;
            }
        }
        out.Add(state);
    }
    return 0;
}

int ZUN_truthTable::GetResultingStateIds(ZUN_stringArray& out) const {
    ZUN_intArray states;
    // The status is not checked, since GetResultingStates returns 0 on every path.
    GetResultingStates(states);
    for (int state : states) out.Add(GetOutcomeId(state));
    return 0;
}

int ZUN_truthTable::SetResultingStates(const ZUN_intArray& states) {
    ZUN_doubleMatrix& table = *GetTable();
    const int k = GetNumberOfOutcomes();
    // The column count is the table size divided by the outcome count: for 3 outcomes and 12
    // entries, exactly 4 states are expected.
    if (k <= 0 || states.GetSize() != table.GetSize() / k) return ZUN_INVALID_VALUE;
    // Every state is checked before the table is cleared, so one bad entry leaves the table
    // unchanged.
    for (int state : states)
        if (state < 0 || state >= k) return ZUN_OUT_OF_RANGE;
    table.FillWith(0.0);
    double* items = table.GetItems();
    // Column c occupies entries c*k to c*k + k - 1; only its resulting state's entry becomes 1.0.
    for (int column = 0; column < states.GetSize(); ++column) items[column * k + states[column]] = 1.0;
    // Unlike Randomize, this edit asks the network to propagate a table change.
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_TABLE);
    return 0;
}

int ZUN_truthTable::SetResultingStates(const ZUN_stringArray& ids) {
    ZUN_intArray states;
    for (int i = 0; i < ids.GetSize(); ++i) {
        const int state = FindOutcome(ids.GetString(i));
        // The negative status from FindOutcome is returned as is, before any state is set.
        if (state < 0) return state;
        states.Add(state);
    }
    return SetResultingStates(states);
}

ZUN_truthTable* ZUN_truthTable::FindTemporalTruthTable(int order) const {
    // The cast yields null when the temporal definition is null or of another type, which the
    // callers turn into ZUN_WRONG_NODE_TYPE.
    return dynamic_cast<ZUN_truthTable*>(ZUN_nodeDef::GetTemporalDefinition(order));
}

int ZUN_truthTable::GetTemporalResultingStates(int order, ZUN_intArray& out) const {
    const ZUN_truthTable* temporal = FindTemporalTruthTable(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    return temporal->GetResultingStates(out);
}

int ZUN_truthTable::SetTemporalResultingStates(int order, const ZUN_intArray& states) {
    ZUN_truthTable* temporal = FindTemporalTruthTable(order);
    if (temporal == nullptr) return ZUN_WRONG_NODE_TYPE;
    return temporal->SetResultingStates(states);
}
