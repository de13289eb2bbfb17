// The join tree of one component of a reduced network: the component as the
// join tree sees it (ZUN_jtModel), the cliques, and the tree itself with its
// construction (moralisation, triangulation by node elimination, clique
// linking, root choice, family assignment) and its propagation (potentials
// holding the evidence, collect and distribute passes from the root,
// marginals, normalised clique joints for the network's matrix cache, and
// the probability of the evidence).
//
// Calling order for one component: construct the model and the tree,
// BuildCliques, AssignNodesToCliques, InitializePotentials, CollectEvidence,
// DistributeEvidence, ComputeMarginals, optionally FillMatrixCache, then
// ReleaseCliques (the destructor releases too). Run does all of it;
// ProbabilityOfEvidence builds and collects on its own.
//
// Memory exhaustion inside Run and ProbabilityOfEvidence is caught (false,
// -1.0); when the other operations are called one by one it comes out as
// std::bad_alloc.
#pragma once

#include <cstdint>
#include <vector>

#include "core/arrays.h"
#include "core/tableBuffers.h"
#include "inference/stepTables.h"

class ZUN_network;
class ZUN_rnet;
class ZUN_doubleMatrix;
class ZUN_joinTree;
class ZUN_triangulator;

// Most members of a clique.
constexpr int ZUN_MAX_CLIQUE_MEMBERS = ZUN_MAX_TABLE_VARIABLES;
// The limit a limit of 0 stands for: total clique entries.
constexpr std::int64_t ZUN_DEFAULT_CLIQUE_LIMIT = 0x10000000;
// The all-ones limit (no limit) and the total it stands for.
constexpr std::uint64_t ZUN_UNLIMITED_CLIQUES = ~static_cast<std::uint64_t>(0);
constexpr std::int64_t ZUN_UNLIMITED_CLIQUE_TOTAL = 0x0FFFFFFFFFFFFFFF;

// The total of clique table sizes a limit admits: 0 stands for
// ZUN_DEFAULT_CLIQUE_LIMIT, all ones for ZUN_UNLIMITED_CLIQUE_TOTAL, any other
// value for itself read as signed (so other negative values admit nothing).
std::int64_t CliqueLimitTotal(std::uint64_t limit);

// One component as the join tree sees it; component nodes are addressed by
// their index in the component's record array.
class ZUN_jtModel {
public:
    // zeroPotentialCounter (may be null) counts the all-zero marginals.
    ZUN_jtModel(ZUN_rnet* component, int* zeroPotentialCounter);

    ZUN_rnet* GetComponent() const { return component_; }
    int GetNumberOfNodes() const;
    int GetNumberOfOutcomes(int i) const;
    // list becomes the indices of the record's parents in parent order, -1
    // for a parent outside the component.
    void GetFamily(int i, ZUN_intArray& list) const;
    // Evidence state, -1 when none.
    int GetEvidence(int i) const;
    // The record's table (parents' dimensions in parent order, own states
    // last); null when it has none.
    const ZUN_doubleMatrix* GetTable(int i) const;
    // Handle of the record's network node, -1 when it has none.
    int GetNodeHandle(int i) const;
    // False without a node; true when the network counts no targets; else
    // whether the node is a target.
    bool NeedsBeliefs(int i) const;
    // Resizes the node's beliefs to the state count and returns their data.
    double* GetBeliefBuffer(int i);
    void MarkBeliefsValid(int i);
    // Logs ZUN_IMPOSSIBLE_EVIDENCE "All potential entries are zeros for node " with the node's id
    // (or "with handle " and its handle) and counts it.
    void ReportZeroPotential(int i);
    // Network of the first record that has a node, null when none.
    ZUN_network* GetNetwork() const;
    // Network property "ZUN_TRIANG_HEUR" (0 when absent or without network).
    int GetTriangulationHeuristic() const;

private:
    ZUN_rnet* component_;
    int* zeroPotentials_;
    // Component index of each record by its build index, made on first use.
    mutable std::vector<int> indexByBuild_;
};

// One clique. The lists are filled by the triangulation; the tables and step
// tables by the propagation.
struct ZUN_clique {
    // Members, ascending once the tree is built; once the potentials are
    // made, only the unobserved ones.
    int memberCount = 0;
    int members[ZUN_MAX_CLIQUE_MEMBERS] = {};
    // The members still in the graph when the clique was made: the separator
    // towards the parent (same ordering rules as the members).
    int separatorCount = 0;
    int separator[ZUN_MAX_CLIQUE_MEMBERS] = {};
    int eliminatedNode = -1;
    // Product of the members' state counts when made (observed ones count 1).
    std::int64_t tableSize = 0;
    ZUN_clique* parent = nullptr;
    ZUN_smallArray<ZUN_clique*, 8> children;
    // Nodes whose families this clique carries.
    ZUN_intArray assigned;

    // Over the unobserved members, ascending, the first fastest.
    ZUN_potentialTable cliqueTable;
    // Over the unobserved separator members (cliques with a parent only).
    ZUN_potentialTable separatorTable;
    // Clique table onto the separator table, and the parent's clique table
    // onto it; both empty when the separator has no unobserved member.
    ZUN_stepTable toSeparator;
    ZUN_stepTable parentToSeparator;
    // 0: the clique table holds no factor yet and stands for all ones.
    unsigned char initialised = 0;
    // The clique table has been sized and its families multiplied in.
    bool potentialMade = false;
};

class ZUN_joinTree {
public:
    // The clique pool (storage for one clique per node) is allocated by
    // BuildCliques, so that running out of memory there is
    // caught by Run like every other allocation of the run.
    explicit ZUN_joinTree(ZUN_jtModel& model);
    ~ZUN_joinTree();
    ZUN_joinTree(const ZUN_joinTree&) = delete;
    ZUN_joinTree& operator=(const ZUN_joinTree&) = delete;

    // ---- Construction ----
    // Triangulates and links the cliques. limit bounds the total of the
    // clique table sizes (0: 268,435,456; all ones: no limit; other values
    // compared as signed). False when it is exceeded, a clique would get a
    // 31st member, the heuristic has no rule and the simplicial passes do not
    // finish, or no node can be picked.
    bool BuildCliques(std::uint64_t limit);
    // The root is the last clique created; the clique list is sorted by
    // (table size, member count) and every node's family is assigned to the
    // first clique holding it. The per-node clique lists are freed.
    void AssignNodesToCliques();
    // Frees every clique's tables and child list, last clique first.
    void ReleaseCliques();

    // ---- Propagation ----
    // Separator table, then clique table of every clique, then step tables.
    // With buffers leased (UseBuffers), every table is carved out of them.
    void InitializePotentials();
    // The tables of the next InitializePotentials are carved out of buffers
    // (may be null) when they can be leased; the lease ends with
    // ReleaseCliques. Run leases the network's.
    void UseBuffers(ZUN_tableBuffers* buffers) { lease_.Acquire(buffers); }
    void CollectEvidence();
    void DistributeEvidence();
    // needFlags: byte per network handle (may be null).
    void ComputeMarginals(unsigned char* needFlags);
    // Normalised clique joints into the network's matrix cache.
    void FillMatrixCache();
    // Probability of the evidence in this component; -1.0 when the tree
    // cannot be built or memory runs out.
    double ProbabilityOfEvidence();
    // The whole clustering of the component; false when the tree cannot be
    // built or memory runs out. The clique tables are freed in every case.
    bool Run(unsigned char* needFlags, std::uint64_t limit);

    int GetNodeCount() const { return nodeCount_; }
    // In creation order until AssignNodesToCliques, sorted afterwards.
    int GetNumberOfCliques() const { return cliques_.GetSize(); }
    ZUN_clique* GetClique(int k) const { return cliques_[k]; }
    ZUN_clique* GetRoot() const { return root_; }
    // The nodes in the order the triangulation eliminated them.
    const ZUN_intArray& GetEliminationOrder() const { return eliminationOrder_; }
    // Sum of the clique table sizes of the last triangulation.
    std::int64_t GetTotalTableSize() const { return totalTableSize_; }
    // State count of a component node as the tables see it (1 when observed).
    int GetEffectiveStates(int node) const { return states_[static_cast<std::size_t>(node)]; }
    // The node's parents (component indices, -1 outside) in parent order.
    const int* GetFamily(int node, int& count) const;

    // ---- Single steps of the propagation, for callers that run their own
    // passes (parameter learning, the lean collect) ----
    // Sizes the clique table over the unobserved members and multiplies the
    // assigned families in (first copied); no-op when already made.
    void MakeCliquePotential(ZUN_clique& clique);
    // Sizes the separator table and builds both step tables (empty ones when
    // the clique has no parent or no unobserved separator member). The
    // clique's and its parent's potentials must be made.
    void MakeSeparator(ZUN_clique& clique);
    // The child's message is multiplied into its parent (collect step).
    void AbsorbIntoParent(ZUN_clique& child);
    // The child absorbs its parent's message (distribute step).
    void AbsorbFromParent(ZUN_clique& child);

private:
    friend class ZUN_triangulator;

    // Reads the node states, evidence and families; sets up the pool.
    void PrepareNodes();
    // The next clique of the pool, empty.
    ZUN_clique& TakeClique();
    void AppendClique(ZUN_clique& clique) { cliques_.Add(&clique); }
    // Sorted lists, then every clique's parent and children.
    void LinkCliques();
    // For every node, the cliques holding it (creation indices, ascending).
    void IndexCliquesByNode();
    // Creation index of a clique of the pool.
    int CreationIndex(const ZUN_clique& clique) const { return static_cast<int>(&clique - pool_.data()); }
    // Cliques in collect order (children before parents, every child after
    // its earlier siblings' subtrees) or in distribute order (parents first).
    void ComputePassOrders();
    void CompactToUnobserved(int* list, int& count) const;
    // The two halves of MakeSeparator.
    void SizeSeparator(ZUN_clique& clique);
    void BuildStepTables(ZUN_clique& clique);
    void FillUninitialised(ZUN_clique& clique);
    // Sizes every table would take and, with a lease held, lends each its
    // part of the leased buffer (the ratio scratch too).
    void LendBuffers();
    // True when InitializePotentials made every separator and step table
    // since the last ReleaseCliques and the separator tables are still sized.
    bool SeparatorsStillMade() const;
    double LeanCollect();

    ZUN_jtModel& model_;
    int nodeCount_;
    ZUN_smallArray<ZUN_clique*, 32> cliques_;
    ZUN_clique* root_ = nullptr;

    // The pool: storage for nodeCount_ cliques, in creation order.
    std::vector<ZUN_clique> pool_;
    // From linking to the family assignment: the creation indices of the
    // cliques holding node i are nodeCliques_[nodeCliqueStart_[i] …
    // nodeCliqueStart_[i + 1] - 1], ascending.
    std::vector<int> nodeCliqueStart_;
    std::vector<int> nodeCliques_;

    std::vector<int> states_;
    std::vector<int> evidence_;
    std::vector<int> handles_;
    // Per node: its clique table onto its own table at the evidence.
    std::vector<ZUN_stepTable> familySteps_;
    std::vector<int> familyStart_;
    // The tables and maps of one clique's families, gathered for one pass.
    std::vector<const double*> familyTables_;
    std::vector<const ZUN_stepTable*> familyStepsOf_;
    std::vector<int> familyNodes_;
    ZUN_intArray eliminationOrder_;
    std::int64_t totalTableSize_ = 0;

    std::vector<ZUN_clique*> collectOrder_;
    std::vector<ZUN_clique*> distributeOrder_;
    // Set by InitializePotentials once the separator and step tables are
    // made; cleared by ReleaseCliques.
    bool separatorsMade_ = false;
    ZUN_tableBufferLease lease_;
    // Per clique: the aligned entries lent to its clique and separator table.
    std::vector<std::size_t> lentSizes_;
    std::vector<double> ratioScratch_;
    // The ratio scratch used by the passes: ratioScratch_ or leased.
    double* ratioItems_ = nullptr;
    std::size_t ratioCapacity_ = 0;
    std::vector<double> marginalScratch_;
    std::vector<unsigned char> marginalDone_;
};
