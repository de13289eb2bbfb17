// The join tree's view of a component, the clique pool, the linking of the
// cliques into a tree and the assignment of the families.
#include <algorithm>

#include "core/logger.h"
#include "core/status.h"
#include "inference/joinTree.h"
#include "inference/relevance.h"
#include "network/header.h"
#include "network/network.h"
#include "network/node.h"

// ---- ZUN_jtModel ----

ZUN_jtModel::ZUN_jtModel(ZUN_rnet* component, int* zeroPotentialCounter)
    : component_(component), zeroPotentials_(zeroPotentialCounter) {}

// A null component counts as zero nodes, so the tree's node count and every per-node vector sized
// from it come out empty.
int ZUN_jtModel::GetNumberOfNodes() const { return component_ ? component_->GetNumberOfNodes() : 0; }

int ZUN_jtModel::GetNumberOfOutcomes(int i) const { return component_->GetNode(i)->GetNumberOfOutcomes(); }

// Parent records are mapped to component indices through indexByBuild_, which is filled on the
// first call with a positive build size and reused afterwards. Example: build size 5, record 0 at
// build index 4 and record 1 at build index 1 give indexByBuild_ = {-1, 1, -1, -1, 0}, so a parent
// with build index 4 becomes index 0.
void ZUN_jtModel::GetFamily(int i, ZUN_intArray& list) const {
    const ZUN_rnetNode* record = component_->GetNode(i);
    const int buildSize = component_->GetBuildSize();
    if (buildSize > 0 && indexByBuild_.empty()) {
        indexByBuild_.assign(static_cast<std::size_t>(buildSize), -1);
        for (int k = 0, n = component_->GetNumberOfNodes(); k < n; ++k)
            indexByBuild_[static_cast<std::size_t>(component_->GetNode(k)->GetBuildIndex())] = k;
    }
    // The list is emptied first, so it ends with exactly one entry per parent, in parent order.
    list.Flush();
    for (int p = 0, count = record->GetNumberOfParents(); p < count; ++p) {
        const ZUN_rnetNode* parent = record->GetParent(p);
        int index = -1;
        // Only parents owned by this component get an index; a build index outside the table's
        // range falls back to IndexOf.
        if (parent->GetOwner() == component_) {
            const int build = parent->GetBuildIndex();
            index = buildSize > 0 && build >= 0 && build < buildSize ? indexByBuild_[static_cast<std::size_t>(build)]
                                                                      : component_->IndexOf(parent);
        }
        list.Add(index);
    }
}

int ZUN_jtModel::GetEvidence(int i) const { return component_->GetNode(i)->GetEvidence(); }

const ZUN_doubleMatrix* ZUN_jtModel::GetTable(int i) const { return component_->GetNode(i)->GetTable(); }

// The -1 for a record without a node is the value PrepareNodes stores in handles_.
int ZUN_jtModel::GetNodeHandle(int i) const {
    const ZUN_node* node = component_->GetNode(i)->GetNode();
    return node ? node->GetHandle() : -1;
}

bool ZUN_jtModel::NeedsBeliefs(int i) const {
    const ZUN_node* node = component_->GetNode(i)->GetNode();
    if (node == nullptr) return false;
    if (node->GetNetwork()->GetTargetCount() == 0) return true;
    return node->IsTarget();
}

double* ZUN_jtModel::GetBeliefBuffer(int i) {
    ZUN_rnetNode* record = component_->GetNode(i);
    ZUN_doubleMatrix* beliefs = record->ResizeNodeBeliefs(record->GetNumberOfOutcomes());
    return beliefs ? beliefs->GetItems() : nullptr;
}

void ZUN_jtModel::MarkBeliefsValid(int i) { component_->GetNode(i)->MarkNodeValid(); }

// The counter is incremented even when the record has no node and nothing is logged.
void ZUN_jtModel::ReportZeroPotential(int i) {
    const ZUN_node* node = component_->GetNode(i)->GetNode();
    if (node != nullptr) {
        ZUN_logger& log = node->GetNetwork()->Logger();
        const char* id = node->GetId();
        if (id != nullptr) {
            log.LogFormat(ZUN_IMPOSSIBLE_EVIDENCE, "All potential entries are zeros for node %s", id);
        } else {
            log.LogFormat(ZUN_IMPOSSIBLE_EVIDENCE, "All potential entries are zeros for node with handle %d",
                          node->GetHandle());
        }
    }
    if (zeroPotentials_ != nullptr) ++*zeroPotentials_;
}

// The first record that has a node decides, so the scan costs one step per leading record without
// a node.
ZUN_network* ZUN_jtModel::GetNetwork() const {
    for (int k = 0, n = GetNumberOfNodes(); k < n; ++k) {
        const ZUN_node* node = component_->GetNode(k)->GetNode();
        if (node != nullptr) return node->GetNetwork();
    }
    return nullptr;
}

// The default of 0 is also used when no record has a node and there is no network to read the
// property from.
int ZUN_jtModel::GetTriangulationHeuristic() const {
    const ZUN_network* network = GetNetwork();
    return network ? network->Properties().GetPropertyInt("ZUN_TRIANG_HEUR", 0) : 0;
}

// ---- ZUN_joinTree: pool, linking, assignment ----

ZUN_joinTree::ZUN_joinTree(ZUN_jtModel& model) : model_(model), nodeCount_(model.GetNumberOfNodes()) {}

// Releasing here ends any buffer lease still held and frees every clique's tables before the pool
// vector is destroyed.
ZUN_joinTree::~ZUN_joinTree() { ReleaseCliques(); }

// familyStart_ holds prefix offsets into familyNodes_, so PrepareNodes must have run first.
// Example: families of sizes 2, 0 and 1 give offsets 0, 2, 2, 3, and node 2 reads 1 entry starting
// at offset 2.
const int* ZUN_joinTree::GetFamily(int node, int& count) const {
    const std::size_t k = static_cast<std::size_t>(node);
    count = familyStart_[k + 1] - familyStart_[k];
    return familyNodes_.data() + familyStart_[k];
}

// Every piece of state from an earlier build is reset here. ReleaseCliques walks cliques_, so it
// must run before that list is flushed.
void ZUN_joinTree::PrepareNodes() {
    nodeCount_ = model_.GetNumberOfNodes();
    const std::size_t n = static_cast<std::size_t>(nodeCount_);
    ReleaseCliques();
    cliques_.Flush();
    root_ = nullptr;
    eliminationOrder_.Flush();
    totalTableSize_ = 0;
    collectOrder_.clear();
    distributeOrder_.clear();

    states_.assign(n, 0);
    evidence_.assign(n, -1);
    handles_.assign(n, -1);
    familySteps_.assign(n, ZUN_stepTable());
    familyStart_.assign(n + 1, 0);
    familyNodes_.clear();
    ZUN_intArray family;
    for (int i = 0; i < nodeCount_; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        evidence_[k] = model_.GetEvidence(i);
        handles_[k] = model_.GetNodeHandle(i);
        // An observed node counts one state, so its dimension collapses to the evidence in every
        // clique table size.
        states_[k] = evidence_[k] >= 0 ? 1 : model_.GetNumberOfOutcomes(i);
        model_.GetFamily(i, family);
        familyNodes_.insert(familyNodes_.end(), family.begin(), family.end());
        familyStart_[k + 1] = static_cast<int>(familyNodes_.size());
    }

    // The pool is reserved for one clique per node. TakeClique therefore never reallocates, and
    // the clique pointers and CreationIndex's address arithmetic stay valid.
    pool_.clear();
    pool_.reserve(n);
    nodeCliqueStart_.clear();
    nodeCliques_.clear();
}

// Only as many cliques as were reserved may be taken, one per node.
ZUN_clique& ZUN_joinTree::TakeClique() {
    pool_.emplace_back();  // never reallocates: reserved for n cliques
    ZUN_clique& clique = pool_.back();
    return clique;
}

namespace {

// This is a linear scan over the members, so it does not depend on them being sorted.
bool Holds(const ZUN_clique& clique, int node) {
    return std::find(clique.members, clique.members + clique.memberCount, node) != clique.members + clique.memberCount;
}

}  // namespace

// Example: cliques 0 {1, 2} and 1 {2, 3} with n = 4 give counts {0, 1, 2, 1, 0} and ends {0, 1, 3,
// 4, 4}. The backward fill then leaves starts {0, 0, 1, 3, 4} and nodeCliques_ {0, 0, 1, 1}, so
// node 2's range is cliques 0 and 1.
void ZUN_joinTree::IndexCliquesByNode() {
    const std::size_t n = static_cast<std::size_t>(nodeCount_);
    // Counts, then the end of every node's range, then (filled from the back,
    // last clique first, so that each range comes out ascending) its start.
    nodeCliqueStart_.assign(n + 1, 0);
    const int m = cliques_.GetSize();
    for (int k = 0; k < m; ++k) {
        const ZUN_clique& clique = *cliques_[k];
        for (int e = 0; e < clique.memberCount; ++e) ++nodeCliqueStart_[static_cast<std::size_t>(clique.members[e])];
    }
    for (std::size_t i = 1; i < n; ++i) nodeCliqueStart_[i] += nodeCliqueStart_[i - 1];
    // The count slot at index n is always 0, so copying the previous end makes nodeCliqueStart_[n]
    // the total. It stays as the end of the last range once the fill turns the other entries into
    // starts.
    if (n > 0) nodeCliqueStart_[n] = nodeCliqueStart_[n - 1];
    nodeCliques_.assign(static_cast<std::size_t>(nodeCliqueStart_[n]), 0);
    // The clique list is in creation order until the family assignment sorts it.
    for (int k = m - 1; k >= 0; --k) {
        const ZUN_clique& clique = *cliques_[k];
        for (int e = 0; e < clique.memberCount; ++e) {
            int& next = nodeCliqueStart_[static_cast<std::size_t>(clique.members[e])];
            nodeCliques_[static_cast<std::size_t>(--next)] = CreationIndex(clique);
        }
    }
}

// Members and separators are sorted first so that every later consumer sees them ascending. A
// clique with a non-empty separator that no later clique holds is left without a parent.
void ZUN_joinTree::LinkCliques() {
    const int m = cliques_.GetSize();
    for (int i = 0; i < m; ++i) {
        ZUN_clique& clique = *cliques_[i];
        std::sort(clique.members, clique.members + clique.memberCount);
        std::sort(clique.separator, clique.separator + clique.separatorCount);
    }
    IndexCliquesByNode();
    // The parent of a clique is the first later one holding its whole
    // separator; such a clique holds in particular the separator member that
    // is in the fewest cliques, so only that member's cliques are tried. An
    // empty separator is held by the next clique.
    for (int i = 0; i < m; ++i) {
        ZUN_clique& clique = *cliques_[i];
        ZUN_clique* parent = nullptr;
        if (clique.separatorCount == 0) {
            if (i + 1 < m) parent = cliques_[i + 1];
        } else {
            const auto listOf = [this](int node, const int*& begin, const int*& end) {
                begin = nodeCliques_.data() + nodeCliqueStart_[static_cast<std::size_t>(node)];
                end = nodeCliques_.data() + nodeCliqueStart_[static_cast<std::size_t>(node) + 1];
            };
            const int* begin = nullptr;
            const int* end = nullptr;
            listOf(clique.separator[0], begin, end);
            for (int s = 1; s < clique.separatorCount; ++s) {
                const int* otherBegin = nullptr;
                const int* otherEnd = nullptr;
                listOf(clique.separator[s], otherBegin, otherEnd);
                // The shortest candidate list is kept, so the fewest cliques are tested.
                if (otherEnd - otherBegin < end - begin) begin = otherBegin, end = otherEnd;
            }
            const int self = CreationIndex(clique);
            // upper_bound relies on each node's range being ascending by creation index, and it
            // skips the clique itself and every earlier clique.
            for (const int* j = std::upper_bound(begin, end, self); j != end && parent == nullptr; ++j) {
                ZUN_clique& candidate = pool_[static_cast<std::size_t>(*j)];
                bool holds = true;
                for (int s = 0; s < clique.separatorCount && holds; ++s) holds = Holds(candidate, clique.separator[s]);
                if (holds) parent = &candidate;
            }
        }
        if (parent != nullptr) {
            clique.parent = parent;
            parent->children.Add(&clique);
        }
    }
}

// With no cliques the root stays null and no pass orders are built.
void ZUN_joinTree::AssignNodesToCliques() {
    const int m = cliques_.GetSize();
    if (m == 0) return;
    // The per-node lists are freed at the end of this method, so a repeated call rebuilds them
    // here.
    if (nodeCliqueStart_.size() != static_cast<std::size_t>(nodeCount_) + 1) IndexCliquesByNode();
    // The root is read before sorting, while the list is still in creation order.
    root_ = cliques_[m - 1];
    // The stable sort keeps creation order among cliques with equal size and member count.
    std::stable_sort(cliques_.begin(), cliques_.end(), [](const ZUN_clique* a, const ZUN_clique* b) {
        if (a->tableSize != b->tableSize) return a->tableSize < b->tableSize;
        return a->memberCount < b->memberCount;
    });
    // Pool cliques missing from the list keep position m, which never beats best.
    std::vector<int> sortedPosition(pool_.size(), m);
    for (int k = 0; k < m; ++k) sortedPosition[static_cast<std::size_t>(CreationIndex(*cliques_[k]))] = k;
    // Each node goes to the first clique of the sorted list holding it and its
    // family: the earliest, in that order, of the cliques that hold it.
    for (int i = 0; i < nodeCount_; ++i) {
        int familyCount = 0;
        const int* family = GetFamily(i, familyCount);
        int best = m;
        for (int e = nodeCliqueStart_[static_cast<std::size_t>(i)]; e < nodeCliqueStart_[static_cast<std::size_t>(i) + 1];
             ++e) {
            const int position = sortedPosition[static_cast<std::size_t>(nodeCliques_[static_cast<std::size_t>(e)])];
            if (position >= best) continue;
            const ZUN_clique& clique = *cliques_[position];
            bool holds = true;
            // A parent outside the component (-1) counts as held. A node whose family no clique
            // holds is assigned nowhere.
            for (int f = 0; f < familyCount && holds; ++f) holds = family[f] < 0 || Holds(clique, family[f]);
            if (holds) best = position;
        }
        if (best < m) cliques_[best]->assigned.Add(i);
    }
    nodeCliqueStart_.clear();
    nodeCliqueStart_.shrink_to_fit();
    nodeCliques_.clear();
    nodeCliques_.shrink_to_fit();
    ComputePassOrders();
}

// Example: a root R with children A and B, where A has a child C, gives distribute A, C, B and
// collect C, A, B. The root is in neither order because it has no parent to exchange messages
// with.
void ZUN_joinTree::ComputePassOrders() {
    collectOrder_.clear();
    distributeOrder_.clear();
    if (root_ == nullptr) return;
    // Distribute: every child after its parent, siblings in child order,
    // each subtree whole before the next sibling (depth first, preorder).
    // Collect: the postorder of the same walk.
    struct Frame {
        ZUN_clique* clique;
        int next;
    };
    std::vector<Frame> stack;
    stack.push_back({root_, 0});
    while (!stack.empty()) {
        // top is used only before push_back, which may move the stack's storage.
        Frame& top = stack.back();
        if (top.next < top.clique->children.GetSize()) {
            ZUN_clique* child = top.clique->children[top.next++];
            distributeOrder_.push_back(child);
            stack.push_back({child, 0});
        } else {
            if (top.clique != root_) collectOrder_.push_back(top.clique);
            stack.pop_back();
        }
    }
}

// Tables, step tables and child lists are dropped, and the flags are reset so the next
// MakeCliquePotential rebuilds. Members, separators, parent pointers and assigned lists are kept.
void ZUN_joinTree::ReleaseCliques() {
    separatorsMade_ = false;
    for (int k = cliques_.GetSize() - 1; k >= 0; --k) {
        ZUN_clique& clique = *cliques_[k];
        clique.cliqueTable.Release();
        clique.separatorTable.Release();
        clique.toSeparator.Clear();
        clique.parentToSeparator.Clear();
        clique.initialised = 0;
        clique.potentialMade = false;
        clique.children.Flush();
    }
    // The ratio pointer may point into the leased buffer, so it is cleared before the lease ends.
    ratioItems_ = nullptr;
    ratioCapacity_ = 0;
    lease_.End();
}
