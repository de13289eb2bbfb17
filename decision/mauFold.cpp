#include "decision/mauFold.h"

#include <memory>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "defs/mau.h"
#include "expr/expression.h"
#include "expr/visitors.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

const ZUN_mau* MauAt(const ZUN_network& network, int h) {
    const ZUN_nodeDef* definition = network.GetNode(h)->GetDefinition();
    return definition->GetType() == ZUN_MAU ? static_cast<const ZUN_mau*>(definition) : nullptr;
}

void AddOnce(ZUN_intArray& list, int h) {
    if (list.IndexOf(h) < 0) list.Add(h);
}

// One utility or MAU node below the folded node, read at the merged table's
// configurations.
struct Term {
    // A utility node's table, or a MAU node's weights.
    const ZUN_doubleMatrix* table = nullptr;
    // Per merged dimension, how far one step moves the index into the
    // table (a utility node) or into the rows of decision choices (a MAU
    // node: weight rows, or expression cells).
    std::vector<int> strideOf;
    bool mau = false;
    // A MAU node's attribute parents: their terms and ids, and their values
    // at the configuration being evaluated.
    std::vector<std::size_t> attributes;
    std::vector<std::string> attributeIds;
    std::vector<double> values;
    // Step between attributes within a weight row; 0 without attributes.
    int attributeStride = 0;
    // Private copies of the expression cells, which evaluation binds; empty
    // for a weighted sum.
    std::vector<std::unique_ptr<ZUN_expression>> cells;
};

// The value of a MAU node at the configurations of a merged table, over the
// terms of every node beneath it (each node once, however many paths lead to
// it).
class MauEvaluator {
public:
    MauEvaluator(const ZUN_network& network, int h, const ZUN_intArray& mergedParents)
        : network_(network), mergedParents_(mergedParents) {
        AddTerm(h);
    }

    double ValueAt(const ZUN_intArray& coordinates) { return Evaluate(0, coordinates); }

private:
    // The index of h's term, made with those of its attributes when new.
    std::size_t AddTerm(int h) {
        const int known = handles_.IndexOf(h);
        if (known >= 0) return static_cast<std::size_t>(known);
        const std::size_t index = terms_.size();
        handles_.Add(h);
        terms_.emplace_back();
        Term term;
        term.strideOf.assign(static_cast<std::size_t>(mergedParents_.GetSize()), 0);
        const ZUN_node& node = *network_.GetNode(h);
        term.table = node.GetDefinition()->GetTable();
        const ZUN_mau* mau = MauAt(network_, h);
        if (mau == nullptr) {
            const ZUN_intArray& parents = node.GetParents();
            for (int i = 0; i < parents.GetSize(); ++i) Place(term, parents[i], term.table->GetStrides()[i]);
        } else {
            term.mau = true;
            ZUN_intArray decisions, attributes;
            mau->GetDecisionParents(decisions);
            mau->GetAttributeParents(attributes);
            const ZUN_mauExpressionTable* expressions = mau->GetExpressionTable();
            const ZUN_intArray& rowStrides =
                expressions != nullptr ? expressions->GetStrides() : term.table->GetStrides();
            for (int k = 0; k < decisions.GetSize() && k < rowStrides.GetSize(); ++k)
                Place(term, decisions[k], rowStrides[k]);
            const int dimensions = term.table->GetNumberOfDimensions();
            if (attributes.GetSize() > 0 && dimensions > decisions.GetSize())
                term.attributeStride = term.table->GetStrides()[dimensions - 1];
            if (expressions != nullptr) {
                for (int i = 0; i < expressions->GetCellCount(); ++i) {
                    const ZUN_expression* cell = expressions->GetCell(i);
                    term.cells.emplace_back(cell != nullptr ? cell->Clone() : nullptr);
                }
            }
            for (int a : attributes) {
                term.attributes.push_back(AddTerm(a));
                term.attributeIds.emplace_back(network_.GetNode(a)->GetId());
            }
            term.values.assign(term.attributes.size(), 0.0);
        }
        terms_[index] = std::move(term);
        return index;
    }

    void Place(Term& term, int parent, int stride) const {
        const int k = mergedParents_.IndexOf(parent);
        if (k >= 0) term.strideOf[static_cast<std::size_t>(k)] = stride;
    }

    double Evaluate(std::size_t t, const ZUN_intArray& coordinates) {
        Term& term = terms_[t];
        // The merged table's coordinates are its parents' and, last, its own
        // single outcome, which no term is indexed by.
        int index = 0;
        for (std::size_t k = 0; k < term.strideOf.size(); ++k)
            index += coordinates[static_cast<int>(k)] * term.strideOf[k];
        if (!term.mau) return (*term.table)[index];
        for (std::size_t i = 0; i < term.attributes.size(); ++i)
            term.values[i] = Evaluate(term.attributes[i], coordinates);
        if (!term.cells.empty()) {
            ZUN_expression* cell = term.cells[static_cast<std::size_t>(index)].get();
            if (cell == nullptr) return 0.0;
            for (std::size_t i = 0; i < term.values.size(); ++i)
                SetVariableValue(*cell, term.attributeIds[i], term.values[i]);
            return EvaluateArgument(cell, nullptr);
        }
        if (term.attributeStride == 0) return 0.0;
        double result = 0.0;
        for (std::size_t i = 0; i < term.values.size(); ++i)
            result += (*term.table)[index + static_cast<int>(i) * term.attributeStride] * term.values[i];
        return result;
    }

    const ZUN_network& network_;
    const ZUN_intArray& mergedParents_;
    std::vector<Term> terms_;
    ZUN_intArray handles_;  // the node of each term
};

}  // namespace

bool ZUN_HasOneWeightPerAttribute(const ZUN_mau& mau) {
    if (mau.GetExpressionTable() != nullptr) return false;
    const ZUN_doubleMatrix& weights = *mau.GetTable();
    ZUN_intArray attributes;
    mau.GetAttributeParents(attributes);
    const int count = attributes.GetSize();
    // Rows of the weights: one per combination of the decision parents' choices.
    for (int row = count; count > 0 && row + count <= weights.GetSize(); row += count)
        for (int a = 0; a < count; ++a)
            if (weights[row + a] != weights[a]) return false;
    return true;
}

void ZUN_AppendMauScope(const ZUN_network& network, int h, ZUN_intArray& scope) {
    const ZUN_mau& mau = *MauAt(network, h);
    ZUN_intArray decisions, attributes;
    mau.GetDecisionParents(decisions);
    mau.GetAttributeParents(attributes);
    for (int a : attributes) {
        if (MauAt(network, a) != nullptr) {
            ZUN_AppendMauScope(network, a, scope);
        } else {
            for (int p : network.GetNode(a)->GetParents()) AddOnce(scope, p);
        }
    }
    for (int d : decisions) AddOnce(scope, d);
}

void ZUN_AddMauInto(const ZUN_network& network, int h, ZUN_doubleMatrix& merged, const ZUN_intArray& mergedParents) {
    MauEvaluator evaluator(network, h, mergedParents);
    ZUN_matrixCursor cursor(merged);
    cursor.GoFirst();
    do {
        merged[cursor.GetIndex()] += evaluator.ValueAt(cursor.GetCoordinates());
    } while (cursor.Next(merged) == 0);
}
