#include "decision/mauFold.h"

#include <memory>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/status.h"
#include "defs/mau.h"
#include "defs/mauRowValue.h"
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
    // A utility node's table.
    const ZUN_doubleMatrix* table = nullptr;
    // Per merged dimension, how far one step moves the index into the
    // table (a utility node) or into the rows of decision choices (a MAU
    // node).
    std::vector<int> strideOf;
    // A MAU node's rows; null for a utility node.
    std::unique_ptr<ZUN_mauRowValue> mau;
    // A MAU node's attribute parents: their terms and ids, and their values
    // at the configuration being evaluated.
    std::vector<std::size_t> attributes;
    std::vector<std::string> attributeIds;
    std::vector<double> values;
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
        const ZUN_mau* mau = MauAt(network_, h);
        if (mau == nullptr) {
            term.table = node.GetDefinition()->GetTable();
            const ZUN_intArray& parents = node.GetParents();
            for (int i = 0; i < parents.GetSize(); ++i) Place(term, parents[i], term.table->GetStrides()[i]);
        } else {
            ZUN_intArray decisions, attributes;
            mau->GetDecisionParents(decisions);
            mau->GetAttributeParents(attributes);
            term.mau = std::make_unique<ZUN_mauRowValue>(*mau, decisions.GetSize());
            const ZUN_intArray& rowStrides = term.mau->RowStrides();
            for (int k = 0; k < decisions.GetSize() && k < rowStrides.GetSize(); ++k)
                Place(term, decisions[k], rowStrides[k]);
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
        return term.mau->At(index, term.attributeIds, term.values);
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
