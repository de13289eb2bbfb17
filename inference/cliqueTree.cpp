// Building the clique tree of one component (cliques by elimination,
// separators by Kruskal, family homes, orientation, initial tables) and the
// driver of belief-update algorithm 10.
#include "inference/cliqueTree.h"

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>

#include "core/logger.h"
#include "core/status.h"
#include "inference/drivers.h"
#include "inference/relevance.h"
#include "inference/stepTables.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace {

// Reduction flags of algorithm 10: absorb roots, force evidence through
// deterministic tables (propagated evidence counts as evidence).
constexpr int kCliqueTreeSplitFlags = ZUN_RNET_ABSORB_ROOTS | ZUN_RNET_DETERMINISTIC;

// Packs one separator variable into a word: the outcome count in the high 16 bits, the node index
// masked to the low 16. Node 5 with 3 outcomes gives 0x00030005, that is 196613.
std::int32_t PackVariable(int node, int size) {
    const std::uint32_t word = (static_cast<std::uint32_t>(size) << 16) | (static_cast<std::uint32_t>(node) & 0xFFFFu);
    return static_cast<std::int32_t>(word);
}

// A candidate separator: the intersection of two cliques of the list.
struct Candidate {
    // first and second index cliques_, with first below second. weight, the sum of their entry
    // counts, breaks ties. variables holds the shared nodes packed, in ascending node order.
    int first;
    int second;
    std::int64_t weight;
    ZUN_smallArray<std::int32_t, 4> variables;
};

// Union-find over the cliques, with path halving.
int FindSet(std::vector<int>& parent, int k) {
    // Each step points k at its grandparent before moving there. With parent[3]=2, parent[2]=1,
    // parent[1]=0 and parent[0]=0, FindSet(3) sets parent[3]=1, then parent[1]=0, and returns 0.
    while (parent[static_cast<std::size_t>(k)] != k) {
        const std::size_t i = static_cast<std::size_t>(k);
        parent[i] = parent[static_cast<std::size_t>(parent[i])];
        k = parent[i];
    }
    return k;
}

// The binary search needs ascending clique variables. They stay sorted from Triangulate until
// Orient moves separator variables last, and AssignFamilyHomes, the one caller here, runs before
// Orient.
bool Contains(const ZUN_intArray& ascending, int node) {
    return std::binary_search(ascending.begin(), ascending.end(), node);
}

}  // namespace

ZUN_cliqueTree::ZUN_cliqueTree(ZUN_rnet& component)
    : model_(&component, nullptr), nodeCount_(component.GetNumberOfNodes()) {
    // The steps run in this order because each one reads what the earlier ones built. Family homes
    // must be found while clique variables are still sorted, and tables are laid out in the
    // oriented variable order. Any throw reaches the caller with the tree unbuilt.
    ReadNodes();
    Triangulate();
    ChooseSeparators();
    AssignFamilyHomes();
    Orient();
    InitializeTables();
}

void ZUN_cliqueTree::ReadNodes() {
    if (nodeCount_ > ZUN_CLIQUE_TREE_MAX_NODES) throw std::length_error("clique tree: too many nodes");
    const std::size_t n = static_cast<std::size_t>(nodeCount_);
    outcomes_.resize(n);
    evidence_.resize(n);
    // Node i's parents are familyNodes_[familyStart_[i]] up to familyNodes_[familyStart_[i + 1]].
    // With node 0 parentless and node 1 a child of 0, familyStart_ is {0, 0, 1} and familyNodes_
    // is {0}.
    familyStart_.assign(n + 1, 0);
    familyNodes_.clear();
    ZUN_intArray family;
    for (int i = 0; i < nodeCount_; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        outcomes_[k] = model_.GetNumberOfOutcomes(i);
        if (outcomes_[k] < 1 || outcomes_[k] > ZUN_CLIQUE_TREE_MAX_OUTCOMES)
            throw std::length_error("clique tree: outcome count out of range");
        evidence_[k] = model_.GetEvidence(i);
        model_.GetFamily(i, family);
        for (const int parent : family) {
            // A negative index marks a parent outside this component. The moral graph and the
            // table walk both need every parent as a local index.
            if (parent < 0) throw std::logic_error("clique tree: a parent lies outside the component");
            familyNodes_.push_back(parent);
        }
        familyStart_[k + 1] = static_cast<int>(familyNodes_.size());
    }
    familyHome_.assign(n, nullptr);
    beliefHolder_.SetSize(nodeCount_);
    for (int& holder : beliefHolder_) holder = 0;
}

void ZUN_cliqueTree::Triangulate() {
    eliminationOrder_.Flush();
    // Fewer than two nodes give no cliques. UpdateBeliefsCliqueTree handles a one-node component
    // without building a tree.
    if (nodeCount_ < 2) return;
    const std::size_t n = static_cast<std::size_t>(nodeCount_);
    std::vector<unsigned char> adjacency(n * n, 0);
    auto join = [&](int a, int b) {
        if (a == b) return;
        adjacency[static_cast<std::size_t>(a) * n + static_cast<std::size_t>(b)] = 1;
        adjacency[static_cast<std::size_t>(b) * n + static_cast<std::size_t>(a)] = 1;
    };
    // Moral graph: every node with its parents, the parents of a node with each other.
    for (int v = 0; v < nodeCount_; ++v) {
        const int begin = familyStart_[static_cast<std::size_t>(v)];
        const int end = familyStart_[static_cast<std::size_t>(v) + 1];
        // Each parent is joined to the node and to every later parent of the same node. Node 2
        // with parents 0 and 1 gives the edges 2-0, 2-1 and 0-1.
        for (int p = begin; p < end; ++p) {
            join(v, familyNodes_[static_cast<std::size_t>(p)]);
            for (int q = p + 1; q < end; ++q)
                join(familyNodes_[static_cast<std::size_t>(p)], familyNodes_[static_cast<std::size_t>(q)]);
        }
    }

    ZUN_eliminationHeap heap(adjacency, outcomes_);
    cliques_.reserve(n - 1);
    ZUN_intArray members;
    std::int64_t totalEntries = 0;
    // There are nodeCount_ - 1 eliminations, one per step. So eliminationOrder_ gets nodeCount_ -
    // 1 entries, and there are at most nodeCount_ - 1 cliques, as reserved above.
    for (int step = 0; step + 1 < nodeCount_; ++step) {
        const int v = heap.PopAndEliminate(members);
        eliminationOrder_.Add(v);
        std::sort(members.begin(), members.end());
        bool covered = false;
        // A set inside an earlier clique adds nothing: with {1, 2, 3} already kept, members {2, 3}
        // make no clique. The variable count test skips cliques too small to hold it.
        for (const auto& clique : cliques_) {
            if (clique->variableCount >= members.GetSize() &&
                std::includes(clique->variables.begin(), clique->variables.end(), members.begin(), members.end())) {
                covered = true;
                break;
            }
        }
        if (covered) continue;
        auto clique = std::make_unique<Clique>();
        clique->index = static_cast<int>(cliques_.size());
        clique->variables = members;
        clique->variableCount = members.GetSize();
        clique->sizes.SetSize(clique->variableCount);
        // Sizes are below 2^16 and the product stops growing once past the
        // limit, so it never overflows.
        std::int64_t entries = 1;
        // Once entries passes the limit, the loop stops and leaves later sizes unset. totalEntries
        // then passes the limit as well, and the throw below follows.
        for (int k = 0; k < clique->variableCount && entries <= ZUN_CLIQUE_TREE_ENTRY_LIMIT; ++k) {
            clique->sizes[k] = outcomes_[static_cast<std::size_t>(members[k])];
            entries *= clique->sizes[k];
        }
        totalEntries += entries;
        if (totalEntries > ZUN_CLIQUE_TREE_ENTRY_LIMIT)
            throw std::length_error("clique tree: the clique tables would pass the entry limit");
        clique->entryCount = static_cast<int>(entries);
        cliques_.push_back(std::move(clique));
    }
}

// Kruskal's method on the clique graph. Candidates, most shared variables first, are kept when
// they join two trees of the forest, until count - 1 separators connect every clique.
void ZUN_cliqueTree::ChooseSeparators() {
    const int count = GetNumberOfCliques();
    for (auto& clique : cliques_) clique->separatorCount = 0;
    if (count < 2) return;

    // Candidates of every pair sharing variables; a pair sharing none could
    // only be taken after all the others and is added below when needed.
    std::vector<Candidate> candidates;
    for (int i = 0; i < count; ++i) {
        const Clique& a = *cliques_[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < count; ++j) {
            const Clique& b = *cliques_[static_cast<std::size_t>(j)];
            Candidate candidate{i, j, static_cast<std::int64_t>(a.entryCount) + b.entryCount, {}};
            int x = 0;
            int y = 0;
            // Both variable lists are ascending, so one merge pass finds the intersection: {1, 3,
            // 5} and {3, 4, 5} share 3 and 5.
            while (x < a.variableCount && y < b.variableCount) {
                if (a.variables[x] < b.variables[y]) {
                    ++x;
                } else if (b.variables[y] < a.variables[x]) {
                    ++y;
                } else {
                    candidate.variables.Add(PackVariable(a.variables[x], a.sizes[x]));
                    ++x;
                    ++y;
                }
            }
            if (candidate.variables.GetSize() > 0) candidates.push_back(std::move(candidate));
        }
    }
    // More variables first, then the smaller pair of cliques; equal keys keep the pair order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.variables.GetSize() != b.variables.GetSize()) return a.variables.GetSize() > b.variables.GetSize();
        return a.weight < b.weight;
    });

    std::vector<int> sets(static_cast<std::size_t>(count));
    std::iota(sets.begin(), sets.end(), 0);
    separators_.reserve(static_cast<std::size_t>(count - 1));
    // Joins the two cliques' trees unless they are already one, then records the separator.
    // separators_ owns it; each of the two cliques lists a pointer to it and counts it.
    auto keep = [&](int first, int second, const ZUN_smallArray<std::int32_t, 4>& variables, std::int64_t weight) {
        const int rootA = FindSet(sets, first);
        const int rootB = FindSet(sets, second);
        if (rootA == rootB) return;
        sets[static_cast<std::size_t>(rootA)] = rootB;
        auto separator = std::make_unique<Separator>();
        separator->variables = variables;
        separator->weight = weight;
        separator->index = static_cast<int>(separators_.size());
        separator->first = cliques_[static_cast<std::size_t>(first)].get();
        separator->second = cliques_[static_cast<std::size_t>(second)].get();
        separator->first->separators.Add(separator.get());
        separator->second->separators.Add(separator.get());
        ++separator->first->separatorCount;
        ++separator->second->separatorCount;
        separators_.push_back(std::move(separator));
    };
    for (const Candidate& candidate : candidates) {
        // A tree over count cliques has count - 1 edges, so any later candidate could only close a
        // cycle.
        if (static_cast<int>(separators_.size()) == count - 1) break;
        keep(candidate.first, candidate.second, candidate.variables, candidate.weight);
    }
    // Cliques sharing no variable (not met in a connected component).
    const ZUN_smallArray<std::int32_t, 4> none;
    // Trees still apart are joined in pair order by separators with no variables. InitializeTables
    // gives each of these a one-entry table.
    for (int i = 0; i < count && static_cast<int>(separators_.size()) < count - 1; ++i)
        for (int j = i + 1; j < count && static_cast<int>(separators_.size()) < count - 1; ++j)
            keep(i, j, none,
                 static_cast<std::int64_t>(cliques_[static_cast<std::size_t>(i)]->entryCount) +
                     cliques_[static_cast<std::size_t>(j)]->entryCount);
}

// Cliques are tried from fewest entries up, ties in list order, so each node goes to the smallest
// clique holding it and all its parents. Node 4 with parents 1 and 2 takes {1, 2, 4} (8 entries)
// before {1, 2, 3, 4} (16).
void ZUN_cliqueTree::AssignFamilyHomes() {
    std::vector<Clique*> bySize;
    bySize.reserve(cliques_.size());
    for (const auto& clique : cliques_) bySize.push_back(clique.get());
    std::stable_sort(bySize.begin(), bySize.end(),
                     [](const Clique* a, const Clique* b) { return a->entryCount < b->entryCount; });
    for (Clique* clique : bySize) {
        for (const int node : clique->variables) {
            const std::size_t k = static_cast<std::size_t>(node);
            if (familyHome_[k] != nullptr) continue;
            const int begin = familyStart_[k];
            const int end = familyStart_[k + 1];
            // If the parents alone fill the clique, no slot is left for the node itself.
            if (end - begin >= clique->variableCount) continue;
            bool fits = true;
            for (int p = begin; p < end && fits; ++p)
                fits = Contains(clique->variables, familyNodes_[static_cast<std::size_t>(p)]);
            if (fits) familyHome_[k] = clique;
        }
    }
}

// Roots each tree at its clique with fewest entries, the first on ties, and walks it breadth
// first, making each separator's first the parent. Cliques and separators are then renumbered in
// walk order, so a parent precedes its children.
void ZUN_cliqueTree::Orient() {
    const std::size_t count = cliques_.size();
    std::vector<Clique*> order;
    order.reserve(count);
    std::vector<unsigned char> visited(count, 0);
    std::vector<std::unique_ptr<Separator>> separatorOrder;
    separatorOrder.reserve(separators_.size());

    for (const auto& clique : cliques_) {
        // ChooseSeparators leaves a clique without separators only when the list holds a single
        // clique, and such a clique needs no walk.
        if (clique->separatorCount == 0) {
            visited[static_cast<std::size_t>(clique->index)] = 1;
            order.push_back(clique.get());
        }
    }
    while (order.size() < count) {
        Clique* root = nullptr;
        for (const auto& clique : cliques_)
            if (!visited[static_cast<std::size_t>(clique->index)] &&
                (root == nullptr || clique->entryCount < root->entryCount))
                root = clique.get();
        visited[static_cast<std::size_t>(root->index)] = 1;
        std::size_t next = order.size();
        order.push_back(root);
        // Breadth first: order doubles as the queue.
        for (; next < order.size(); ++next) {
            Clique& parent = *order[next];
            for (int s = 0; s < parent.separatorCount; ++s) {
                Separator* separator = parent.separators[s];
                Clique* child = separator->first == &parent ? separator->second : separator->first;
                if (visited[static_cast<std::size_t>(child->index)]) continue;
                separator->first = &parent;
                separator->second = child;
                // Ownership moves into separatorOrder in walk order. The emptied slots of
                // separators_ are replaced as a whole below.
                auto& owned = separators_[static_cast<std::size_t>(separator->index)];
                separatorOrder.push_back(std::move(owned));
                // The parent separator goes past the counted ones.
                const int at = child->separators.IndexOf(separator);
                child->separators.RemoveAt(at);
                child->separators.Add(separator);
                // After the move, child's first separatorCount entries are only its child
                // separators. That is the range the walk reads once child becomes the parent.
                --child->separatorCount;
                child->parentSeparator = separator;
                visited[static_cast<std::size_t>(child->index)] = 1;
                order.push_back(child);
            }
        }
    }

    std::vector<std::unique_ptr<Clique>> reordered;
    reordered.reserve(count);
    for (Clique* clique : order) reordered.push_back(std::move(cliques_[static_cast<std::size_t>(clique->index)]));
    cliques_ = std::move(reordered);
    for (std::size_t k = 0; k < count; ++k) cliques_[k]->index = static_cast<int>(k);
    separators_ = std::move(separatorOrder);
    for (std::size_t k = 0; k < separators_.size(); ++k) separators_[k]->index = static_cast<int>(k);

    // A child keeps its parent separator's variables last, in the separator's order.
    for (const auto& clique : cliques_) {
        const Separator* separator = clique->parentSeparator;
        if (separator == nullptr) continue;
        // Separator variables are swapped into the last slots, working from the back. For clique
        // {1, 2, 3, 5} and separator nodes (2, 5): 5 stays at slot 3, then 2 swaps with 3 at slot
        // 2, giving {1, 3, 2, 5}; sizes move with their variables.
        int free = clique->variableCount - 1;
        for (int s = separator->GetVariableCount() - 1; s >= 0; --s, --free) {
            const int at = clique->variables.IndexOf(separator->GetNode(s));
            std::swap(clique->variables[at], clique->variables[free]);
            std::swap(clique->sizes[at], clique->sizes[free]);
        }
    }
}

// The node's table holds its parents' dimensions in family order and its own dimension last. The
// steps list the clique variables from the fastest on, each with its table stride, or 0 when it is
// outside the family, so the walk reuses one family entry across that variable.
void ZUN_cliqueTree::MultiplyFamily(Clique& clique, int node) {
    const ZUN_doubleMatrix* table = model_.GetTable(node);
    if (table == nullptr) throw std::logic_error("clique tree: a node has no table");
    const std::size_t k = static_cast<std::size_t>(node);
    const int begin = familyStart_[k];
    const int familyCount = familyStart_[k + 1] - begin;
    if (table->GetNumberOfDimensions() != familyCount + 1)
        throw std::logic_error("clique tree: a node's table does not match its parents");
    const int* strides = table->GetStrides().Items();
    // Walk the clique table from its fastest (last) variable on.
    ZUN_stepTable steps;
    for (int v = clique.variableCount - 1; v >= 0; --v) {
        const int variable = clique.variables[v];
        int dimension = -1;
        if (variable == node) {
            dimension = familyCount;
        } else {
            for (int p = 0; p < familyCount; ++p)
                if (familyNodes_[static_cast<std::size_t>(begin + p)] == variable) dimension = p;
        }
        std::int64_t stride = 0;
        if (dimension >= 0) {
            if (table->GetSizeOfDimension(dimension) != clique.sizes[v])
                throw std::logic_error("clique tree: a node's table does not match its parents");
            stride = strides[dimension];
        }
        steps.AppendVariable(clique.sizes[v], stride);
    }
    MultiplyThroughSteps(clique.table.GetItems(), static_cast<std::size_t>(clique.entryCount), table->GetItems(),
                         steps);
}

// Every clique starts at 1, and each node's table is multiplied once into its home clique.
// Together the clique tables then hold the product of all the node tables.
void ZUN_cliqueTree::InitializeTables() {
    for (const auto& clique : cliques_) {
        clique->table.Setup(clique->sizes.Items(), clique->variableCount);
        clique->table.FillWith(1.0);
        clique->counter.SetSize(clique->variableCount);
    }
    for (int node = 0; node < nodeCount_; ++node) {
        Clique* home = familyHome_[static_cast<std::size_t>(node)];
        if (home == nullptr) throw std::logic_error("clique tree: a family fits no clique");
        MultiplyFamily(*home, node);
    }
    // A separator's weight is reset here to its own entry count, replacing the summed clique
    // entries it was chosen by. The product throws rather than overflow int.
    for (const auto& separator : separators_) {
        const int count = separator->GetVariableCount();
        ZUN_intArray sizes(count);
        int entries = 1;
        for (int k = 0; k < count; ++k) {
            sizes[k] = separator->GetSize(k);
            entries = ZUN_smulThrowOnOverflow(entries, sizes[k]);
        }
        if (count > 0)
            separator->table.Setup(sizes.Items(), count);
        else
            separator->table.SetSize(1);
        separator->weight = entries;
    }
}

// Solves each relevant component on its own. A failed component has its nodes without evidence or
// propagated evidence invalidated, and the loop goes on. At the end, one out-of-memory entry is
// logged for any failure; otherwise a positive zero-marginal total gives ZUN_IMPOSSIBLE_EVIDENCE.
int UpdateBeliefsCliqueTree(ZUN_network& network) {
    std::unique_ptr<ZUN_rnetList> list;
    if (!TrySplitIntoRelevantComponents(list, network, kCliqueTreeSplitFlags))
        return network.Logger().LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    // A split that succeeds but returns no list leaves nothing to update.
    if (!list) return 0;
    int zeroMarginals = 0;
    bool outOfMemory = false;
    for (int i = 0; i < list->GetCount(); ++i) {
        ZUN_rnet* component = list->GetComponent(i);
        if (component == nullptr) continue;
        if (component->GetNumberOfNodes() == 1) {
            component->GetNode(0)->CopyBeliefsToNode();
        } else {
            bool failed = false;
            try {
                ZUN_cliqueTree tree(*component);
                zeroMarginals += tree.Propagate();
            } catch (const std::bad_alloc&) {
                failed = true;
            } catch (const std::overflow_error&) {  // a table beyond int indexing
                failed = true;
            } catch (const std::length_error&) {  // past the entry limit or the 16-bit words
                failed = true;
            }
            outOfMemory = outOfMemory || failed;
            // The nodes of a component that could not be solved are left invalid.
            if (failed)
                for (const ZUN_rnetNode* record : component->GetNodes())
                    if (record->GetNode() != nullptr && !record->GetNode()->GetValue()->HasEvidenceOrPropagated())
                        record->GetNode()->GetValue()->Invalidate();
        }
        ReleaseComponent(list.get(), i);
    }
    // One entry for the whole update, with the code's own text.
    if (outOfMemory) return network.Logger().LogError(ZUN_OUT_OF_MEMORY, nullptr, nullptr);
    return zeroMarginals > 0 ? ZUN_IMPOSSIBLE_EVIDENCE : 0;
}
