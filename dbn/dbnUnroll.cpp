// Unrolling a dynamic network into an ordinary one (one copy of every plate
// node per slice) and updating it through that network.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/logger.h"
#include "core/status.h"
#include "dbn/dbnImpl.h"
#include "dbn/equationPatchers.h"
#include "defs/equation.h"
#include "defs/equationEvaluation.h"
#include "inference/joinTree.h"
#include "network/node.h"
#include "network/submodels.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"

namespace {

// The position of a plate node among the first plateCount map entries (they
// are ascending handles); -1 when it is not there.
int PlatePosition(const std::vector<int>& map, int plateCount, int node) {
    const auto end = map.begin() + plateCount;
    const auto it = std::lower_bound(map.begin(), end, node);
    return it != end && *it == node ? static_cast<int>(it - map.begin()) : -1;
}

// Re-sets the evidence of every node of out from the node of the same handle
// of source, through the value operations, so that relevance-based
// propagation runs again in out. Propagated evidence is not copied: the
// relevance reasoning of out finds it again.
void ReapplyEvidence(ZUN_network& source, ZUN_network& out) {
    for (int h = source.GetFirstNode(); h >= 0; h = source.GetNextNode(h)) {
        const ZUN_nodeVal* from = source.GetNode(h)->GetValue();
        ZUN_node* target = out.GetNode(h);
        if (from == nullptr || target == nullptr || target->GetValue() == nullptr) continue;
        ZUN_nodeVal& to = *target->GetValue();
        if (from->HasFlags(ZUN_VALUE_EVIDENCE | ZUN_VALUE_PROPAGATED)) {
            if (from->GetType() == ZUN_EQUATIONEVALUATION) {
                double value = 0.0;
                if (from->GetEvidence(value) == 0) to.SetEvidence(value);
            } else if (!from->HasFlags(ZUN_VALUE_PROPAGATED)) {
                ZUN_evidenceRecord record(&source, h);
                from->GetEvidenceRecord(record);
                if (record.kind == ZUN_EVIDENCE_VALUE) to.SetEvidence(record.value);
                else to.SetEvidence(from->GetEvidence());
            }
        } else if (from->HasFlags(ZUN_VALUE_VIRTUAL)) {
            std::vector<double> likelihoods;
            if (from->GetVirtualEvidence(likelihoods) == 0) to.SetVirtualEvidence(likelihoods);
        }
    }
}

// The ids of a network's nodes and submodels before slice copies are added.
// A copy's id, the node's id, "_" and a slice number, can meet only these:
// two copies' ids never agree (the part after the last "_" is the slice,
// all digits), and a default id (Node<k>) has no "_". So the copies' ids
// need no scan of the growing network.
class IdsInUse {
public:
    explicit IdsInUse(const ZUN_network& network) : network_(network) {
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
            if (network.GetNode(h)->GetId() != nullptr) ids_.insert(network.GetNode(h)->GetId());
    }
    bool Contains(const std::string& id) const {
        return ids_.count(id) != 0 || network_.Submodels().IdExists(id.c_str());
    }

private:
    const ZUN_network& network_;
    std::unordered_set<std::string> ids_;
};

// The mark of a slice copy: "ZUN_PLATE_NODE", the plate node's handle, a
// blank and the slice.
void MarkSliceCopy(ZUN_node& copy, int plate, int slice) {
    const std::string text = std::to_string(plate) + " " + std::to_string(slice);
    copy.Header().Properties().SetProperty("ZUN_PLATE_NODE", text.c_str());
}

}  // namespace

namespace {

std::int64_t TableEntries(ZUN_nodeDef& definition) {
    const ZUN_doubleMatrix* table = definition.GetDefinition();
    return table != nullptr && table->GetSize() > 0 ? table->GetSize() : 1;
}

}  // namespace

// Every copy of a plate node is counted with the largest of its tables; the
// count stops once it is over the limit, so it cannot overflow.
int ZUN_dbnImpl::CheckUnrolledSize() {
    const std::int64_t limit = ZUN_DEFAULT_CLIQUE_LIMIT;
    const std::int64_t slices = sliceCount_;
    std::int64_t nodes = 0;
    std::int64_t entries = 0;
    for (int h = network_->GetFirstNode(); h >= 0 && nodes <= limit && entries <= limit;
         h = network_->GetNextNode(h)) {
        std::int64_t largest = TableEntries(*network_->GetNode(h)->GetDefinition());
        const bool plate = network_->GetTemporalType(h) == ZUN_TEMPORAL_PLATE;
        if (plate)
            for (const auto& definition : DefinitionsOf(h))
                largest = std::max(largest, TableEntries(*defNetwork_.GetNode(definition.second)->GetDefinition()));
        const std::int64_t copies = plate ? slices : 1;
        nodes += copies;
        entries += copies * largest;
    }
    if (nodes <= limit && entries <= limit) return 0;
    return network_->Logger().LogFormat(
        ZUN_OUT_OF_MEMORY, "Can't unroll the network over %d slices: it would have more than %lld nodes or table entries",
        sliceCount_, static_cast<long long>(limit));
}

int ZUN_dbnImpl::UnrollNetwork(ZUN_network& out, std::vector<int>& map) {
    const int slices = sliceCount_;
    map.clear();
    if (const int size = CheckUnrolledSize(); size != 0) return size;
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h))
        if (network_->GetTemporalType(h) == ZUN_TEMPORAL_PLATE) map.push_back(h);
    const int n = static_cast<int>(map.size());
    map.resize(static_cast<size_t>(n) * static_cast<size_t>(slices), 0);
    if (&out == network_) return 0;

    out.CopyFrom(*network_, ZUN_network::COPY_NO_TEMPORAL | ZUN_network::COPY_NO_LISTENER);
    out.Logger().RedirectToLogger(&network_->Logger());
    out.SetAutoUpdate(false);
    out.SetOptions(out.GetOptions() & ~ZUN_network::OPTION_RELEVANCE);
    out.InvalidateAllBeliefs();
    // Unrolled arcs never close a cycle, and copy ids are checked here, so
    // the network's own scans are skipped while the copies are made.
    const int loadingFlags = out.GetLoadingFlags();
    out.SetLoadingFlags(loadingFlags | ZUN_network::LOADING_SKIP_CYCLE_TEST | ZUN_network::LOADING_DUPLICATE_IDS);

    // Terminal nodes are cut loose from the plate and tied to the last slice at the end.
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        if (network_->GetTemporalType(h) != ZUN_TEMPORAL_TERMINAL) continue;
        const ZUN_intArray& parents = network_->GetNode(h)->GetParents();
        const bool hasPlateParent = std::any_of(parents.begin(), parents.end(), [&](int p) {
            return network_->GetTemporalType(p) == ZUN_TEMPORAL_PLATE;
        });
        if (!hasPlateParent) continue;
        for (int i = parents.GetSize() - 1; i >= 0; --i) out.RemoveArc(parents[i], h);
    }
    // The slice-0 copies of equation plate nodes take their own equations
    // without subscripts.
    for (int i = 0; i < n; ++i) {
        ZUN_nodeDef* definition = out.GetNode(map[static_cast<size_t>(i)])->GetDefinition();
        if (definition->GetType() != ZUN_EQUATION) continue;
        ZUN_patchRemoveSubscript plain;
        static_cast<ZUN_equation*>(definition)->ApplyPatcher(plain);
    }

    const bool equationSlices =
        std::any_of(map.begin(), map.begin() + n, [this](int plate) { return IsEquation(plate); });
    // The copies of the slices from the highest temporal order on are marked
    // with their plate node. Only equations read the marks, when they are
    // discretised, which setting the slice equations and the evidence may
    // do: with equation plate nodes the marks are set once the network is
    // complete; without, each copy is marked as it is made, while it is at
    // hand.
    const int order = GetMaxTemporalOrder();
    const int firstMarked = order >= 1 && order < slices ? order : slices;
    if (slices >= 2) {
        IdsInUse ids(out);
        // The handles of out by id, kept up to date as copies are made, for
        // the slice equations' names; without equation plate nodes nothing
        // reads them.
        std::unordered_map<std::string, int> handles;
        if (equationSlices)
            for (int h = out.GetFirstNode(); h >= 0; h = out.GetNextNode(h))
                if (out.GetNode(h)->GetId() != nullptr) handles.emplace(out.GetNode(h)->GetId(), h);
        for (int s = 1; s < slices; ++s) {
            for (int i = 0; i < n; ++i) {
                const int plate = map[static_cast<size_t>(i)];
                std::string id = std::string(out.GetNode(plate)->GetId()) + "_" + std::to_string(s);
                const bool free = !ids.Contains(id);
                const int copy = ZUN_AddNodeLike(out, out, plate, free ? id.c_str() : nullptr, true);
                map[static_cast<size_t>(s * n + i)] = copy;
                if (copy < 0) continue;
                if (out.IsTarget(plate) > 0) out.SetTarget(copy, true);
                if (equationSlices) handles[out.GetNode(copy)->GetId()] = copy;
                else if (s >= firstMarked) MarkSliceCopy(*out.GetNode(copy), plate, s);
            }
            UnrollSlice(out, map, s, n, handles);
        }
    }
    ConnectTerminals(out, map, n);
    out.SetLoadingFlags(loadingFlags);

    if (network_->IsRelevanceEnabled()) {
        out.ClearAllEvidence();
        out.SetOptions(out.GetOptions() | ZUN_network::OPTION_RELEVANCE);
        ReapplyEvidence(*network_, out);
    }
    for (const auto& [key, record] : temporalEvidence_) {
        const auto [node, s] = key;
        const int i = PlatePosition(map, n, node);
        if (s < 1 || s >= slices || i < 0) continue;
        ZUN_node* copy = out.GetNode(map[static_cast<size_t>(s * n + i)]);
        if (copy == nullptr) continue;
        ZUN_nodeVal& value = *copy->GetValue();
        if (record.kind == ZUN_temporalEvidenceRecord::STATE) value.SetEvidence(static_cast<int>(record.data[0]));
        else if (record.kind == ZUN_temporalEvidenceRecord::VALUE) value.SetEvidence(record.data[0]);
        else value.SetVirtualEvidence(record.data);
    }

    if (equationSlices) {
        for (int s = firstMarked; s < slices; ++s) {
            for (int i = 0; i < n; ++i) {
                ZUN_node* copy = out.GetNode(map[static_cast<size_t>(s * n + i)]);
                if (copy != nullptr) MarkSliceCopy(*copy, map[static_cast<size_t>(i)], s);
            }
        }
    }
    return 0;
}

void ZUN_dbnImpl::UnrollSlice(ZUN_network& out, std::vector<int>& map, int slice, int n,
                              const std::unordered_map<std::string, int>& handles) const {
    const auto copyIn = [&](int node, int s) {
        const int i = PlatePosition(map, n, node);
        return i < 0 ? node : map[static_cast<size_t>(s * n + i)];
    };
    std::vector<std::pair<int, int>> parents;
    for (int i = 0; i < n; ++i) {
        const int plate = map[static_cast<size_t>(i)];
        const int copy = map[static_cast<size_t>(slice * n + i)];
        if (copy < 0) continue;
        ZUN_nodeDef& target = *out.GetNode(copy)->GetDefinition();
        if (IsEquation(plate)) {
            UnrollEquationSlice(out, map, slice, n, plate, copy, handles);
            continue;
        }
        int definition = -1;
        GetUnrolledParents(plate, slice, parents, definition);
        if (definition < 0) {
            // The node's own definition, with its anchor parents fixed at their first state.
            const ZUN_intArray& own = network_->GetNode(plate)->GetParents();
            for (int parent : own) out.AddArc(copyIn(parent, slice), copy);
            out.GetNode(plate)->GetDefinition()->CopyParametersTo(target);
            for (int k = own.GetSize() - 1; k >= 0; --k)
                if (network_->GetTemporalType(own[k]) == ZUN_TEMPORAL_ANCHOR) out.RemoveArc(own[k], copy);
            continue;
        }
        for (const auto& [parent, order] : parents) out.AddArc(copyIn(parent, slice - order), copy);
        defNetwork_.GetNode(definition)->GetDefinition()->CopyParametersTo(target);
    }
}

// The equation of the slice (the temporal equation of the highest order not
// above it, else the node's own), with the time variable replaced by the
// slice number and every plate reference by the id of the copy it reaches.
void ZUN_dbnImpl::UnrollEquationSlice(ZUN_network& out, const std::vector<int>& map, int slice, int n, int plate,
                                      int copy, const std::unordered_map<std::string, int>& handles) const {
    const ZUN_temporalEquationSet* record = FindTemporalEquations(plate);
    const ZUN_parsedEquation* chosen = record != nullptr ? record->ForSlice(slice) : nullptr;
    ZUN_parsedEquation equation = chosen != nullptr ? *chosen : EquationOf(plate).GetEquation();
    const ZUN_expression* left = equation.GetLeft();
    if (chosen != nullptr && left != nullptr && left->GetType() == ZUN_EXPR_VARIABLE) {
        const ZUN_subscript* subscript = static_cast<const ZUN_variable*>(left)->GetSubscript();
        if (subscript != nullptr && !subscript->name.empty() && equation.ContainsVariable(subscript->name))
            equation.ReplaceVariablesByConstants({{subscript->name, static_cast<double>(slice)}});
    }
    ZUN_patchSliceEquation concrete(slice, *network_, out, map, n);
    equation.ApplyPatcher(concrete);
    // What setting the equation's text would do, without looking each name
    // up in the growing network: an arc from every node the equation names,
    // in order of first appearance, then the equation itself. The names are
    // those of a checked equation and of copies, so they need no binding.
    ZUN_equation& target = *static_cast<ZUN_equation*>(out.GetNode(copy)->GetDefinition());
    std::vector<std::string> names;
    equation.CollectVariables(names);
    for (const std::string& name : names) {
        const auto found = handles.find(name);
        if (found == handles.end() || found->second == copy || target.FindParentPosition(found->second) >= 0)
            continue;
        out.AddArc(found->second, copy);
    }
    target.SetParsedEquation(equation);
}

void ZUN_dbnImpl::ConnectTerminals(ZUN_network& out, const std::vector<int>& map, int n) const {
    const int last = sliceCount_ - 1;
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        if (network_->GetTemporalType(h) != ZUN_TEMPORAL_TERMINAL || out.GetNode(h)->GetParents().GetSize() > 0)
            continue;
        for (int parent : network_->GetNode(h)->GetParents()) {
            const int i = PlatePosition(map, n, parent);
            out.AddArc(i < 0 ? parent : map[static_cast<size_t>(last * n + i)], h);
        }
        if (IsEquation(h)) {
            // An equation has no table to copy: its own equation, naming the
            // last slice's copies of its plate parents, replaces the sum of
            // parents the arc edits left.
            ZUN_parsedEquation equation = EquationOf(h).GetEquation();
            ZUN_patchSliceEquation lastSlice(last, *network_, out, map, n);
            equation.ApplyPatcher(lastSlice);
            std::string text;
            equation.ToString(text);
            static_cast<ZUN_equation*>(out.GetNode(h)->GetDefinition())->SetEquation(text, nullptr, nullptr);
            continue;
        }
        network_->GetNode(h)->GetDefinition()->CopyParametersTo(*out.GetNode(h)->GetDefinition());
    }
}

int ZUN_dbnImpl::UpdateBeliefs() {
    ZUN_network unrolled;
    std::vector<int> map;
    if (const int unrolling = UnrollNetwork(unrolled, map); unrolling != 0) return unrolling;
    const int status = unrolled.UpdateBeliefs();
    if (status != 0) return status;
    CopyBack(unrolled, map, sliceCount_ > 0 ? static_cast<int>(map.size()) / sliceCount_ : 0);
    return 0;
}

namespace {

// An unrolled equation value handed to a node outside the plate: its samples,
// its single value, or its distribution over the intervals.
void CopyEquationValue(const ZUN_equationEvaluation& from, ZUN_equationEvaluation& to) {
    double value = 0.0;
    if (from.IsDiscretized()) {
        to.ResizeSamples(0);
        *to.GetMatrix() = *from.GetMatrix();
    } else if (!from.GetSamples().empty()) {
        to.SetSamples(from.GetSamples());
        to.SetWeights(from.GetSliceCounts());
    } else if (from.GetValue(value) == 0) {
        to.SetConstant(value);
    }
    to.SetFlags(ZUN_VALUE_VALID);
}

}  // namespace

// Each slice copy's value matrix becomes one row of its plate node's value:
// the belief vector for chance nodes, and for decision and utility plate
// nodes their whole value matrix, flattened. A plate node is valid only when
// every copy is valid and all rows have the same length.
void ZUN_dbnImpl::CopyBack(ZUN_network& unrolled, const std::vector<int>& map, int n) {
    const int slices = sliceCount_;
    std::vector<const ZUN_doubleMatrix*> beliefs;
    beliefs.reserve(static_cast<size_t>(slices));
    for (int h = network_->GetFirstNode(); h >= 0; h = network_->GetNextNode(h)) {
        ZUN_nodeVal& to = *network_->GetNode(h)->GetValue();
        const int i = PlatePosition(map, n, h);
        if (i < 0) {
            const ZUN_nodeVal& from = *unrolled.GetNode(h)->GetValue();
            if (!from.IsValueValid()) {
                to.ClearFlags(ZUN_VALUE_VALID);
                continue;
            }
            if (from.GetType() == ZUN_EQUATIONEVALUATION && to.GetType() == ZUN_EQUATIONEVALUATION) {
                CopyEquationValue(static_cast<const ZUN_equationEvaluation&>(from),
                                  static_cast<ZUN_equationEvaluation&>(to));
                continue;
            }
            *to.GetMatrix() = *from.GetMatrix();
            to.SetFlags(ZUN_VALUE_VALID);
            continue;
        }
        if (to.GetType() == ZUN_EQUATIONEVALUATION) {
            CopyBackEquation(unrolled, map, n, i, h);
            continue;
        }
        // The copies are visited once: their matrices are gathered as they
        // are checked, then copied.
        beliefs.clear();
        for (int s = 0; s < slices; ++s) {
            const ZUN_node* copy = unrolled.GetNode(map[static_cast<size_t>(s * n + i)]);
            if (copy == nullptr || !copy->GetValue()->IsValueValid()) break;
            const ZUN_doubleMatrix* belief = copy->GetValue()->GetMatrix();
            if (!beliefs.empty() && belief->GetSize() != beliefs.front()->GetSize()) break;
            beliefs.push_back(belief);
        }
        if (static_cast<int>(beliefs.size()) != slices) {
            to.ClearFlags(ZUN_VALUE_VALID);
            continue;
        }
        const int rowLength = beliefs.front()->GetSize();
        const int sizes[2] = {slices, rowLength};
        ZUN_doubleMatrix rows;
        rows.Setup(sizes, 2);
        for (int s = 0; s < slices; ++s) rows.CopyRange(*beliefs[static_cast<size_t>(s)], 0, s * rowLength, rowLength);
        *to.GetMatrix() = std::move(rows);
        to.SetFlags(ZUN_VALUE_VALID);
    }
}

// The copies of an equation plate node: a matrix of one row per slice over
// the node's intervals when some copy was discretised (a copy with a single
// value marks its interval), else the copies' samples one slice after the
// other with the count of each slice. A copy whose single value cannot be
// read (valid, not discretised, no samples, a spread) adds no sample and
// counts 0 for its slice.
void ZUN_dbnImpl::CopyBackEquation(ZUN_network& unrolled, const std::vector<int>& map, int n, int position,
                                   int node) {
    const int slices = sliceCount_;
    auto& to = static_cast<ZUN_equationEvaluation&>(*network_->GetNode(node)->GetValue());
    std::vector<const ZUN_equationEvaluation*> copies;
    bool discretized = false;
    for (int s = 0; s < slices; ++s) {
        const ZUN_node* copy = unrolled.GetNode(map[static_cast<size_t>(s * n + position)]);
        if (copy == nullptr || !copy->GetValue()->IsValueValid() ||
            copy->GetValue()->GetType() != ZUN_EQUATIONEVALUATION) {
            to.ClearFlags(ZUN_VALUE_VALID);
            return;
        }
        copies.push_back(static_cast<const ZUN_equationEvaluation*>(copy->GetValue()));
        discretized = discretized || copies.back()->IsDiscretized();
    }
    if (discretized) {
        const ZUN_equation& equation = EquationOf(node);
        const int width = static_cast<int>(equation.GetDiscIntervals().size());
        const int sizes[2] = {slices, width};
        ZUN_doubleMatrix rows;
        rows.Setup(sizes, 2);
        for (int s = 0; s < slices; ++s) {
            const ZUN_equationEvaluation& copy = *copies[static_cast<size_t>(s)];
            double value = 0.0;
            if (copy.GetValue(value) == 0) {
                const int interval = equation.FindInterval(value);
                if (interval >= 0 && interval < width) rows.GetItems()[s * width + interval] = 1.0;
            } else if (copy.GetMatrix()->GetSize() == width) {
                rows.CopyRange(*copy.GetMatrix(), 0, s * width, width);
            } else {
                to.ClearFlags(ZUN_VALUE_VALID);
                return;
            }
        }
        to.ResizeSamples(0);
        *to.GetMatrix() = std::move(rows);
        to.SetFlags(ZUN_VALUE_VALID);
        return;
    }
    std::vector<double> samples;
    std::vector<int> counts;
    for (const ZUN_equationEvaluation* copy : copies) {
        const std::vector<double>& own = copy->GetSamples();
        double value = 0.0;
        if (!own.empty()) {
            samples.insert(samples.end(), own.begin(), own.end());
            counts.push_back(static_cast<int>(own.size()));
        } else if (copy->GetValue(value) == 0) {
            samples.push_back(value);
            counts.push_back(1);
        } else {
            counts.push_back(0);
        }
    }
    to.SetSamples(std::move(samples));
    to.SetWeights(std::move(counts));
    to.SetFlags(ZUN_VALUE_VALID);
}
