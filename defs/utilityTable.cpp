// The utility table: its shape under parent edits, normalisation, the test of
// dependence on a parent and the conversion into a chance node's table.
#include "defs/utilityTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/numbers.h"
#include "core/random.h"
#include "core/status.h"
#include "defs/expectedUtility.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// Smallest and largest entry; the table is never empty.
std::pair<double, double> Range(const ZUN_doubleMatrix& table) {
    const double* items = table.GetItems();
    // One pass finds both ends; dereferencing the results needs a non-empty table.
    const auto [low, high] = std::minmax_element(items, items + table.GetSize());
    return {*low, *high};
}

}  // namespace

ZUN_utility::ZUN_utility(ZUN_network* network, int handle) : ZUN_nodeDef(network, handle) { DefaultTable(); }

ZUN_utility::ZUN_utility(const ZUN_nodeDefParts& parts) : ZUN_nodeDef(parts) {
    const ZUN_doubleMatrix* table = parts.GetTable();
    // A record without a table, or with a zero-dimensional one, falls back to the default shape.
    if (table != nullptr && table->GetNumberOfDimensions() > 0) {
        table_ = *table;
        // The last (outcome) dimension is cut to size 1, leaving one utility per parent
        // configuration.
        table_.ResizeDimension(table_.GetNumberOfDimensions() - 1, 1);
    } else {
        DefaultTable();
    }
}

ZUN_utility::ZUN_utility(const ZUN_utility& other, ZUN_network* target)
    : ZUN_nodeDef(other, target), table_(other.table_) {}

ZUN_utility::~ZUN_utility() = default;

std::unique_ptr<ZUN_nodeDef> ZUN_utility::Clone(ZUN_network* target) const {
    return std::make_unique<ZUN_utility>(*this, target);
}

std::unique_ptr<ZUN_nodeVal> ZUN_utility::CreateValue() const {
    return std::make_unique<ZUN_expectedUtility>(GetNetwork(), GetHandle());
}

std::unique_ptr<ZUN_nodeVal> ZUN_utility::CreateValue(const ZUN_evidenceRecord& record) const {
    return std::make_unique<ZUN_expectedUtility>(record);
}

void ZUN_utility::DefaultTable() {
    ZUN_intArray sizes;
    const ZUN_network* network = GetNetwork();
    // Parents are read only while the handle is a node of the network; otherwise the table is the
    // single size-1 dimension.
    if (network != nullptr && network->GetNode(GetHandle()) != nullptr) {
        for (int parent : GetParents()) sizes.Add(GetNodeDefinition(parent)->GetSize());
    }
    // The trailing size-1 dimension holds the utility itself, after one dimension per parent sized
    // by that parent's definition; every entry starts at 1.0.
    sizes.Add(1);
    table_.Setup(sizes.Items(), sizes.GetSize());
    table_.FillWith(1.0);
}

int ZUN_utility::AddParent(int parent) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    return table_.InsertDimension(p, GetNodeDefinition(parent)->GetSize());
}

int ZUN_utility::RemoveParent(int parent) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    return table_.RemoveDimension(p);
}

int ZUN_utility::OnParentOutcomeAdded(int parent, int pos) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    // A refused position leaves the table as it was.
    return table_.InsertNewState(p, pos, 0.0);
}

int ZUN_utility::OnParentOutcomeRemoved(int parent, int pos) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    return table_.EraseState(p, pos);
}

int ZUN_utility::OnParentOutcomesReordered(int parent, const ZUN_intArray& order) {
    const int p = FindParentPosition(parent);
    if (p < 0) return p;
    return table_.ReorderStates(p, order);
}

int ZUN_utility::ReorderParents(const ZUN_intArray& order) {
    ZUN_intArray extended(order);
    // The trailing utility dimension stays in place by appending its own index: order (1, 0)
    // becomes (1, 0, 2).
    extended.Add(order.GetSize());
    return table_.ReorderDimensions(extended);
}

int ZUN_utility::DependsOnParent(int parentPos, bool& depends, double tolerance) {
    const int dimensions = table_.GetNumberOfDimensions();
    if (parentPos < 0 || parentPos >= dimensions) return ZUN_OUT_OF_RANGE;
    const auto [low, high] = Range(table_);
    const double range = high - low;
    depends = false;
    const int states = table_.GetSizeOfDimension(parentPos);
    // A parent with a single state cannot make a difference, so depends stays false.
    if (states < 2) return 0;

    const int stride = table_.GetStrides()[parentPos];
    const double* items = table_.GetItems();
    ZUN_matrixCursor cursor(table_);
    // The cursor walks every configuration of the other parents with this parent and the utility
    // dimension fixed at 0; base is then the entry for the parent's first state, and state j lies
    // j strides further on.
    cursor.LockDimension(parentPos, 0);
    cursor.LockDimension(dimensions - 1, 0);
    cursor.GoFirst();
    do {
        const int base = cursor.GetIndex();
        for (int j = 1; j < states; ++j) {
            // Differences are measured against the table's whole range: with range 10 and
            // tolerance 0.05, a gap of 0.6 counts and one of 0.4 does not; the first such gap ends
            // the search.
            if (std::fabs(items[base + j * stride] - items[base]) / range > tolerance) {
                depends = true;
                return 0;
            }
        }
    } while (cursor.Next(table_) == 0);
    return 0;
}

int ZUN_utility::MakeUniform() {
    ZUN_changeGuard guard(*GetNetwork(), true);
    // All utilities become 1.0, the same values as the default table.
    table_.FillWith(1.0);
    return 0;
}

int ZUN_utility::Randomize(ZUN_random& generator) {
    ZUN_changeGuard guard(*GetNetwork(), true);
    double* items = table_.GetItems();
    const int count = table_.GetSize();
    for (int i = 0; i < count; ++i) items[i] = generator.NextDouble();
    return 0;
}

int ZUN_utility::GetParts(ZUN_nodeDefParts& parts) {
    ZUN_intArray sizes(table_.GetSizes());
    // The chance table keeps the parent dimensions and has two outcomes in place of the size-1
    // utility dimension, so utility i maps to the pair starting at entry 2i.
    sizes[sizes.GetSize() - 1] = 2;
    ZUN_doubleMatrix chance;
    const int status = chance.Setup(sizes.Items(), sizes.GetSize());
    if (status != 0) return status;

    const auto [low, high] = Range(table_);
    const double* utilities = table_.GetItems();
    double* column = chance.GetItems();
    const int count = table_.GetSize();
    for (int i = 0; i < count; ++i, column += 2) {
        // Utilities are rescaled to [0, 1] as the first outcome's probability: with low 2 and high
        // 6, a utility of 5 gives (0.75, 0.25); a constant table gives 0.5 everywhere.
        const double rated = low == high ? 0.5 : (utilities[i] - low) / (high - low);
        column[0] = rated;
        column[1] = 1.0 - rated;
    }
    // The built table goes to the record; the utility table itself is not altered.
    parts.GiveTable(std::move(chance));
    return 0;
}

double ZUN_utility::GetMinUtility() const { return Range(table_).first; }

double ZUN_utility::GetMaxUtility() const { return Range(table_).second; }

int ZUN_utility::NormalizeUtilities() {
    const auto [low, high] = Range(table_);
    // A table already spanning exactly 0 to 1 is left alone and no propagation is requested.
    if (low == 0.0 && high == 1.0) return 0;
    double* items = table_.GetItems();
    const int count = table_.GetSize();
    // A constant table becomes all 1.0 instead of being divided by a zero range.
    if (low == high) {
        std::fill(items, items + count, 1.0);
    } else {
        const double range = high - low;
        for (int i = 0; i < count; ++i) {
            // Entries holding ZUN_UNDEFINED_MARKER keep it; the others map linearly, so with low
            // -4 and high 6 a value of 1 becomes 0.5.
            if (items[i] != ZUN_UNDEFINED_MARKER) items[i] = (items[i] - low) / range;
        }
    }
    GetNetwork()->PropagateAfterDefinitionChange(GetHandle(), ZUN_CHANGE_TABLE);
    return 0;
}
