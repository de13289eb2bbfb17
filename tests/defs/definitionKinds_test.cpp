// What every discrete definition kind shares: copies, parent and outcome edits,
// fixed outcome lists, the arc rule and type changes. Every kind runs one edit
// script against a reference model written here from the edit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "core/status.h"
#include "defs/cast.h"
#include "defs/demorgan.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "defs/utilityTable.h"
#include "defs_test_util.h"

using namespace defs_test;

namespace {

enum class Layout {
    kCells,      // one entry per (parent states, own outcome): CPT, truth table, utility
    kBlocks,     // one row per parent outcome, then a leak row: noisy-MAX, noisy-adder
    kPerParent,  // one pair per parent: CAST weights, DeMorgan type and weight
    kNone,       // no table: decision
};

struct Kind {
    int type;
    const char* name;
    Layout layout;
    std::vector<std::string> ids;  // of a new node; empty for a node without outcomes
    bool fixedOutcomes;            // the outcome list cannot be edited
};

const Kind kKinds[] = {
    {ZUN_CPT, "CPT", Layout::kCells, {"State0", "State1"}, false},
    {ZUN_TRUTHTABLE, "TRUTHTABLE", Layout::kCells, {"State0", "State1"}, false},
    {ZUN_NOISY_MAX, "NOISY_MAX", Layout::kBlocks, {"State0", "State1"}, false},
    {ZUN_NOISY_ADDER, "NOISY_ADDER", Layout::kBlocks, {"State0", "State1"}, false},
    {ZUN_CAST, "CAST", Layout::kPerParent, {"True", "False"}, true},
    {ZUN_DEMORGAN, "DEMORGAN", Layout::kPerParent, {"True", "False"}, true},
    {ZUN_LIST, "LIST", Layout::kNone, {"Choice0", "Choice1"}, false},
    {ZUN_TABLE, "TABLE", Layout::kCells, {}, true},
};

bool IsQualitative(int type) { return type == ZUN_CAST || type == ZUN_DEMORGAN; }

// The arc rule: a utility feeds nothing (multi-attribute nodes are not built);
// CAST and DeMorgan nodes connect only to nodes of their own kind.
bool ArcAllowed(int parent, int child) {
    if (parent == ZUN_TABLE) return false;
    if (IsQualitative(parent) || IsQualitative(child)) return parent == child;
    return true;
}

using Row = std::vector<double>;

std::vector<int> Inverse(const std::vector<int>& order) {
    std::vector<int> inverse(order.size());
    for (size_t k = 0; k < order.size(); ++k) inverse[static_cast<size_t>(order[k])] = static_cast<int>(k);
    return inverse;
}

// A run summing exactly to 1 stays, one summing to 0 becomes uniform, any other is scaled.
void NormaliseRow(Row& row) {
    const double sum = std::accumulate(row.begin(), row.end(), 0.0);
    if (sum == 1.0) return;
    for (double& v : row) v = sum == 0.0 ? 1.0 / static_cast<double>(row.size()) : v * (1.0 / sum);
}

// The table of one node of the given kind, moved edit by edit. Parents are
// known by handle, so reordering them changes only the flat order.
class Reference {
public:
    explicit Reference(const Kind& kind) : kind_(kind), ids_(kind.ids), own_(kind.ids.empty() ? 1 : 2) {
        // A CPT starts uniform, a truth table at its first outcome, a utility at 1.
        for (int j = 0; j < own_ && kind.layout == Layout::kCells; ++j)
            cells_[{{}, j}] = kind.type == ZUN_TRUTHTABLE ? (j == 0) : kind.type == ZUN_TABLE ? 1.0 : 1.0 / own_;
        if (kind.layout == Layout::kBlocks) leak_ = Row(static_cast<size_t>(own_), 1.0 / own_);
        distinguished_ = own_ - 1;
    }

    // The table in the engine's storage order: columns with the last parent
    // fastest, or each parent's rows in parent order and the leak row last.
    std::vector<double> Flat() const {
        std::vector<double> flat;
        for (const auto& states : Columns())
            for (int j = 0; j < own_ && kind_.layout == Layout::kCells; ++j) flat.push_back(cells_.at({states, j}));
        for (int p : parents_)
            if (blocks_.count(p) != 0)
                for (const Row& row : blocks_.at(p)) flat.insert(flat.end(), row.begin(), row.end());
        flat.insert(flat.end(), leak_.begin(), leak_.end());
        return flat;
    }
    // Overwrites the table with these values, read in the flat order.
    void Assign(const std::vector<double>& values) {
        size_t i = 0;
        for (const auto& states : Columns())
            for (int j = 0; j < own_ && kind_.layout == Layout::kCells; ++j) cells_[{states, j}] = values.at(i++);
        for (int p : parents_)
            for (Row& row : blocks_[p])
                for (double& v : row) v = values.at(i++);
        for (double& v : leak_) v = values.at(i++);
    }
    std::vector<int> CptSizes() const {
        std::vector<int> sizes;
        for (int p : parents_) sizes.push_back(size_.at(p));
        sizes.push_back(own_);
        return sizes;
    }

    // A new parent: a table repeats its columns (a CPT's are then normalised);
    // the noisy kinds normalise their rows and give the new parent uniform
    // rows, the last the unit row at the last outcome; CAST weights start at 0,
    // a DeMorgan parent as a cause of weight 0.
    void AddParent(int p, int m) {
        std::map<Cell, double> cells;
        for (const auto& entry : cells_)
            for (int s = 0; s < m; ++s) {
                Cell cell = entry.first;
                cell.first[p] = s;
                cells[cell] = entry.second;
            }
        cells_ = cells;
        if (kind_.layout == Layout::kBlocks) {
            ForEachRow(NormaliseRow);
            blocks_[p] = Rows(static_cast<size_t>(m), Row(static_cast<size_t>(own_), 1.0 / own_));
            blocks_[p].back() = Unit(own_ - 1);
            parentDistinguished_[p] = m - 1;
            strengths_[p].resize(static_cast<size_t>(m));
            std::iota(strengths_[p].begin(), strengths_[p].end(), 0);
        }
        if (kind_.layout == Layout::kPerParent)
            blocks_[p] = {{kind_.type == ZUN_DEMORGAN ? ZUN_DEMORGAN_CAUSE : 0.0, 0.0}};
        parents_.push_back(p);
        size_[p] = m;
        if (Normalises()) NormaliseColumns();
    }
    // A removed parent: a table keeps the columns of its first outcome; the
    // other kinds drop what belonged to it.
    void RemoveParent(int p) {
        std::map<Cell, double> cells;
        for (const auto& entry : cells_) {
            Cell cell = entry.first;
            if (cell.first.at(p) == 0 && cell.first.erase(p)) cells[cell] = entry.second;
        }
        cells_ = cells;
        blocks_.erase(p);
        parents_.erase(std::find(parents_.begin(), parents_.end(), p));
    }
    void ReorderParents(const std::vector<int>& handles) { parents_ = handles; }

    // Parent p gains outcome pos. Table columns for it are 0 (a CPT's become
    // uniform). Noisy-MAX puts it in the strength order where pos stood, with a
    // uniform row, or, appended, last with the unit row that makes it the
    // distinguished one; noisy-adder gets a unit row at its distinguished
    // outcome, the parent's distinguished outcome moving with the outcomes after it.
    void ParentOutcomeInserted(int p, int pos) {
        RemapParent(p, [pos](int s) { return s < pos ? s : s + 1; });
        const int m = size_[p]++;
        for (const auto& states : Columns())
            for (int j = 0; j < own_ && states.at(p) == pos && kind_.layout == Layout::kCells; ++j)
                cells_[{states, j}] = 0.0;
        if (Normalises()) NormaliseColumns();
        Rows& block = blocks_[p];
        if (kind_.type == ZUN_NOISY_MAX) {
            std::vector<int>& strengths = strengths_[p];
            const long k = std::find(strengths.begin(), strengths.end(), pos) - strengths.begin();
            block.insert(block.begin() + k, k < m ? Row(static_cast<size_t>(own_), 1.0 / own_) : Unit(own_ - 1));
            for (int& outcome : strengths) outcome += outcome >= pos;
            strengths.insert(strengths.begin() + k, pos);
        }
        if (kind_.type == ZUN_NOISY_ADDER) {
            block.insert(block.begin() + pos, Unit(distinguished_));
            parentDistinguished_[p] += parentDistinguished_[p] >= pos;
        }
    }
    // Parent p loses outcome pos. Noisy-MAX drops the row standing for it and
    // makes the block's last row the unit row; noisy-adder drops row pos and,
    // when it was the distinguished one, makes outcome 0 distinguished.
    void ParentOutcomeRemoved(int p, int pos) {
        RemapParent(p, [pos](int s) { return s < pos ? s : (s == pos ? -1 : s - 1); });
        --size_[p];
        Rows& block = blocks_[p];
        if (kind_.type == ZUN_NOISY_MAX) {
            std::vector<int>& strengths = strengths_[p];
            const auto at = std::find(strengths.begin(), strengths.end(), pos);
            block.erase(block.begin() + (at - strengths.begin()));
            strengths.erase(at);
            for (int& outcome : strengths) outcome -= outcome > pos;
            block.back() = Unit(own_ - 1);
        }
        if (kind_.type == ZUN_NOISY_ADDER) {
            block.erase(block.begin() + pos);
            int& d = parentDistinguished_[p];
            if (d == pos) block[0] = Unit(distinguished_);
            d = d == pos ? 0 : d - (d > pos);
        }
    }
    // order[k] = old outcome of p now at k. Noisy-MAX keeps its rows and
    // relabels the outcomes of its strength order; noisy-adder moves the rows
    // with the outcomes.
    void ParentOutcomesReordered(int p, const std::vector<int>& order) {
        const std::vector<int> moved = Inverse(order);
        RemapParent(p, [&moved](int s) { return moved[static_cast<size_t>(s)]; });
        for (int& outcome : strengths_[p]) outcome = moved[static_cast<size_t>(outcome)];
        if (kind_.type != ZUN_NOISY_ADDER) return;
        const Rows old = blocks_[p];
        for (size_t k = 0; k < order.size(); ++k) blocks_[p][k] = old[static_cast<size_t>(order[k])];
        parentDistinguished_[p] = moved[static_cast<size_t>(parentDistinguished_[p])];
    }

    // A new own outcome: 0.0 everywhere, nothing renormalised; the noisy kinds
    // then rewrite their fixed rows.
    void OwnOutcomeInserted(int pos, const char* id) {
        ids_.insert(ids_.begin() + pos, id);
        RemapOwn([pos](int j) { return j < pos ? j : j + 1; }, own_ + 1);
        for (const auto& states : Columns())
            if (kind_.layout == Layout::kCells) cells_[{states, pos}] = 0.0;
        ForEachRow([pos](Row& row) { row.insert(row.begin() + pos, 0.0); });
        distinguished_ += distinguished_ >= pos;
        ImposeFixedRows();
    }
    // The mass of the removed outcome is dropped, nothing renormalised; a
    // removed distinguished outcome of the noisy-adder passes to the last one.
    void OwnOutcomeRemoved(int pos) {
        ids_.erase(ids_.begin() + pos);
        RemapOwn([pos](int j) { return j < pos ? j : (j == pos ? -1 : j - 1); }, own_ - 1);
        ForEachRow([pos](Row& row) { row.erase(row.begin() + pos); });
        distinguished_ = distinguished_ == pos ? own_ - 1 : distinguished_ - (distinguished_ > pos);
        ImposeFixedRows();
    }
    // order[k] = old outcome now at k; fixed rows of the noisy kinds stay as they are.
    void OwnOutcomesReordered(const std::vector<int>& order) {
        const std::vector<std::string> ids = ids_;
        for (size_t k = 0; k < order.size(); ++k) ids_[k] = ids[static_cast<size_t>(order[k])];
        const std::vector<int> moved = Inverse(order);
        RemapOwn([&moved](int j) { return moved[static_cast<size_t>(j)]; }, own_);
        const std::vector<Row*> fixed = FixedRows();
        ForEachRow([&](Row& row) {
            if (std::find(fixed.begin(), fixed.end(), &row) != fixed.end()) return;
            const Row old = row;
            for (size_t k = 0; k < order.size(); ++k) row[k] = old[static_cast<size_t>(order[k])];
        });
        distinguished_ = moved[static_cast<size_t>(distinguished_)];
    }
    void Rename(int pos, const char* id) { ids_[static_cast<size_t>(pos)] = id; }

    const std::vector<std::string>& Ids() const { return ids_; }
    const std::vector<int>& Parents() const { return parents_; }
    int Own() const { return own_; }
    int Distinguished() const { return distinguished_; }
    int ParentDistinguished(int p) const { return parentDistinguished_.at(p); }
    const std::vector<int>& Strengths(int p) const { return strengths_.at(p); }

private:
    using Cell = std::pair<std::map<int, int>, int>;  // parent handle -> state, own outcome

    bool Normalises() const { return kind_.type == ZUN_CPT || kind_.type == ZUN_TRUTHTABLE; }
    Row Unit(int j) const {
        Row row(static_cast<size_t>(own_), 0.0);
        row[static_cast<size_t>(j)] = 1.0;
        return row;
    }
    void NormaliseColumns() {
        for (const auto& states : Columns()) {
            Row column;
            for (int j = 0; j < own_; ++j) column.push_back(cells_.at({states, j}));
            NormaliseRow(column);
            for (int j = 0; j < own_; ++j) cells_[{states, j}] = column[static_cast<size_t>(j)];
        }
    }
    // Every parent configuration in storage order, last parent fastest.
    std::vector<std::map<int, int>> Columns() const {
        std::vector<std::map<int, int>> columns{{}};
        for (int p : parents_) {
            std::vector<std::map<int, int>> next;
            for (const auto& column : columns)
                for (int s = 0; s < size_.at(p); ++s) {
                    next.push_back(column);
                    next.back()[p] = s;
                }
            columns = next;
        }
        return columns;
    }
    template <class Map>
    void RemapParent(int p, Map map) {
        std::map<Cell, double> cells;
        for (const auto& entry : cells_) {
            Cell cell = entry.first;
            if ((cell.first[p] = map(cell.first[p])) >= 0) cells[cell] = entry.second;
        }
        cells_ = cells;
    }
    template <class Map>
    void RemapOwn(Map map, int own) {
        std::map<Cell, double> cells;
        for (const auto& entry : cells_)
            if (map(entry.first.second) >= 0) cells[{entry.first.first, map(entry.first.second)}] = entry.second;
        cells_ = cells;
        own_ = own;
    }
    template <class Visit>
    void ForEachRow(Visit visit) {
        if (kind_.layout != Layout::kBlocks) return;
        for (auto& block : blocks_)
            for (Row& row : block.second) visit(row);
        visit(leak_);
    }
    // The rows the noisy kinds prescribe: noisy-MAX a block's last row (unit
    // at the last outcome), noisy-adder the row of the parent's distinguished
    // outcome (unit at the own distinguished outcome).
    std::vector<Row*> FixedRows() {
        std::vector<Row*> rows;
        for (auto& block : blocks_)
            if (kind_.layout == Layout::kBlocks)
                rows.push_back(kind_.type == ZUN_NOISY_MAX
                                   ? &block.second.back()
                                   : &block.second[static_cast<size_t>(parentDistinguished_.at(block.first))]);
        return rows;
    }
    void ImposeFixedRows() {
        for (Row* row : FixedRows()) *row = Unit(kind_.type == ZUN_NOISY_MAX ? own_ - 1 : distinguished_);
    }

    const Kind& kind_;
    std::vector<std::string> ids_;
    int own_;
    std::vector<int> parents_;
    std::map<int, int> size_;
    std::map<Cell, double> cells_;
    std::map<int, Rows> blocks_;  // by parent handle
    Row leak_;
    std::map<int, int> parentDistinguished_;     // noisy-adder
    int distinguished_;                          // noisy-adder
    std::map<int, std::vector<int>> strengths_;  // noisy-MAX: block row k stands for outcome strengths_[p][k]
};

std::vector<double> TableOf(const ZUN_nodeDef& definition) {
    std::vector<double> flat;
    if (const auto* cast = dynamic_cast<const ZUN_cast*>(&definition))
        for (int i = 0; i < cast->GetPositiveWeights().GetSize(); ++i)
            flat.insert(flat.end(), {cast->GetPositiveWeights()[i], cast->GetNegativeWeights()[i]});
    if (const auto* demorgan = dynamic_cast<const ZUN_demorgan*>(&definition))
        for (int i = 0; i < demorgan->GetParentTypes().GetSize(); ++i)
            flat.insert(flat.end(),
                        {static_cast<double>(demorgan->GetParentTypes()[i]), demorgan->GetParentWeights()[i]});
    const ZUN_doubleMatrix* table = definition.GetTable();
    return table == nullptr ? flat : velom_test::ValuesOf(*table);
}

std::vector<double> CptValues(ZUN_nodeDef& definition) {
    const ZUN_doubleMatrix* cpt = definition.GetDefinition();
    return cpt == nullptr ? std::vector<double>{} : velom_test::ValuesOf(*cpt);
}

// Writes distinct values of the right shape into the definition and the
// reference: unnormalised columns and free rows (fixed noisy rows kept as the
// model has them), resulting states for a truth table, in-range weights and
// every parent type for CAST and DeMorgan.
void FillDistinct(ZUN_network& net, int h, Reference& reference) {
    ZUN_nodeDef& definition = *net.GetNode(h)->GetDefinition();
    const std::vector<double> current = reference.Flat();
    std::vector<double> values(current.size());
    const size_t own = static_cast<size_t>(reference.Own()), rows = values.size() / own;
    const int type = definition.GetType();
    // A CPT's first column is all zero: normalising makes it uniform.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = type == ZUN_CPT && i < own ? 0.0 : 0.05 * static_cast<double>((i * 7) % 13 + 1);
    if (type == ZUN_LIST) return;
    if (type == ZUN_TRUTHTABLE) {
        std::vector<int> states;
        for (size_t c = 0; c < rows; ++c) {
            states.push_back(static_cast<int>((2 * c + 1) % own));
            for (size_t j = 0; j < own; ++j) values[c * own + j] = j == static_cast<size_t>(states.back());
        }
        ASSERT_EQ(ZUN_OK, dynamic_cast<ZUN_truthTable&>(definition).SetResultingStates(ToIntArray(states)));
    } else if (type == ZUN_NOISY_MAX || type == ZUN_NOISY_ADDER) {
        for (size_t r = 0; r + 1 < rows; ++r)
            if (std::count(current.begin() + r * own, current.begin() + (r + 1) * own, 0.0) == long(own - 1))
                std::copy(current.begin() + r * own, current.begin() + (r + 1) * own, values.begin() + r * own);
        ZUN_doubleMatrix parameters = *definition.GetTable();
        ASSERT_EQ(ZUN_OK, parameters.SetData(values));
        ASSERT_EQ(ZUN_OK, dynamic_cast<ZUN_ciDef&>(definition).SetParameters(parameters));
    } else if (IsQualitative(type)) {
        std::vector<double> first, second;
        for (size_t i = 0; i < values.size() / 2; ++i) {
            first.push_back(type == ZUN_CAST ? 0.1 * static_cast<double>(i + 1) : static_cast<double>(i % 4));
            second.push_back((type == ZUN_CAST ? -0.1 : 0.1) * static_cast<double>(i + 2));
            values[2 * i] = first.back();
            values[2 * i + 1] = second.back();
        }
        if (auto* cast = dynamic_cast<ZUN_cast*>(&definition)) {
            ASSERT_EQ(ZUN_OK, cast->SetPositiveWeights(velom_test::ToDoubleArray(first)));
            ASSERT_EQ(ZUN_OK, cast->SetNegativeWeights(velom_test::ToDoubleArray(second)));
        } else {
            auto& demorgan = dynamic_cast<ZUN_demorgan&>(definition);
            ASSERT_EQ(ZUN_OK, demorgan.SetParentTypes(ToIntArray(std::vector<int>(first.begin(), first.end()))));
            ASSERT_EQ(ZUN_OK, demorgan.SetParentWeights(velom_test::ToDoubleArray(second)));
        }
    } else {
        ASSERT_EQ(ZUN_OK, definition.SetDefinition(values));
    }
    reference.Assign(values);
}

// NaN, infinite and negative entries are refused by every setter of the
// table with -2 and one log entry naming the node, the table staying bit for
// bit as it was; a utility takes negative values. Sums are not checked, and a
// cell marker (a tiny positive number) passes. Accepted values are undone.
void ExpectValuesChecked(ZUN_network& net, int h) {
    ZUN_nodeDef& definition = *net.GetNode(h)->GetDefinition();
    const ZUN_doubleMatrix& table = *std::as_const(definition).GetTable();
    const ZUN_doubleMatrix before = table;
    const bool utility = definition.GetType() == ZUN_TABLE;
    auto* noisy = dynamic_cast<ZUN_ciDef*>(&definition);
    auto* noisyMax = dynamic_cast<ZUN_noisyMAX*>(&definition);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double first, second;
        int refusedAt;  // -1: accepted
        const char* shown;
    } entries[] = {{0.2, nan, 1, "NaN"},
                   {0.2, inf, 1, "inf"},
                   {0.2, -inf, 1, "-inf"},
                   {-0.5, 1.5, utility ? -1 : 0, "-0.5"},
                   {0.3, 0.3, -1, ""},
                   {2 * DBL_MIN, 1.0, -1, ""}};
    const std::string kind = utility ? "finite utility" : "probability";
    for (const auto& entry : entries) {
        SCOPED_TRACE(::testing::Message() << entry.first << ", " << entry.second);
        ZUN_doubleMatrix values = before;
        values.GetItems()[0] = entry.first;
        values.GetItems()[1] = entry.second;
        const std::vector<double> flat = ValuesOf(values);
        std::vector<std::function<int()>> setters = {
            [&] { return definition.SetDefinition(values); },
            [&] { return definition.SetDefinition(velom_test::ToDoubleArray(flat)); },
            [&] { return definition.SetDefinition(flat); }};
        if (noisy != nullptr) {
            setters.push_back([&] { return noisy->SetParameters(values); });
            setters.push_back([&] { return noisy->SetParameters(velom_test::ToDoubleArray(flat)); });
        }
        if (noisyMax != nullptr) setters.push_back([&] { return noisyMax->SetHenrionProbabilities(values); });
        for (size_t i = 0; i < setters.size(); ++i) {
            SCOPED_TRACE("setter " + std::to_string(i));
            const int logged = net.Logger().GetNumberOfErrors();
            if (entry.refusedAt < 0) {
                EXPECT_EQ(ZUN_OK, setters[i]());
                ASSERT_EQ(ZUN_OK, definition.SetDefinition(before));
                continue;
            }
            EXPECT_EQ(ZUN_OUT_OF_RANGE, setters[i]());
            ASSERT_EQ(before.GetSize(), table.GetSize());
            const size_t bytes = sizeof(double) * static_cast<size_t>(table.GetSize());
            EXPECT_EQ(0, std::memcmp(before.GetItems(), table.GetItems(), bytes));
            ASSERT_EQ(logged + 1, net.Logger().GetNumberOfErrors());
            EXPECT_EQ("Entry " + std::to_string(entry.refusedAt) + " of the table of node [Y] is not a " + kind + " (" +
                          entry.shown + ")",
                      net.Logger().GetLastErrorMessage());
        }
    }
}

// The table with dimension dim relabelled: new index k holds old index order[k].
std::vector<double> PermuteDimension(const std::vector<double>& table, const std::vector<int>& sizes, size_t dim,
                                     const std::vector<int>& order) {
    size_t inner = 1;
    for (size_t d = dim + 1; d < sizes.size(); ++d) inner *= static_cast<size_t>(sizes[d]);
    std::vector<double> permuted(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const size_t k = i / inner % static_cast<size_t>(sizes[dim]);
        permuted[i] = table[i + (static_cast<size_t>(order[k]) - k) * inner];
    }
    return permuted;
}

void ExpectMatches(ZUN_network& net, int h, const Reference& reference, const std::string& step) {
    SCOPED_TRACE(step);
    ZUN_nodeDef& definition = *net.GetNode(h)->GetDefinition();
    EXPECT_EQ(reference.Parents(), ToVector(net.GetNode(h)->GetParents()));
    if (!reference.Ids().empty()) {
        EXPECT_EQ(reference.Ids(), Ids(definition));
    }
    const std::vector<double> expected = reference.Flat(), actual = TableOf(definition);
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_DOUBLE_EQ(expected[i], actual[i]) << "entry " << i;
    if (const ZUN_doubleMatrix* cpt = definition.GetDefinition()) {
        EXPECT_EQ(reference.CptSizes(), ToVector(cpt->GetSizes()));
    }
    const auto* noisyMax = dynamic_cast<ZUN_noisyMAX*>(&definition);
    const auto* adder = dynamic_cast<ZUN_noisyAdder*>(&definition);
    if (adder != nullptr) { EXPECT_EQ(reference.Distinguished(), adder->GetDistinguishedState()); }
    for (int i = 0; i < static_cast<int>(reference.Parents().size()); ++i) {
        const int p = reference.Parents()[static_cast<size_t>(i)];
        if (noisyMax != nullptr) {
            EXPECT_EQ(reference.Strengths(p), ToVector(noisyMax->GetParentOutcomeStrengths(i)));
        }
        if (adder != nullptr) { EXPECT_EQ(reference.ParentDistinguished(p), adder->GetParentDistinguishedState(i)); }
    }
}

class DefinitionKind : public ::testing::TestWithParam<Kind> {
protected:
    const Kind& kind() const { return GetParam(); }
    // A parent for a node of this kind: a CPT of m outcomes, or a node of the
    // same qualitative kind (always two outcomes).
    int AddParentNode(ZUN_network& net, const char* id, int m) const {
        return IsQualitative(kind().type) ? net.AddNode(kind().type, id) : AddCpt(net, id, m);
    }
    int ParentSize(int m) const { return IsQualitative(kind().type) ? 2 : m; }
};

TEST_P(DefinitionKind, EditScriptFollowsTheReference) {
    ZUN_network net;
    const int y = net.AddNode(kind().type, "Y");
    const int a = AddParentNode(net, "A", 3), b = AddParentNode(net, "B", 2), c = AddParentNode(net, "C", 2);
    const int stranger = AddParentNode(net, "S", 2);
    Reference model(kind());
    ZUN_nodeDef& def = *net.GetNode(y)->GetDefinition();
    ZUN_nodeDef& parentA = *net.GetNode(a)->GetDefinition();
    EXPECT_EQ(kind().type, def.GetType());
    EXPECT_STREQ(kind().name, def.GetTypeName());
    if (kind().ids.empty()) {
        EXPECT_EQ(ZUN_WRONG_NODE_TYPE, def.GetNumberOfOutcomes());
        EXPECT_EQ(ZUN_DIAG_AUXILIARY, net.GetNode(y)->GetFlags());
    }
    // A clone into another network and a copy of the network keep their own table and ids.
    ZUN_network other;
    std::unique_ptr<ZUN_nodeDef> clone;
    std::unique_ptr<ZUN_network> copy;
    std::unique_ptr<Reference> copied;  // the model as the copies were taken
    const bool list = kind().type == ZUN_LIST, own = !kind().fixedOutcomes, cptParents = !IsQualitative(kind().type);
    const bool max = kind().type == ZUN_NOISY_MAX;
    // Noisy-MAX permutes a parent's strength order by position (new entry k is
    // old entry order[k]) without moving rows, which the relabelling reference
    // model matches only for an order that is its own inverse.
    const std::vector<int> parentOrder = max ? std::vector<int>{1, 0, 3, 2} : std::vector<int>{2, 0, 3, 1};
    std::vector<double> cptBefore;
    const int stale = list ? ZUN_OK : ZUN_OUT_OF_RANGE, badOrder = list ? ZUN_WRONG_NODE_TYPE : ZUN_OUT_OF_RANGE;
    // A fixed outcome list refuses every edit of it and keeps its table.
    auto OwnCode = [own](int code) { return own ? code : ZUN_WRONG_NODE_TYPE; };
    auto OwnEdit = [own](std::function<void()> edit) { return own ? edit : [] {}; };
    struct Step {
        const char* name;
        bool applies;
        std::function<int()> engine;  // the edit; its code must be `code`
        int code;
        std::function<void()> reference = [] {};  // the same edit on the model
    };
    const Step steps[] = {
        {"own outcome added", true, [&] { return def.AddOutcome("third"); }, OwnCode(ZUN_OK),
         OwnEdit([&] { model.OwnOutcomeInserted(2, "third"); })},
        {"parent A", true, [&] { return net.AddArc(a, y); }, ZUN_OK, [&] { model.AddParent(a, ParentSize(3)); }},
        {"parent B", true, [&] { return net.AddArc(b, y); }, ZUN_OK, [&] { model.AddParent(b, 2); }},
        {"filled", true, [] { return ZUN_OK; }, ZUN_OK, [&] { FillDistinct(net, y, model); }},
        {"values checked", kind().layout == Layout::kCells || kind().layout == Layout::kBlocks,
         [&] { return ZUN_OK; }, ZUN_OK, [&] { ExpectValuesChecked(net, y); }},
        {"copied", true, [] { return ZUN_OK; }, ZUN_OK,
         [&] {
             clone = def.Clone(&other);
             copy = std::make_unique<ZUN_network>(net);
             copied = std::make_unique<Reference>(model);
         }},
        // Handles that are not parents and orders that are no permutation are
        // refused and change nothing; a decision accepts parent calls without work.
        {"stranger added", true, [&] { return def.AddParent(stranger); }, stale},
        {"stranger removed", true, [&] { return def.RemoveParent(stranger); }, stale},
        {"repeated order", true, [&] { return def.ReorderParents(ToIntArray({0, 0})); }, badOrder},
        {"long order", true, [&] { return def.ReorderParents(ToIntArray({1, 0, 2})); }, badOrder},
        // A decision's informational parents keep their order.
        {"parents reordered", true, [&] { return net.ChangeOrderOfParents(y, ToIntArray({b, a})); },
         list ? ZUN_WRONG_NODE_TYPE : ZUN_OK,
         [&] { model.ReorderParents(list ? std::vector<int>{a, b} : std::vector<int>{b, a}); }},
        {"parent C renormalises", true, [&] { return net.AddArc(c, y); }, ZUN_OK, [&] { model.AddParent(c, 2); }},
        {"filled again", true, [] { return ZUN_OK; }, ZUN_OK, [&] { FillDistinct(net, y, model); }},
        // Every column of a CPT, the last one too, is drawn anew as a distribution.
        {"randomized", kind().type == ZUN_CPT,
         [&] {
             cptBefore = CptValues(def);
             ZUN_random generator(5);
             return def.Randomize(generator);
         },
         ZUN_OK,
         [&] {
             const std::vector<double> drawn = CptValues(def);
             const size_t own = static_cast<size_t>(model.Own());
             ASSERT_EQ(cptBefore.size(), drawn.size());
             for (size_t column = 0; column < drawn.size(); column += own) {
                 const auto first = drawn.begin() + static_cast<long>(column), last = first + static_cast<long>(own);
                 EXPECT_NEAR(1.0, std::accumulate(first, last, 0.0), 1e-12) << "column " << column / own;
                 EXPECT_FALSE(std::equal(first, last, cptBefore.begin() + static_cast<long>(column)))
                     << "column " << column / own << " kept its values";
             }
             FillDistinct(net, y, model);
         }},
        {"parents cycled", !list, [&] { return net.ChangeOrderOfParents(y, ToIntArray({a, c, b})); }, ZUN_OK,
         [&] { model.ReorderParents({a, c, b}); }},
        {"A outcome inserted first", cptParents, [&] { return parentA.InsertOutcome(0, "zero"); }, ZUN_OK,
         [&] { model.ParentOutcomeInserted(a, 0); }},
        {"refilled", cptParents, [] { return ZUN_OK; }, ZUN_OK, [&] { FillDistinct(net, y, model); }},
        {"A outcome appended", cptParents, [&] { return parentA.AddOutcome("last"); }, ZUN_OK,
         [&] { model.ParentOutcomeInserted(a, 4); }},
        {"A outcome removed", cptParents, [&] { return parentA.RemoveOutcome(2); }, ZUN_OK,
         [&] { model.ParentOutcomeRemoved(a, 2); }},
        {"refilled before the reorder", cptParents, [] { return ZUN_OK; }, ZUN_OK,
         [&] { FillDistinct(net, y, model); cptBefore = CptValues(def); }},
        {"A outcomes reordered", cptParents,
         [&] { return parentA.ChangeOrderOfOutcomes(ToIntArray(parentOrder)); }, ZUN_OK,
         [&] { model.ParentOutcomesReordered(a, parentOrder); }},
        // Relabelling a parent's outcomes permutes that dimension of the CPT and changes nothing else.
        {"CPT relabelled", cptParents, [] { return ZUN_OK; }, ZUN_OK,
         [&] {
             const auto dim = std::find(model.Parents().begin(), model.Parents().end(), a) - model.Parents().begin();
             EXPECT_EQ(PermuteDimension(cptBefore, model.CptSizes(), static_cast<size_t>(dim), parentOrder),
                       CptValues(def));
         }},
        {"A's first outcome removed", cptParents, [&] { return parentA.RemoveOutcome(0); }, ZUN_OK,
         [&] { model.ParentOutcomeRemoved(a, 0); }},
        {"refilled for own edits", true, [] { return ZUN_OK; }, ZUN_OK, [&] { FillDistinct(net, y, model); }},
        {"own outcome inserted", true, [&] { return def.InsertOutcome(0, "first"); }, OwnCode(ZUN_OK),
         OwnEdit([&] { model.OwnOutcomeInserted(0, "first"); })},
        {"own outcomes reordered", own, [&] { return def.ChangeOrderOfOutcomes(ToIntArray({2, 0, 3, 1})); }, ZUN_OK,
         [&] { model.OwnOutcomesReordered({2, 0, 3, 1}); }},
        {"fixed order", !own, [&] { return def.ChangeOrderOfOutcomes(ToIntArray({1, 0})); }, ZUN_WRONG_NODE_TYPE},
        {"fixed count", !own, [&] { return def.SetNumberOfOutcomes(3); }, ZUN_WRONG_NODE_TYPE},
        {"own outcome renamed", true, [&] { return def.RenameOutcome(2, "again"); }, OwnCode(ZUN_OK),
         OwnEdit([&] { model.Rename(2, "again"); })},
        {"copies unchanged", true, [] { return ZUN_OK; }, ZUN_OK,
         [&] {
             EXPECT_EQ(&other, clone->GetNetwork());
             for (const ZUN_nodeDef* same : {clone.get(), copy->GetNode(y)->GetDefinition()}) {
                 EXPECT_EQ(kind().type, same->GetType());
                 EXPECT_EQ(copied->Flat(), TableOf(*same));
                 if (!copied->Ids().empty()) { EXPECT_EQ(copied->Ids(), Ids(*same)); }
             }
         }},
        {"first own outcome removed", true, [&] { return def.RemoveOutcome(0); }, OwnCode(ZUN_OK),
         OwnEdit([&] { model.OwnOutcomeRemoved(0); })},
        {"own outcome removed", true, [&] { return def.RemoveOutcome(1); }, OwnCode(ZUN_OK),
         OwnEdit([&] { model.OwnOutcomeRemoved(1); })},
        {"repeated own order", own, [&] { return def.ChangeOrderOfOutcomes(ToIntArray({0, 0})); }, ZUN_OUT_OF_RANGE},
        {"long own order", own, [&] { return def.ChangeOrderOfOutcomes(ToIntArray({1, 0, 2})); }, ZUN_OUT_OF_RANGE},
        {"below two outcomes", true, [&] { return def.RemoveOutcome(0); }, OwnCode(ZUN_OUT_OF_RANGE)},
        {"insert beyond the end", true, [&] { return def.InsertOutcome(3, "far"); }, OwnCode(ZUN_OUT_OF_RANGE)},
        {"middle parent removed", true, [&] { return net.RemoveArc(a, y); }, ZUN_OK, [&] { model.RemoveParent(a); }},
        {"parent node deleted", true, [&] { return net.DeleteNode(b); }, ZUN_OK, [&] { model.RemoveParent(b); }},
        {"no parents", true, [&] { return net.RemoveArc(c, y); }, ZUN_OK, [&] { model.RemoveParent(c); }},
    };
    for (const Step& step : steps) {
        if (!step.applies) continue;
        ASSERT_EQ(step.code, step.engine()) << step.name;
        step.reference();
        ExpectMatches(net, y, model, step.name);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_P(DefinitionKind, ArcRuleAndTypeChangeFromAndBackToCpt) {
    for (const Kind& other : kKinds) {
        SCOPED_TRACE(other.name);
        ZUN_network net;
        const int h = net.AddNode(kind().type, "Y"), o = net.AddNode(other.type, "O");
        // The arcs out of this kind are the other instances' arcs into theirs.
        EXPECT_EQ(ArcAllowed(other.type, kind().type) ? ZUN_OK : ZUN_WRONG_NODE_TYPE, net.AddArc(o, h));
    }
    // P -> X -> K, all CPTs; X becomes this kind. Arcs the rule refuses go;
    // the ids stay (a node without outcomes has none); a definition with a
    // computed CPT hands it to the CPT it turns back into.
    ZUN_network net;
    const int p = AddCpt(net, "P"), x = AddCpt(net, "X"), k = AddCpt(net, "K");
    ASSERT_EQ(ZUN_OK, net.AddArc(p, x));
    ASSERT_EQ(ZUN_OK, net.AddArc(x, k));
    SetTable(net, x, {0.2, 0.8, 0.7, 0.3});
    ASSERT_EQ(ZUN_OK, Cpt(net, x).RenameOutcomes(std::vector<std::string>{"lo", "hi"}));
    ASSERT_EQ(ZUN_OK, net.GetNode(x)->ChangeType(kind().type));
    ZUN_nodeDef& converted = *net.GetNode(x)->GetDefinition();
    EXPECT_EQ(kind().type, converted.GetType());
    EXPECT_EQ(ArcAllowed(ZUN_CPT, kind().type), net.GetNode(x)->GetParents().GetSize() == 1);
    EXPECT_EQ(ArcAllowed(kind().type, ZUN_CPT), net.GetNode(x)->GetChildren().GetSize() == 1);
    EXPECT_EQ(ArcAllowed(kind().type, ZUN_CPT) ? (std::vector<int>{2, 2}) : (std::vector<int>{2}), Sizes(net, k));
    if (IsQualitative(kind().type)) {
        // Three outcomes cannot become a qualitative node: refused, the CPT stays.
        const int three = AddCpt(net, "T", 3);
        EXPECT_EQ(ZUN_OUT_OF_RANGE, net.GetNode(three)->ChangeType(kind().type));
        EXPECT_EQ(ZUN_CPT, net.GetNode(three)->GetDefinition()->GetType());
        EXPECT_EQ(3, net.GetNode(three)->GetDefinition()->GetNumberOfOutcomes());
    }
    if (kind().type == ZUN_TABLE) return;  // no outcomes and no CPT to hand back
    EXPECT_EQ((std::vector<std::string>{"lo", "hi"}), Ids(converted));
    const std::vector<double> cpt = CptValues(converted);
    ASSERT_EQ(ZUN_OK, net.GetNode(x)->ChangeType(ZUN_CPT));
    EXPECT_EQ((std::vector<std::string>{"lo", "hi"}), Ids(Cpt(net, x)));
    // A decision has no CPT and its informational arc goes: a uniform column.
    EXPECT_EQ(kind().type == ZUN_LIST ? (std::vector<double>{0.5, 0.5}) : cpt, Table(net, x));
}

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

INSTANTIATE_TEST_SUITE_P(AllKinds, DefinitionKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
