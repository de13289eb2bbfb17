// Relevance reduction: the reduced network every belief-updating algorithm
// starts from. A network is turned into node records (ZUN_rnetNode) that
// borrow or own their conditional tables, the records that cannot matter for
// the targets and the evidence are pruned (barren nodes, arcs leaving observed
// nodes, evidence forced through deterministic tables, absorbed root nodes),
// and what is left is split into independent connected components, each a
// ZUN_rnet of its own, collected in a ZUN_rnetList.
//
// Ownership: the records of one build live in one shared block. A record is
// owned by exactly one reduced network at a time (its owner); destroying a
// reduced network releases the records it owns, and the block goes with the
// last reduced network that holds records of it. Borrowed tables belong to the
// node definitions, which must not change while a reduced network lives.
#pragma once

#include <cstdint>
#include <memory>

#include "core/arrays.h"
#include "core/doubleMatrix.h"

class ZUN_network;
class ZUN_node;
class ZUN_rnet;
class ZUN_rnetNode;
class ZUN_rnetStorage;

using ZUN_rnetParentArray = ZUN_smallArray<ZUN_rnetNode*, 8>;
using ZUN_rnetChildArray = ZUN_smallArray<ZUN_rnetNode*, 16>;

// Flags of SplitIntoRelevantComponents.
constexpr int ZUN_RNET_ABSORB_ROOTS = 1;          // absorb parentless single-child records into their child
constexpr int ZUN_RNET_DETERMINISTIC = 2;         // propagated evidence counts; evidence forced through 0/1 tables
constexpr int ZUN_RNET_NOISY_DECOMPOSITION = 4;   // noisy-MAX nodes may be decomposed

// Work marks of the records.
constexpr int ZUN_RNET_MARK_NONE = 0;
constexpr int ZUN_RNET_MARK_PROPAGATED = 2;       // evidence propagated from this record
constexpr int ZUN_RNET_MARK_ABSORBED = 10;        // absorbed root
constexpr int ZUN_RNET_MARK_ORDERED = 16;         // placed in a topological order
constexpr int ZUN_RNET_MARK_BARREN = 20;          // barren

// Table kinds of the records.
constexpr int ZUN_RNET_NO_TABLE = 0;
constexpr int ZUN_RNET_OWNED_TABLE = 1;           // made for the record, freed with it
constexpr int ZUN_RNET_BORROWED_TABLE = 2;        // a node definition's table, never freed here

// One node of a reduced network: the network node it stands for (null for a
// virtual-evidence or auxiliary record), its evidence, its table (one
// dimension per parent in parent-list order, its own states last) and its
// links inside the reduced network.
class ZUN_rnetNode {
public:
    ZUN_rnetNode() = default;
    ZUN_rnetNode(const ZUN_rnetNode&) = delete;
    ZUN_rnetNode& operator=(const ZUN_rnetNode&) = delete;

    ZUN_node* GetNode() const { return node_; }
    // Observed state, -1 when none.
    int GetEvidence() const { return evidence_; }
    bool HasEvidence() const { return evidence_ >= 0; }
    int GetMark() const { return mark_; }
    void SetMark(int mark) { mark_ = mark; }
    // Null when the record has no table.
    const ZUN_doubleMatrix* GetTable() const { return table_; }
    ZUN_rnet* GetOwner() const { return owner_; }
    // Position of the record in its build's block: a number below the
    // block's size (ZUN_rnet::GetBuildSize) that no other record of the
    // build shares, for index maps of the algorithms.
    int GetBuildIndex() const;

    const ZUN_rnetParentArray& GetParents() const { return parents_; }
    const ZUN_rnetChildArray& GetChildren() const { return children_; }
    int GetNumberOfParents() const { return parents_.GetSize(); }
    int GetNumberOfChildren() const { return children_.GetSize(); }
    ZUN_rnetNode* GetParent(int i) const { return parents_[i]; }
    ZUN_rnetNode* GetChild(int i) const { return children_[i]; }
    // Position in the parent list (the table dimension), -1 when absent.
    int FindParent(const ZUN_rnetNode* parent) const;
    int FindChild(const ZUN_rnetNode* child) const;

    // Size of the table's last dimension; 0 without a table.
    int GetNumberOfOutcomes() const;
    // Stores the state; a record with a node also writes the node's beliefs
    // one-hot at the state and marks its value valid. ZUN_OUT_OF_RANGE (nothing changed)
    // when the state is outside 0..outcomes-1.
    int SetEvidence(int state);
    // The node's beliefs become the first outcome-count entries of the table,
    // the value is marked valid. Nothing without a node or a table.
    void CopyBeliefsToNode();
    // The node's belief matrix becomes one-dimensional with n entries (all
    // 0.0); null without a node, else the matrix.
    ZUN_doubleMatrix* ResizeNodeBeliefs(int n);
    // Sets the valid flag of the node's value (nothing without a node).
    void MarkNodeValid();
    // Drops the parent's dimension from the table, keeping the slice at the
    // parent's evidence state: an owned table in place, a borrowed one by an
    // owned slice. The parent stays listed (the caller removes it). Matrix
    // status; ZUN_OUT_OF_RANGE when the parent is not listed, has no evidence or there is no table.
    int AbsorbParentEvidence(const ZUN_rnetNode& parent);
    // Drops the parent's dimension by a sum over its states, weighted by the
    // parent's own table when the parent has no parents and a table of one
    // dimension, unweighted otherwise. The parent stays listed. Matrix
    // status; ZUN_OUT_OF_RANGE when the parent is not listed or there is no table.
    int SumOutParent(const ZUN_rnetNode& parent);

    // ---- Editing, for the builder, the pruning steps and decompositions ----
    void AddParent(ZUN_rnetNode* parent) { parents_.Add(parent); }
    void AddChild(ZUN_rnetNode* child) { children_.Add(child); }
    // Removes the first entry; false when absent. Tables are not touched.
    bool RemoveParent(const ZUN_rnetNode* parent);
    bool RemoveChild(const ZUN_rnetNode* child);
    void ClearParents() { parents_.Flush(); }
    void ClearChildren() { children_.Flush(); }
    // The record owns this table from now on.
    void SetOwnedTable(ZUN_doubleMatrix table);
    // The record borrows the table (null: no table); source is kept as the
    // source table.
    void BorrowTable(const ZUN_doubleMatrix* table, const ZUN_doubleMatrix* source);
    // Stores the evidence state without range check or node beliefs (the
    // builder's reading of the network's evidence; -1 clears).
    void StoreEvidence(int state) { evidence_ = state; }

private:
    friend class ZUN_rnet;
    friend class ZUN_rnetStorage;

    // Owned table, array storage and the block reference are given up.
    void Release();

    ZUN_node* node_ = nullptr;
    int evidence_ = -1;
    int mark_ = ZUN_RNET_MARK_NONE;
    int tableKind_ = ZUN_RNET_NO_TABLE;
    const ZUN_doubleMatrix* table_ = nullptr;
    const ZUN_doubleMatrix* sourceTable_ = nullptr;
    ZUN_rnet* owner_ = nullptr;
    ZUN_rnetStorage* storage_ = nullptr;
    ZUN_rnetParentArray parents_;
    ZUN_rnetChildArray children_;
    std::unique_ptr<ZUN_doubleMatrix> ownedTable_;
};

// The block the records of one build live in: one allocation for all of
// them, the number handed out and the number still alive.
class ZUN_rnetStorage {
public:
    explicit ZUN_rnetStorage(int capacity);
    ZUN_rnetStorage(const ZUN_rnetStorage&) = delete;
    ZUN_rnetStorage& operator=(const ZUN_rnetStorage&) = delete;

    // The next unused record, bound to this block and to the owner; throws
    // std::length_error when the block is full.
    ZUN_rnetNode* NewRecord(ZUN_node* node, ZUN_rnet* owner);
    int GetCapacity() const { return capacity_; }
    const ZUN_rnetNode* Records() const { return records_.get(); }

private:
    friend class ZUN_rnetNode;

    std::unique_ptr<ZUN_rnetNode[]> records_;
    int capacity_;
    int used_ = 0;
    int live_ = 0;
};

// A reduced network or one component of it: the records in their current
// order.
class ZUN_rnet {
public:
    ZUN_rnet() = default;
    // Releases exactly the records this reduced network owns.
    ~ZUN_rnet();
    ZUN_rnet(const ZUN_rnet&) = delete;
    ZUN_rnet& operator=(const ZUN_rnet&) = delete;

    int GetNumberOfNodes() const { return nodes_.GetSize(); }
    ZUN_rnetNode* GetNode(int i) const { return nodes_[i]; }
    ZUN_rnetNode* operator[](int i) const { return nodes_[i]; }
    const ZUN_smallArray<ZUN_rnetNode*, 8>& GetNodes() const { return nodes_; }
    // Position of the record in this reduced network, -1 when absent (linear search).
    int IndexOf(const ZUN_rnetNode* record) const;
    // Size of the block of the build the records come from (0 when none),
    // the bound of ZUN_rnetNode::GetBuildIndex.
    int GetBuildSize() const;

    // Fills an empty reduced network with one record per node of the
    // network, in handle order, then one virtual-evidence record per node
    // with virtual evidence. includePropagated: propagated evidence counts as
    // evidence. decomposeNoisyMax: noisy-MAX nodes with more inputs than the
    // network's limit would be decomposed (see relevanceBuild.cpp). ZUN_OUT_OF_RANGE when
    // this reduced network is not empty, else 0.
    int Build(ZUN_network& network, bool includePropagated, bool decomposeNoisyMax);

    // Every record's mark becomes 0.
    void ClearMarks();
    // Parents before children; among independent records the old order holds.
    void SortTopologically();
    // Parents before children, led by the observed records in ascending
    // order of the fraction of zero entries in their tables.
    void SortEvidenceFirst();

    // ---- Used by the reduction and the split ----
    void Reserve(int n);
    // Appends a record of the same build; it becomes owned by this reduced network.
    void Adopt(ZUN_rnetNode* record);
    // Removes every record with that mark from the array, releasing those it owns.
    void RemoveMarked(int mark);
    // Releases the records it owns, empties the array and lets go of the block.
    void Clear();
    // The block this reduced network's records come from (shared).
    const std::shared_ptr<ZUN_rnetStorage>& GetStorage() const { return storage_; }

private:
    // Orders the records parents-first, visiting them in the given order.
    void PlaceParentsFirst(const ZUN_smallArray<ZUN_rnetNode*, 8>& visitOrder);

    ZUN_smallArray<ZUN_rnetNode*, 8> nodes_;
    std::shared_ptr<ZUN_rnetStorage> storage_;
};

// The independent components of a split. Owns them: destroying the list
// destroys every component still in it (null slots skipped).
class ZUN_rnetList {
public:
    ZUN_rnetList() = default;
    ~ZUN_rnetList();
    ZUN_rnetList(const ZUN_rnetList&) = delete;
    ZUN_rnetList& operator=(const ZUN_rnetList&) = delete;

    int GetCount() const { return components_.GetSize(); }
    // Null for a slot whose component was released.
    ZUN_rnet* GetComponent(int i) const { return components_[i]; }
    ZUN_rnet* operator[](int i) const { return components_[i]; }
    void Append(std::unique_ptr<ZUN_rnet> component);
    // Destroys the component at the index (if any) and leaves the slot null.
    void ReleaseComponent(int index);
    // Closes the gaps of every released component at once, the others kept in
    // their order.
    void RemoveReleased();

private:
    ZUN_smallArray<ZUN_rnet*, 4> components_;
};

// The whole reduction: null when the network has no nodes, or counts targets
// and none is found; otherwise the components (possibly none). Node beliefs of
// forced records and of single observed components are written on the way.
// An exception inside leaves nothing allocated and passes on.
std::unique_ptr<ZUN_rnetList> SplitIntoRelevantComponents(ZUN_network& network, int flags);
// The same; false when an exception came out of it (out then untouched).
bool TrySplitIntoRelevantComponents(std::unique_ptr<ZUN_rnetList>& out, ZUN_network& network, int flags);
// Destroys the list and the components still in it; null is allowed.
void ReleaseRelevantComponents(std::unique_ptr<ZUN_rnetList>& list);
// Destroys the component at the index (if any) and sets its slot to null.
void ReleaseComponent(ZUN_rnetList* list, int index);

// ---- The steps of the reduction, in the order the split runs them ----
// Build, barren pruning, (flag 2) evidence through deterministic tables and
// barren pruning again, cutting observed arcs, (flag 1) root absorption.
void ReduceNetwork(ZUN_rnet& reduced, ZUN_network& network, int flags);
// Removes the records without evidence and children that nobody needs (no
// node, or a non-target node of a network that counts targets), recursively.
void PruneBarrenNodes(ZUN_rnet& reduced, const ZUN_network& network);
// Forces evidence from every observed record into children its state
// determines and into parents its state leaves with one possible state.
void PropagateEvidenceThroughDeterminism(ZUN_rnet& reduced);
// Every child absorbs its observed parents' evidence; observed records lose their children.
void CutObservedArcs(ZUN_rnet& reduced);
// Sums parentless single-child records without evidence that nobody needs
// into their child, recursively.
void AbsorbRootNodes(ZUN_rnet& reduced, const ZUN_network& network);
// Splits a reduced network into its connected components that hold a target
// (any node when the network counts none); the reduced network is left empty.
std::unique_ptr<ZUN_rnetList> SplitIntoComponents(ZUN_rnet& reduced, const ZUN_network& network);

// Number of auxiliary records a noisy-MAX node with the given number of
// parents receives under the decomposition limit k (0 when k < 2 or the node
// has at most k parents): the records of at most k inputs that bring the node
// down to k inputs.
int NoisyMaxAuxiliaryCount(int parentCount, int limit);

// Whether a reduced record of `child` lists `parent` as a parent: an
// equation's discretised table has no dimension for an observed parent or a
// constant equation parent.
bool IsReducedParentLink(const ZUN_node& parent, const ZUN_node& child);
// The node's observed state (for an equation node, the interval of its
// evidence value), -1 when it counts as unobserved.
int ReducedEvidenceState(const ZUN_node& node, bool includePropagated);
