// Potentials, the collect and distribute passes, marginals, the matrix cache
// and the probability of evidence of a join tree.
#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "core/doubleMatrix.h"
#include "inference/joinTree.h"
#include "network/network.h"

namespace {

// Step table from a clique table onto a node's conditional table read at the
// evidence: clique variables step by the table's strides, variables outside
// the family by 0, and every observed family member adds its evidence state
// times its stride to the base.
void BuildFamilySteps(const ZUN_clique& clique, int node, const int* family, int familyCount,
                      const ZUN_doubleMatrix& table, const std::vector<int>& evidence, ZUN_stepTable& steps) {
    if (table.GetNumberOfDimensions() != familyCount + 1)
        throw std::invalid_argument("join tree: a node's table does not match its parents");
    const int* strides = table.GetStrides().Items();
    steps.Clear();
    std::int64_t base = 0;
    for (int p = 0; p <= familyCount; ++p) {
        const int member = p < familyCount ? family[p] : node;
        if (member < 0) continue;
        const int state = evidence[static_cast<std::size_t>(member)];
        if (state >= 0) base += static_cast<std::int64_t>(state) * strides[p];
    }
    const int* states = clique.cliqueTable.GetStateCounts();
    for (int k = 0; k < clique.memberCount; ++k) {
        const int variable = clique.members[k];
        std::int64_t stride = 0;
        if (variable == node) {
            stride = strides[familyCount];
        } else {
            for (int p = 0; p < familyCount; ++p) {
                if (family[p] == variable) {
                    stride = strides[p];
                    break;
                }
            }
        }
        steps.AppendVariable(states[k], stride);
    }
    if (steps.runCount == 0) steps.AppendVariable(1, 0);
    steps.base = base;
}

}  // namespace

// Keeps the entries whose evidence is negative (unobserved) in their order, in place; for example
// [3, 5, 7] with node 5 observed becomes [3, 7] and count drops to 2.
void ZUN_joinTree::CompactToUnobserved(int* list, int& count) const {
    int kept = 0;
    for (int k = 0; k < count; ++k)
        if (evidence_[static_cast<std::size_t>(list[k])] < 0) list[kept++] = list[k];
    count = kept;
}

// A clique whose initialised flag is 0 stands for a table of all ones, so filling it with 1.0 just
// before it is read gives the neutral product without an extra pass when a message is copied in
// instead.
void ZUN_joinTree::FillUninitialised(ZUN_clique& clique) {
    if (clique.initialised) return;
    clique.cliqueTable.Fill(1.0);
    clique.initialised = 1;
}

// Guarded by potentialMade, so LeanCollect may call it for the same clique many times and only the
// first call builds the table from the clique's unobserved members and its assigned nodes' tables.
void ZUN_joinTree::MakeCliquePotential(ZUN_clique& clique) {
    if (clique.potentialMade) return;
    CompactToUnobserved(clique.members, clique.memberCount);
    int states[ZUN_MAX_CLIQUE_MEMBERS];
    for (int k = 0; k < clique.memberCount; ++k) states[k] = states_[static_cast<std::size_t>(clique.members[k])];
    ResizePotentialTable(clique.cliqueTable, clique.memberCount, clique.members, states);
    // The contents are undefined until a family table or a message is written in, so the clique is
    // marked as standing for all ones.
    clique.initialised = 0;
    // These vectors are reused for every clique and only hold this clique's families.
    familyTables_.clear();
    familyStepsOf_.clear();
    for (const int node : clique.assigned) {
        const ZUN_doubleMatrix* table = model_.GetTable(node);
        // Assigned nodes without a conditional table add no factor.
        if (table == nullptr) continue;
        // The map only depends on the structure and the evidence: made once.
        ZUN_stepTable& steps = familySteps_[static_cast<std::size_t>(node)];
        // The steps are built after the clique members were compacted above, so observed family
        // members only shift the base and never take a clique dimension.
        if (steps.IsEmpty()) {
            int familyCount = 0;
            const int* family = GetFamily(node, familyCount);
            BuildFamilySteps(clique, node, family, familyCount, *table, evidence_, steps);
        }
        familyTables_.push_back(table->GetItems());
        familyStepsOf_.push_back(&steps);
    }
    // The first family copied in, every further one multiplied, in one pass.
    if (!familyTables_.empty()) {
        MultiplyFamiliesThroughSteps(clique.cliqueTable.GetItems(), clique.cliqueTable.GetSize(), familyTables_.data(),
                                     familyStepsOf_.data(), static_cast<int>(familyTables_.size()));
        // With no family the flag stays 0 and the table keeps standing for all ones.
        clique.initialised = 1;
    }
    clique.potentialMade = true;
}

// The root has no parent and so no separator.
void ZUN_joinTree::SizeSeparator(ZUN_clique& clique) {
    if (clique.parent == nullptr) return;
    CompactToUnobserved(clique.separator, clique.separatorCount);
    int states[ZUN_MAX_CLIQUE_MEMBERS];
    for (int k = 0; k < clique.separatorCount; ++k)
        states[k] = states_[static_cast<std::size_t>(clique.separator[k])];
    ResizePotentialTable(clique.separatorTable, clique.separatorCount, clique.separator, states);
}

// Both step tables walk a clique table onto the same separator variable order: one from the child,
// one from its parent.
void ZUN_joinTree::BuildStepTables(ZUN_clique& clique) {
    clique.toSeparator.Clear();
    clique.parentToSeparator.Clear();
    // With no shared unobserved variable both tables stay empty, and the absorb steps then skip
    // this edge.
    if (clique.parent == nullptr || clique.separatorCount == 0) return;
    const ZUN_clique& parent = *clique.parent;
    BuildSubsetStepTable(clique.cliqueTable, clique.toSeparator, clique.members, clique.memberCount, clique.separator,
                         clique.separatorCount);
    BuildSubsetStepTable(parent.cliqueTable, clique.parentToSeparator, parent.members, parent.memberCount,
                         clique.separator, clique.separatorCount);
}

void ZUN_joinTree::MakeSeparator(ZUN_clique& clique) {
    SizeSeparator(clique);
    BuildStepTables(clique);
}

// A non-root separator of size 0 was released by LeanCollect, so the cached separators and step
// tables can no longer be reused.
bool ZUN_joinTree::SeparatorsStillMade() const {
    if (!separatorsMade_) return false;
    for (int k = 0, m = cliques_.GetSize(); k < m; ++k) {
        const ZUN_clique& clique = *cliques_[k];
        if (clique.parent != nullptr && clique.separatorTable.GetSize() == 0) return false;
    }
    return true;
}

namespace {

// Rounds up to a multiple of ZUN_TABLE_ALIGNMENT; with an alignment of 4, 10 entries become 12.
std::size_t Aligned(std::size_t entries) {
    return (entries + ZUN_TABLE_ALIGNMENT - 1) / ZUN_TABLE_ALIGNMENT * ZUN_TABLE_ALIGNMENT;
}

}  // namespace

// Carves one reservation from the held lease into, per clique, its table and then its separator,
// with a final area as large as the largest separator for the distribute ratios.
void ZUN_joinTree::LendBuffers() {
    if (!lease_.IsHeld()) return;
    const int m = cliques_.GetSize();
    int states[ZUN_MAX_CLIQUE_MEMBERS];
    std::vector<std::size_t>& sizes = lentSizes_;
    // Laid out as [clique 0, separator 0, clique 1, separator 1, ...]; the root's separator entry
    // stays 0.
    sizes.assign(2 * static_cast<std::size_t>(m), 0);
    std::size_t total = 0;
    std::size_t largestSeparator = 0;
    for (int k = 0; k < m; ++k) {
        ZUN_clique& clique = *cliques_[k];
        CompactToUnobserved(clique.members, clique.memberCount);
        for (int j = 0; j < clique.memberCount; ++j) states[j] = states_[static_cast<std::size_t>(clique.members[j])];
        std::size_t& cliqueSize = sizes[2 * static_cast<std::size_t>(k)];
        cliqueSize = Aligned(PotentialTableEntries(clique.memberCount, states));
        if (clique.parent != nullptr) {
            CompactToUnobserved(clique.separator, clique.separatorCount);
            for (int j = 0; j < clique.separatorCount; ++j)
                states[j] = states_[static_cast<std::size_t>(clique.separator[j])];
            const std::size_t entries = PotentialTableEntries(clique.separatorCount, states);
            largestSeparator = std::max(largestSeparator, entries);
            sizes[2 * static_cast<std::size_t>(k) + 1] = Aligned(entries);
        }
    }
    for (const std::size_t size : sizes) {
        // The running total is kept below SIZE_MAX / 2, and any larger request fails with
        // bad_alloc, which Run and ProbabilityOfEvidence turn into a failed result.
        if (size > SIZE_MAX / 2 - total) throw std::bad_alloc();
        total += size;
    }
    largestSeparator = Aligned(largestSeparator);
    if (largestSeparator > SIZE_MAX / 2 - total) throw std::bad_alloc();
    double* items = lease_.Reserve(total + largestSeparator);
    for (int k = 0; k < m; ++k) {
        ZUN_clique& clique = *cliques_[k];
        const std::size_t cliqueSize = sizes[2 * static_cast<std::size_t>(k)];
        const std::size_t separatorSize = sizes[2 * static_cast<std::size_t>(k) + 1];
        clique.cliqueTable.Borrow(items, cliqueSize);
        items += cliqueSize;
        if (separatorSize > 0) clique.separatorTable.Borrow(items, separatorSize);
        items += separatorSize;
    }
    // Whatever follows the last table is the ratio scratch used by AbsorbFromParent.
    ratioItems_ = items;
    ratioCapacity_ = largestSeparator;
}

void ZUN_joinTree::InitializePotentials() {
    const int m = cliques_.GetSize();
    // The separator tables and the step tables depend only on the tree and
    // the evidence read when it was built: on a repeated initialisation of
    // the same tree only the clique tables are made again. The separator
    // contents need no reset, the collect pass overwrites them before use.
    if (SeparatorsStillMade()) {
        for (int k = 0; k < m; ++k) {
            ZUN_clique& clique = *cliques_[k];
            clique.potentialMade = false;
            MakeCliquePotential(clique);
        }
        return;
    }
    // Borrowed storage is set before the tables are sized below.
    LendBuffers();
    std::size_t largestSeparator = 0;
    for (int k = 0; k < m; ++k) {
        ZUN_clique& clique = *cliques_[k];
        clique.potentialMade = false;
        SizeSeparator(clique);
        MakeCliquePotential(clique);
        largestSeparator = std::max(largestSeparator, clique.separatorTable.GetSize());
    }
    // Runs in a second loop because a child's step tables read its parent's table, which may come
    // later in cliques_ and must already be made.
    for (int k = 0; k < m; ++k) BuildStepTables(*cliques_[k]);
    int largestStates = 0;
    for (const int states : states_) largestStates = std::max(largestStates, states);
    // Without a lease, or with one too small, the ratios fall back to a vector that only grows.
    if (ratioCapacity_ < largestSeparator) {
        if (ratioScratch_.size() < largestSeparator) ratioScratch_.resize(largestSeparator);
        ratioItems_ = ratioScratch_.data();
        ratioCapacity_ = ratioScratch_.size();
    }
    if (marginalScratch_.size() < static_cast<std::size_t>(largestStates))
        marginalScratch_.resize(static_cast<std::size_t>(largestStates));
    separatorsMade_ = true;
}

// Collect message: the child's table is summed onto the separator, and the parent is multiplied by
// it or, if it still stands for all ones, has it copied in.
void ZUN_joinTree::AbsorbIntoParent(ZUN_clique& child) {
    ZUN_clique& parent = *child.parent;
    // An empty step table means no shared variable, so nothing is summed and the separator is left
    // as it was.
    if (!child.toSeparator.IsEmpty()) {
        FillUninitialised(child);
        child.separatorTable.Fill(0.0);
        AddIntoSubsetTable(child.cliqueTable, child.separatorTable, child.toSeparator);
    }
    if (!child.parentToSeparator.IsEmpty()) {
        if (parent.initialised) {
            MultiplyThroughSteps(parent.cliqueTable, child.separatorTable, child.parentToSeparator);
        } else {
            CopyThroughSteps(parent.cliqueTable, child.separatorTable, child.parentToSeparator);
            parent.initialised = 1;
        }
    }
}

// Distribute message: the separator becomes the parent's marginal, and the child is multiplied by
// the ratio of the new separator to the old one.
void ZUN_joinTree::AbsorbFromParent(ZUN_clique& child) {
    if (child.parentToSeparator.IsEmpty()) return;
    ZUN_clique& parent = *child.parent;
    ZUN_potentialTable& separator = child.separatorTable;
    const std::size_t size = separator.GetSize();
    // The capacity is checked again since the lent ratio area may be smaller than this separator.
    if (ratioCapacity_ < size) {
        if (ratioScratch_.size() < size) ratioScratch_.resize(size);
        ratioItems_ = ratioScratch_.data();
        ratioCapacity_ = ratioScratch_.size();
    }
    double* ratio = ratioItems_;
    double* current = separator.GetItems();
    // The old separator is saved before it is overwritten; after DivideIntoRatios the copy holds
    // new / old, for example old 0.2 and new 0.5 give 2.5.
    std::copy(current, current + size, ratio);
    FillUninitialised(parent);
    separator.Fill(0.0);
    AddIntoSubsetTable(parent.cliqueTable, separator, child.parentToSeparator);
    DivideIntoRatios(ratio, current, size);  // new / old, 0 where old is 0
    if (child.toSeparator.IsEmpty()) return;
    if (child.initialised) {
        MultiplyThroughSteps(child.cliqueTable.GetItems(), child.cliqueTable.GetSize(), ratio, child.toSeparator);
    } else {
        CopyThroughSteps(child.cliqueTable.GetItems(), child.cliqueTable.GetSize(), ratio, child.toSeparator);
        child.initialised = 1;
    }
}

void ZUN_joinTree::CollectEvidence() {
    // Each child must have absorbed from all of its own children before it passes on to its
    // parent, so this pass depends on the order of collectOrder_.
    for (ZUN_clique* clique : collectOrder_) AbsorbIntoParent(*clique);
}

void ZUN_joinTree::DistributeEvidence() {
    // The reverse rule holds here: a parent must have absorbed from its own parent before its
    // children divide by its separators.
    for (ZUN_clique* clique : distributeOrder_) AbsorbFromParent(*clique);
}

void ZUN_joinTree::ComputeMarginals(unsigned char* needFlags) {
    int pending = 0;
    // Each unobserved node with a network handle takes its marginal from the first clique listing
    // it; pending counts those still open and ends both loops early.
    marginalDone_.assign(static_cast<std::size_t>(nodeCount_), 0);
    for (int i = 0; i < nodeCount_; ++i)
        if (evidence_[static_cast<std::size_t>(i)] < 0 && handles_[static_cast<std::size_t>(i)] >= 0) ++pending;
    int largestStates = 0;
    for (const int states : states_) largestStates = std::max(largestStates, states);
    if (marginalScratch_.size() < static_cast<std::size_t>(largestStates))
        marginalScratch_.resize(static_cast<std::size_t>(largestStates));
    double* sums = marginalScratch_.data();
    ZUN_stepTable steps;
    for (int k = 0, m = cliques_.GetSize(); k < m && pending > 0; ++k) {
        ZUN_clique& clique = *cliques_[k];
        for (int j = 0; j < clique.memberCount && pending > 0; ++j) {
            const int node = clique.members[j];
            const std::size_t index = static_cast<std::size_t>(node);
            if (marginalDone_[index]) continue;
            const int handle = handles_[index];
            if (handle < 0) continue;
            // The node is marked as done even when no beliefs are wanted, so later cliques skip
            // it.
            marginalDone_[index] = 1;
            --pending;
            bool compute = false;
            if (needFlags != nullptr && needFlags[handle]) {
                compute = true;
                // A set flag is cleared once it has been served.
                needFlags[handle] = 0;
            } else {
                compute = model_.NeedsBeliefs(node);
            }
            if (!compute) continue;
            FillUninitialised(clique);
            const int states = states_[index];
            // A step table onto this one node; for a node with 3 states, sums [2, 6, 2] give total
            // 10 and beliefs 0.2, 0.6, 0.2.
            BuildSubsetStepTable(clique.cliqueTable, steps, clique.members, clique.memberCount, &node, 1);
            std::fill(sums, sums + states, 0.0);
            AddIntoSubsetTable(clique.cliqueTable.GetItems(), clique.cliqueTable.GetSize(), sums, steps);
            double total = 0.0;
            for (int s = 0; s < states; ++s) total += sums[s];
            // A total of 0 means the clique holds no weight for any state; this is reported, and
            // the beliefs are neither written nor marked valid.
            if (total == 0.0) {
                model_.ReportZeroPotential(node);
                continue;
            }
            double* beliefs = model_.GetBeliefBuffer(node);
            if (beliefs == nullptr) continue;
            for (int s = 0; s < states; ++s) beliefs[s] = sums[s] / total;
            model_.MarkBeliefsValid(node);
        }
    }
}

// Stores each clique's normalised table in the network's matrix cache, keyed by its members'
// handles in reverse member order.
void ZUN_joinTree::FillMatrixCache() {
    ZUN_network* network = model_.GetNetwork();
    if (network == nullptr || !network->IsMatrixCacheEnabled()) return;
    std::vector<int> key;
    for (int k = 0, m = cliques_.GetSize(); k < m; ++k) {
        ZUN_clique& clique = *cliques_[k];
        key.clear();
        bool keyed = true;
        // The loop stops at the first member without a handle, after pushing that negative handle,
        // and the clique is then skipped.
        for (int j = clique.memberCount - 1; j >= 0 && keyed; --j) {
            const int handle = handles_[static_cast<std::size_t>(clique.members[j])];
            keyed = handle >= 0;
            key.push_back(handle);
        }
        // A member without a network node (an auxiliary record) has no
        // dimension the cache could be keyed by.
        if (!keyed) continue;
        ZUN_doubleMatrix* matrix = network->AddCachedMatrix(key);
        const std::size_t size = clique.cliqueTable.GetSize();
        // The cache entry is only filled when its size matches the clique table exactly.
        if (matrix == nullptr || size == 0 || static_cast<std::size_t>(matrix->GetSize()) != size) continue;
        FillUninitialised(clique);
        const double total = SumPotentialTable(clique.cliqueTable);
        const double* items = clique.cliqueTable.GetItems();
        double* out = matrix->GetItems();
        for (std::size_t e = 0; e < size; ++e) out[e] = items[e] / total;
    }
}

// Needs only the tables on the current path from the root, since each child's tables are released
// once it has absorbed into its parent.
double ZUN_joinTree::LeanCollect() {
    // Depth first from the root, the children of each clique taken last one
    // first; each child is absorbed right after its subtree and its tables
    // are dropped at once.
    struct Frame {
        ZUN_clique* clique;
        int next;
    };
    std::vector<Frame> stack;
    // In each frame, next is the index of the next child to visit, counting down to -1.
    stack.push_back({root_, root_->children.GetSize() - 1});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= 0) {
            ZUN_clique* child = top.clique->children[top.next--];
            stack.push_back({child, child->children.GetSize() - 1});
            continue;
        }
        ZUN_clique* child = top.clique;
        stack.pop_back();
        // Popping the root leaves nothing to absorb into.
        if (stack.empty()) break;
        ZUN_clique& parent = *stack.back().clique;
        // Both potentials are made here (a no-op when already made) because the tree was only
        // built and assigned, not initialised.
        MakeCliquePotential(parent);
        MakeCliquePotential(*child);
        MakeSeparator(*child);
        AbsorbIntoParent(*child);
        // Releasing leaves these tables with size 0, which SeparatorsStillMade later reads as "not
        // made".
        child->cliqueTable.Release();
        child->separatorTable.Release();
    }
    MakeCliquePotential(*root_);
    // A root that still stands for all ones sums to its entry count, for example 6 for a table of
    // 6 entries.
    if (!root_->initialised) return static_cast<double>(root_->cliqueTable.GetSize());
    // After the collect pass the root holds the product of all conditional tables read at the
    // evidence, and its sum is the probability of that evidence.
    return SumPotentialTable(root_->cliqueTable);
}

// Returns -1 when the cliques cannot be built, no root exists or memory runs out; cliques are
// released on every path, and other exceptions are rethrown after the release.
double ZUN_joinTree::ProbabilityOfEvidence() {
    double result = -1.0;
    try {
        if (BuildCliques(ZUN_UNLIMITED_CLIQUES)) {
            AssignNodesToCliques();
            result = root_ ? LeanCollect() : -1.0;
        }
    } catch (const std::bad_alloc&) {
        result = -1.0;
    } catch (...) {
        ReleaseCliques();
        throw;
    }
    ReleaseCliques();
    return result;
}

bool ZUN_joinTree::Run(unsigned char* needFlags, std::uint64_t limit) {
    bool done = false;
    try {
        if (BuildCliques(limit)) {
            AssignNodesToCliques();
            ZUN_network* owner = model_.GetNetwork();
            // The buffers are handed over before InitializePotentials, whose LendBuffers only
            // lends from a held lease.
            if (owner != nullptr) UseBuffers(&owner->TableBuffers());
            // The order is required: potentials, then collect, then distribute, then marginals
            // from the calibrated cliques.
            InitializePotentials();
            CollectEvidence();
            DistributeEvidence();
            ComputeMarginals(needFlags);
            const ZUN_network* network = model_.GetNetwork();
            if (network != nullptr && network->IsMatrixCacheEnabled()) FillMatrixCache();
            done = true;
        }
    } catch (const std::bad_alloc&) {
        done = false;
    } catch (...) {
        ReleaseCliques();
        throw;
    }
    // Cliques are released on success as well, so each Run builds its tree again from
    // BuildCliques.
    ReleaseCliques();
    return done;
}
