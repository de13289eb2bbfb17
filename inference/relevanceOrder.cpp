// Orderings of a reduced network's records: parents first, optionally led by
// the observed records with the sparsest tables.
#include <vector>

#include "inference/relevance.h"

namespace {

// Share of zero entries in the record's table; 0 without a table.
double ZeroFraction(const ZUN_rnetNode& record) {
    const ZUN_doubleMatrix* table = record.GetTable();
    if (table == nullptr || table->GetSize() == 0) return 0.0;
    int zeros = 0;
    const double* entries = table->GetItems();
    for (int i = 0; i < table->GetSize(); ++i)
        if (entries[i] == 0.0) ++zeros;
    return static_cast<double>(zeros) / table->GetSize();
}

}  // namespace

void ZUN_rnet::PlaceParentsFirst(const ZUN_smallArray<ZUN_rnetNode*, 8>& visitOrder) {
    ClearMarks();
    nodes_.Flush();
    struct Visit {
        ZUN_rnetNode* record;
        int nextParent;
    };
    std::vector<Visit> stack;
    for (ZUN_rnetNode* start : visitOrder) {
        if (start->GetMark() == ZUN_RNET_MARK_ORDERED) continue;
        stack.push_back(Visit{start, 0});
        while (!stack.empty()) {
            Visit& visit = stack.back();
            if (visit.nextParent < visit.record->GetNumberOfParents()) {
                ZUN_rnetNode* parent = visit.record->GetParent(visit.nextParent++);
                if (parent->GetMark() != ZUN_RNET_MARK_ORDERED) stack.push_back(Visit{parent, 0});
                continue;
            }
            visit.record->SetMark(ZUN_RNET_MARK_ORDERED);
            nodes_.Add(visit.record);
            stack.pop_back();
        }
    }
}

void ZUN_rnet::SortTopologically() {
    const ZUN_smallArray<ZUN_rnetNode*, 8> oldOrder = nodes_;
    PlaceParentsFirst(oldOrder);
}

void ZUN_rnet::SortEvidenceFirst() {
    ClearMarks();
    ZUN_smallArray<ZUN_rnetNode*, 8> order = nodes_;
    std::vector<double> fraction;  // of the observed records placed so far, by position
    int placed = 0;
    for (int i = 0; i < order.GetSize(); ++i) {
        ZUN_rnetNode* record = order[i];
        if (!record->HasEvidence()) continue;
        // The observed record takes the first position no observed record
        // holds; the record standing there moves to its old place.
        order[i] = order[placed];
        const double own = ZeroFraction(*record);
        int position = placed;
        while (position > 0 && fraction[static_cast<size_t>(position - 1)] > own) {
            order[position] = order[position - 1];
            --position;
        }
        order[position] = record;
        fraction.insert(fraction.begin() + position, own);
        ++placed;
    }
    PlaceParentsFirst(order);
}
