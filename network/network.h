// ZUN_network: one Bayesian network, influence diagram, dynamic or equation
// network with its node records, its settings, its user properties and
// documentation, and the objects it owns (submodels, cases, temporal
// structure, matrix cache, user-defined functions, random generator, log).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "core/tableBuffers.h"
#include "network/algorithmIds.h"
#include "network/graphIndexes.h"
#include "network/gridLayoutParams.h"
#include "network/header.h"
#include "network/networkParams.h"

class ZUN_network;
class ZUN_node;
class ZUN_nodeDef;
class ZUN_nodeVal;
class ZUN_submodelTable;
class ZUN_caseManager;
class ZUN_case;
class ZUN_dbnImpl;
class ZUN_temporalStructure;
class ZUN_extFunctionContainer;
class ZUN_random;
class ZUN_logger;
class ZUN_doubleMatrix;
class ZUN_changeGuard;
class ZUN_flagGuard;
class ZUN_fileFormat;
class ZUN_speakerFactory;
class ZUN_solverTable;
class ZUN_instanceCounts;

// A computation of the probability of the current evidence: the probability,
// or -1.0 when it cannot give one.
using ZUN_evidenceProbabilityFunction = double (*)(ZUN_network&);

// Progress report of a long transformation: (text, percentage); the text may
// be null and a negative percentage means none. false asks it to stop.
class ZUN_progress {
public:
    virtual ~ZUN_progress() = default;
    virtual bool Report(const char* text, double percentage) = 0;
};

// Told the status of every belief update, while the in-update flag is still set.
class ZUN_updateListener {
public:
    virtual ~ZUN_updateListener() = default;
    virtual void OnUpdate(ZUN_network& network, int status) = 0;
};

// Chooses the handle of a new node: a free handle, or a negative status.
class ZUN_nodeHandleProvider {
public:
    virtual ~ZUN_nodeHandleProvider() = default;
    virtual int GetHandle(ZUN_network& network, int definitionType, const char* id) = 0;
};

// Receives each node id in handle order.
class ZUN_nodeIdVisitor {
public:
    virtual ~ZUN_nodeIdVisitor() = default;
    virtual void Visit(const char* id) = 0;
};

// One entry of the clustering algorithm's matrix cache: the node handles that
// key it and the matrix with one dimension per listed node.
struct ZUN_matrixCacheEntry {
    std::vector<int> nodes;
    std::unique_ptr<ZUN_doubleMatrix> matrix;
    ZUN_matrixCacheEntry();
    ZUN_matrixCacheEntry(const ZUN_matrixCacheEntry& other);
    ~ZUN_matrixCacheEntry();
};

class ZUN_network {
public:
    // Option word bits.
    static constexpr int OPTION_RELEVANCE = 1;     // relevance reasoning, deterministic propagation
    static constexpr int OPTION_CONSISTENCY = 2;   // evidence consistency checks
    static constexpr int OPTION_AUTO_UPDATE = 8;   // automatic updating
    // Loading flag bits (set while a file or string is read).
    static constexpr int LOADING = 1;
    static constexpr int LOADING_SKIP_CYCLE_TEST = 2;
    static constexpr int LOADING_DUPLICATE_IDS = 4;
    // CopyFrom option bits.
    static constexpr int COPY_NO_DOCUMENTATION = 1;
    static constexpr int COPY_NO_TEMPORAL = 2;
    static constexpr int COPY_NO_CASES = 4;
    static constexpr int COPY_NO_LISTENER = 8;
    // Arc layers.
    static constexpr int ARC_LAYER_NORMAL = 0;
    static constexpr int ARC_LAYER_COST = 1;
    // Mark-word bits of the node records used by the graph walks.
    static constexpr int MARK_DONE = 0x02;
    static constexpr int MARK_ANCESTOR = 0x04;
    static constexpr int MARK_DESCENDANT = 0x08;
    static constexpr int MARK_ORDERED = 0x10;
    static constexpr int MARK_ON_PATH = 0x20;
    static constexpr int MARK_LEAF_OR_ROOT = 0x40;
    static constexpr int MARK_FROM_CHILD = 0x80;
    static constexpr int MARK_FROM_PARENT = 0x100;
    static constexpr int MARK_WITHDRAWN = 0x200;

    // ---- Construction, copying, emptying (network.cpp) ----
    ZUN_network();
    // Default fields, then CopyFrom(other, options).
    ZUN_network(const ZUN_network& other, int options = 0);
    // CopyFrom(other, 0); nothing on self-assignment.
    ZUN_network& operator=(const ZUN_network& other);
    // No move operations: every node points back at its network, so moving a
    // network copies it.
    ~ZUN_network();

    // Replaces everything owned by a copy of other's; options are the
    // COPY_* bits, handed on to every node-record copy as well. 0.
    int CopyFrom(const ZUN_network& other, int options);
    // Empties the network: no nodes, new submodels, cases and log, every
    // setting back at its default; EPIS block, integer parameter and annealing
    // tuning kept.
    void DeleteAllNodes();

    ZUN_logger& Logger() { return *log_; }
    const ZUN_logger& Logger() const { return *log_; }
    // Header of the root submodel: id, name and description of the network.
    ZUN_header& Header();
    const ZUN_header& Header() const;

    void SetUpdateListener(ZUN_updateListener* listener) { updateListener_ = listener; }
    ZUN_updateListener* GetUpdateListener() const { return updateListener_; }
    void SetNodeHandleProvider(ZUN_nodeHandleProvider* provider) { handleProvider_ = provider; }
    ZUN_nodeHandleProvider* GetNodeHandleProvider() const { return handleProvider_; }

    // ---- Node records ----
    // Number of used handles.
    int GetNumberOfNodes() const { return nodeCount_; }
    // Length of the node vector (highest handle + 1 at most).
    int GetNodeSlotCount() const { return static_cast<int>(nodes_.size()); }
    bool IsValidNodeHandle(int h) const {
        return h >= 0 && h < GetNodeSlotCount() && nodes_[static_cast<size_t>(h)] != nullptr;
    }
    // Null for a bad handle.
    ZUN_node* GetNode(int h) { return IsValidNodeHandle(h) ? nodes_[static_cast<size_t>(h)].get() : nullptr; }
    const ZUN_node* GetNode(int h) const {
        return IsValidNodeHandle(h) ? nodes_[static_cast<size_t>(h)].get() : nullptr;
    }
    int GetTargetCount() const { return targetCount_; }

    // ---- Node and arc editing (networkEditing.cpp, networkArcs.cpp) ----
    // New handle, or ZUN_WRONG_NODE_TYPE invalid type, ZUN_OUT_OF_RANGE duplicate id, or the provider's status.
    int AddNode(int definitionType, const char* id);
    int DeleteNode(int h);
    // 0 allowed; ZUN_OUT_OF_RANGE bad handles or existing arc; ZUN_CYCLE cycle; ZUN_WRONG_NODE_TYPE refused by the
    // arc rule or the temporal types. A refusal of valid handles writes its reason to why when given; nothing is
    // logged.
    int CheckArc(int parent, int child, std::string* why = nullptr);
    // Whether AddArc takes the cost arc: 0; ZUN_OUT_OF_RANGE bad handles or a node as its own parent;
    // ZUN_WRONG_NUM_STATES an end with fewer than two outcomes; ZUN_DUPLICATED_IDENTIFIER the cost arc is there.
    // A refusal of valid handles writes its reason to why when given; nothing is logged.
    int CheckCostArc(int parent, int child, std::string* why = nullptr) const;
    int AddArc(int parent, int child, int layer = ARC_LAYER_NORMAL);
    int RemoveArc(int parent, int child, int layer = ARC_LAYER_NORMAL);
    // ---- Arc reversal and marginalisation (networkArcReversal.cpp) ----
    // The new tables come from belief updates with evidence on every parent
    // configuration; the user's evidence and targets are set aside meanwhile
    // and are as before afterwards.
    // Turns a -> b into b -> a, keeping the joint distribution. 0; ZUN_OUT_OF_RANGE bad
    // handles or b not a child of a; ZUN_WRONG_NODE_TYPE (logged) unless both are CPT nodes;
    // ZUN_CYCLE when the reversal would close a cycle; or the status of a step.
    int ReverseArc(int a, int b);
    // Removes node h after reversing its arcs to all its children (non-CPT
    // children become CPT nodes), keeping the joint distribution of the
    // others. 0; ZUN_CYCLE no reversal order; ZUN_CANCELLED stopped by the progress callback;
    // the status of a table computation (network unchanged; ZUN_WRONG_NODE_TYPE for a child
    // without outcomes, such as a utility node) or of an edit.
    int MarginalizeNode(int h, ZUN_progress* progress = nullptr);
    // table becomes P(node | parents): one dimension per listed parent, the
    // node's outcomes last, one belief update per column. Targets and
    // evidence are cleared afterwards. total and done feed the progress
    // percentage (done goes up by one per update). 0, ZUN_CANCELLED, or the status of
    // SetEvidence (logged) or of the update.
    int CalcNewCpt(int node, const ZUN_intArray& parents, ZUN_doubleMatrix& table, ZUN_progress* progress,
                   std::int64_t total, std::int64_t& done);
    // AddArc(p, node) for each listed p that is not yet a parent, in list
    // order; 0 or the first failing status.
    int AddMissingParents(int node, const ZUN_intArray& parents);
    // 1 when b is a parent or a child of a (no handle checks).
    int IsNeighbour(int a, int b) const;
    // The node's temporal type (no handle check).
    int GetTemporalType(int h) const;
    // The first "Node<k>" id, k = start, start + 1, ..., that no node or
    // submodel uses; a negative start means the node count.
    void GenerateNodeId(std::string& out, int start = -1) const;
    // 1 when a node other than ignoreHandle, or any submodel, has the id.
    int IsIdInUse(const char* id, int ignoreHandle) const;
    // Rename check called by the node header's SetId: 0, ZUN_ILLEGAL_IDENTIFIER or ZUN_DUPLICATED_IDENTIFIER (ZUN_OUT_OF_RANGE for a
    // handle that names no node); on 0 the definitions and the temporal
    // structure have been told.
    int OnNodeIdChanging(int h, const char* oldId, const char* newId);
    // Called by the node header once the node has its new id.
    void OnNodeIdChanged(int h, const char* oldId, const char* newId);
    bool HasTestGroupCost(int h) const;
    // DeleteNode for every used handle, highest first; 0.
    int RemoveAllNodes();
    int DependsOnParent(int parent, int child, bool& depends, double tolerance);
    // Temporal queries, the structure made on demand (bodies in dbn/networkTemporal.cpp).
    bool TemporalArcExists(int parent, int child, int order);
    int GetTemporalOrders(int node, ZUN_intArray& orders);
    // (parent, temporal order) pairs of the node's copy in the slice (>= 1);
    // slice 0x7fffffff means all orders.
    int GetUnrolledParents(int node, int slice, std::vector<std::pair<int, int>>& parents);
    // All temporal orders.
    int GetUnrolledParents(int node, std::vector<std::pair<int, int>>& parents);

    // ---- Node iteration, targets, order (networkGraph.cpp) ----
    int GetFirstNode() const;
    int GetNextNode(int h) const;
    int GetLastNode() const;
    // One past the last node's handle, 0 for a network without nodes: the
    // size of an array indexed by node handle.
    int GetNodeHandleLimit() const;
    int GetAllNodes(ZUN_intArray& out) const;
    int GetEvidenceNodes(ZUN_intArray& out) const;
    int FindNode(const char* id) const;
    int SetTarget(int h, bool on);
    int IsTarget(int h) const;
    int ClearAllTargets();
    int ClearAllEvidence();
    int InvalidateAllBeliefs();
    // Cached topological order, rebuilt when not valid. Shared; do not change.
    const ZUN_intArray& PartialOrdering();
    bool IsOrderValid() const { return orderValid_ != 0; }
    bool IsAcyclic();
    int GetAncestors(int h, ZUN_intArray& out);
    int GetDescendants(int h, ZUN_intArray& out);
    int IsSinglyConnected();
    int GetMaxParentCount() const;
    int HasEvidence() const;
    int HasDecisionEvidence() const;
    int ClearDecisionEvidence();
    void ClearMarks(int bits);
    int ForEachNodeId(ZUN_nodeIdVisitor& visitor) const;

    // ---- Settings (networkSettings.cpp) ----
    int GetNumberOfSamples() const { return sampleCount_; }
    int SetNumberOfSamples(int n);
    int GetNumberOfDiscretizationSamples() const { return discretizationSampleCount_; }
    int SetNumberOfDiscretizationSamples(int n);
    int GetDefaultBNAlgorithm() const { return bnAlgorithm_; }
    void SetDefaultBNAlgorithm(int id);
    int GetDefaultIDAlgorithm() const { return idAlgorithm_; }
    void SetDefaultIDAlgorithm(int id);
    int GetRandomSeed() const { return randomSeed_; }
    void SetRandomSeed(int seed) { randomSeed_ = seed; }
    bool IsZeroAvoidanceEnabled() const { return zeroAvoidance_; }
    void EnableZeroAvoidance(bool on) { zeroAvoidance_ = on; }
    bool IsOutlierRejectionEnabled() const { return outlierRejection_; }
    void EnableOutlierRejection(bool on) { outlierRejection_ = on; }
    bool IsNoisyDecompEnabled() const { return noisyDecomposition_; }
    void EnableNoisyDecomp(bool on) { noisyDecomposition_ = on; }
    int GetNoisyDecompLimit() const { return noisyDecompositionLimit_; }
    void SetNoisyDecompLimit(int limit) { noisyDecompositionLimit_ = limit; }
    int GetOptions() const { return options_; }
    void SetOptions(int options) { options_ = options; }
    bool IsRelevanceEnabled() const { return (options_ & OPTION_RELEVANCE) != 0; }
    void EnableRelevance(bool on);
    bool IsAutoUpdate() const { return (options_ & OPTION_AUTO_UPDATE) != 0; }
    // On with bit 3 clear: sets it and runs one update (its status); else 0.
    int SetAutoUpdate(bool on);
    int GetLoadingFlags() const { return loadingFlags_; }
    void SetLoadingFlags(int flags) { loadingFlags_ = flags; }
    const ZUN_episParams& GetEpisParams() const { return episParams_; }
    int SetEpisParams(const ZUN_episParams& params);
    const ZUN_annealedMapTuning& GetAnnealedMapTuning() const { return annealedMapTuning_; }
    int SetAnnealedMapTuning(const ZUN_annealedMapTuning& tuning);
    int GetIntegerParameter() const { return integerParameter_; }
    int SetIntegerParameter(int n);

    // Matrix cache of the clustering algorithm.
    void EnableMatrixCache(bool on);
    bool IsMatrixCacheEnabled() const { return matrixCache_ != nullptr; }
    void ClearMatrixCache();
    // Requires the cache to exist.
    ZUN_doubleMatrix* AddCachedMatrix(const std::vector<int>& nodes);
    int GetCachedMatrices(int node, std::vector<const ZUN_matrixCacheEntry*>& out) const;
    // The buffer of the join-tree tables kept across updates; released when
    // nodes or arcs are added or removed and when the network is emptied.
    ZUN_tableBuffers& TableBuffers() { return tableBuffers_; }

    // ---- Relevance handlers (networkRelevance.cpp) ----
    int PropagateEvidence(int h);
    int OnEvidenceSet(int h);
    int OnEvidenceCleared(int h);
    int OnVirtualEvidenceSet(int h);
    int OnVirtualEvidenceCleared(int h);
    int OnValueControlled(int h);
    int OnControlledValueCleared(int h);
    int OnPropagatedEvidenceSet(int h);
    int OnPropagatedEvidenceCleared(int h);
    int PropagateAfterDefinitionChange(int h, int kind);
    // Called by the values whenever a node gets evidence or propagated
    // evidence: the relevance walks go on looking for evidence until a walk
    // finds none.
    void NoteEvidence() { evidencePossible_ = true; }

    // ---- Belief updating (inference/networkUpdate.cpp) ----
    // In-update flag, update body, listener, flag cleared; the status.
    int UpdateBeliefs();
    // The solver chosen by the influence-diagram algorithm id (ZUN_OUT_OF_RANGE for none),
    // after ResetValuesForDecision.
    int UpdateInfluenceDiagram();
    // Empties the matrix cache, then the solver chosen by the Bayesian
    // algorithm id (ZUN_OUT_OF_RANGE for none).
    int UpdateBeliefsByAlgorithm();
    void ResetValuesForDecision();
    bool IsUpdating() const { return inUpdate_ != 0; }
    int GetBatchDepth() const { return batchDepth_; }
    // The solvers this network's updates call, by algorithm id.
    ZUN_solverTable& Solvers() { return *solvers_; }
    const ZUN_solverTable& Solvers() const { return *solvers_; }

    // ---- Analysis (networkAnalysis.cpp, inference/networkProbEvidence.cpp,
    // inference/networkAnnealed.cpp, networkLayout.cpp) ----
    // out is replaced by every node: before each decision (in topological
    // order) the parents it has not met yet, in topological order, then the
    // decision; the remaining nodes last, in topological order. 0.
    int GetDecisionOrder(ZUN_intArray& out);
    // nodes is replaced by its members in the decision order (or in the cached
    // topological order); entries that are not nodes are dropped. 0.
    int SortByDecisionOrder(ZUN_intArray& nodes);
    int SortByTopologicalOrder(ZUN_intArray& nodes);
    // out is replaced by every node, cost parents before cost children, ties
    // in handle order and cost-parent list order. 0.
    int GetCostOrder(ZUN_intArray& out);
    int SortByCostOrder(ZUN_intArray& nodes);
    // out is replaced by the nodes reachable from h along cost arcs, in handle
    // order. 0, or ZUN_OUT_OF_RANGE bad handle.
    int GetCostDescendants(int h, ZUN_intArray& out);
    // Arcs on the longest directed path; 0 without arcs (and without nodes).
    int GetMaxPathLength();
    // newOrder holds h's parents in their new order; the definition's table
    // follows. 0, ZUN_OUT_OF_RANGE bad handle or an order that is not a permutation of the
    // parents, ZUN_OUT_OF_MEMORY out of memory, or the definition's status (the old order
    // is kept then). The cached topological order stays valid.
    int ChangeOrderOfParents(int h, const ZUN_intArray& newOrder);
    // The probability of the current evidence: by the clustering computation
    // (falling back to the chain rule when it gives none), or by the chain
    // rule over belief updates. 0; ZUN_WRONG_NODE_TYPE when a node is an equation, utility,
    // decision or MAU node; ZUN_OUT_OF_MEMORY without a result or out of memory. Targets
    // and evidence are as before afterwards.
    int ProbEvidence(double& probability, bool chainRule = false);
    // Replaces the clustering computation ProbEvidence calls; null restores
    // ProbEvidenceClustering.
    void SetEvidenceProbabilityFunction(ZUN_evidenceProbabilityFunction function);
    // The most probable assignment of every node without evidence, by annealing
    // on a working copy: on 0 assignment holds one (handle, outcome) pair per
    // searched node in handle order and the two scores the search reports.
    // The search's status otherwise. A non-zero seed repeats the search's
    // random stream; seed 0 draws one from the clock. A non-null progress is
    // asked before every node visit of the search; its false gives
    // ZUN_CANCELLED with assignment and firstScore untouched and secondScore
    // the probability of the evidence.
    int AnnealedMPE(std::vector<std::pair<int, int>>& assignment, double& firstScore, double& secondScore,
                    const ZUN_annealedMapTuning& tuning, int seed, ZUN_progress* progress = nullptr);
    // The same over the MAP nodes (the other nodes without evidence summed
    // out); ZUN_OUT_OF_RANGE for a MAP node that is not a node.
    int AnnealedMAP(const std::vector<int>& mapNodes, std::vector<std::pair<int, int>>& assignment,
                    double& firstScore, double& secondScore, const ZUN_annealedMapTuning& tuning, int seed,
                    ZUN_progress* progress = nullptr);
    // Draws a learned classifier: the connected nodes on rings around the class
    // node, the unconnected ones in a grid below. 0, or ZUN_OUT_OF_RANGE bad handle.
    int LayoutLearnedNodes(int classNode);
    // Draws the nodes in the cells of the topological layering of the arcs;
    // null params means the defaults.
    void LayoutLearnedNodesInGrid(const ZUN_gridLayoutParams* params);
    // (layer, index in layer) of each of the nodes 0 .. n-1 under the arcs
    // (a, b): false when a pair of nodes is joined twice (in either
    // direction), an arc leaves the range, or the arcs hold a cycle.
    static bool TopologicalOrderFromArcs(int n, const std::vector<std::pair<int, int>>& arcs,
                                         std::vector<std::pair<int, int>>& placement);

    // ---- Delegations (networkHooks.cpp) ----
    // Edit hooks: cost children, cases, temporal structure.
    void OnNodeTypeChanged(int h, int oldType);
    void OnOutcomeInserted(int h, int pos);
    void OnOutcomeDeleted(int h, int pos);
    void OnOutcomesReordered(int h, const ZUN_intArray& order);
    void OnDiscretizationChanged(int h);
    // The temporal structure, created on first use (bodies in dbn/networkTemporal.cpp):
    // through the network's interface to it, and as the class that implements it.
    ZUN_temporalStructure& TemporalStructure();
    ZUN_dbnImpl& GetTemporalStructure();
    // The temporal structure when one exists, else null.
    ZUN_temporalStructure* FindTemporalStructure() const { return temporal_.get(); }
    // The network's generator, made on first use from the seed.
    ZUN_random& GetRandomGenerator();
    bool HasRandomGenerator() const { return random_ != nullptr; }
    void ReseedGenerator();
    // User-defined functions; null while the network has none.
    ZUN_extFunctionContainer* ExtFunctions() const { return extFunctions_.get(); }

    // ---- Temporal structure (dbn/networkTemporal.cpp) ----
    // Operations marked "on demand" create the structure when there is none.
    // True when some node's temporal type is not 0.
    bool HasTemporalNodes() const;
    // True when the node has a temporal definition or is the parent of one,
    // so that its outcome changes must reach temporal definitions too.
    bool TakesPartInTemporalArcs(int h) const;
    // ZUN_OUT_OF_RANGE without a temporal structure; else the unrolled network goes into
    // out (with a log of its own) and mapping gets n x S handles, entry
    // s*n+i the copy in slice s of the i-th plate node (ascending handles); 0.
    int UnrollNetwork(ZUN_network& out, std::vector<int>& mapping);
    // On demand; the structure's nonzero status, else the matrix cache is
    // emptied and every value without evidence invalidated; 0.
    int SetSliceCount(int count);
    // 0 without a structure (none is created).
    int GetSliceCount() const;
    int GetMaxTemporalOrder() const;
    // On demand; the structure's answers.
    int GetMaxNodeTemporalOrder(int h);
    int AddTemporalArc(int parent, int child, int order);
    int RemoveTemporalArc(int parent, int child, int order);
    // On demand; the checks of AddTemporalArc (adding) or RemoveTemporalArc,
    // and of SetTemporalType: the status the operation would give, changing
    // nothing else. A refusal of valid handles writes its reason to why when
    // given; nothing is logged.
    int CheckTemporalArc(int parent, int child, int order, bool adding, std::string* why = nullptr);
    int CheckTemporalType(int h, int type, std::string* why = nullptr);
    // The node's temporal parents of exactly that order.
    int GetTemporalParents(int h, int order, ZUN_intArray& parents);
    int GetTemporalChildren(int h, std::vector<std::pair<int, int>>& children);
    int FindTemporalParentPosition(int parent, int child, int order);
    // ZUN_OUT_OF_RANGE bad handle; 0 when the node has the type already (no structure is
    // created); else the structure's nonzero status, or the record takes the
    // type under a change guard and the cases are told; 0.
    int SetTemporalType(int h, int type);

    // ---- Bulk parameters and user-defined functions (networkParameters.cpp) ----
    // Randomizes the definitions of every node in handle order, or of the
    // listed handles up to the first bad one, with the given generator (the
    // network's own when null), relevance reasoning off, and clears any
    // propagated evidence of the visited nodes. 0.
    int RandomizeParameters(ZUN_random* generator = nullptr, const std::vector<int>* nodes = nullptr);
    // The same making the definitions uniform.
    int UniformizeParameters(const std::vector<int>* nodes = nullptr);
    // True when some node is a utility (8), decision (17) or MAU (520) node.
    bool HasDecisionOrUtilityNodes() const;
    // out is emptied, then holds one definition text per user-defined
    // function (with all false, only the deterministic ones).
    void GetExtFunctionList(std::vector<std::string>& out, bool all) const;
    // Replaces the user-defined functions by the definitions. ZUN_INVALID_VALUE when they do
    // not parse (outputs as the container fills them) or when a node's
    // definition refuses them (position 0, message ending " in node <id>");
    // the old functions stay then. On 0 every definition is rebound, the
    // matrix cache emptied and every value without evidence invalidated.
    int SetExtFunctions(const std::vector<std::string>& definitions, int& functionIndex, int& position,
                        std::string& message);

    // ---- Confidence intervals of beliefs (learning/data/networkConfidence.cpp) ----
    // intervals[t][k] becomes the (lower, upper) bounds of outcome k of the
    // t-th target's belief over sampleCount networks whose CPT and truth-table
    // columns are Dirichlet draws around their tables, each as strong as the
    // column's instance count (columns with count 0 or holding a 1.0 kept;
    // nodes of other classes keep their parameters), drawn from this
    // network's generator and updated on a private copy. The bounds are the
    // lo-th and hi-th smallest sampled beliefs, lo = trunc((1 - confidence) x
    // sampleCount / 2), hi = sampleCount - 1 - lo. 0; ZUN_OUT_OF_RANGE for a bad target
    // handle, a sample count below 1, a confidence outside [0, 1] or counts
    // that do not cover a sampled node's columns; ZUN_INVALID_VALUE for a target listed
    // twice; or the status of a failing update. On failure `intervals` is
    // untouched; this network never changes, save its generator's state.
    int CalcConfidenceIntervals(const std::vector<int>& targets, const ZUN_instanceCounts& counts, int sampleCount,
                                std::vector<std::vector<std::pair<double, double>>>& intervals, double confidence);

    // ---- Submodels (bodies in networkSubmodels.cpp) ----
    ZUN_submodelTable& Submodels() { return *submodels_; }
    const ZUN_submodelTable& Submodels() const { return *submodels_; }
    int CreateSubmodel(int parent, const char* id);
    int DeleteSubmodel(int handle);
    int SetSubmodelParent(int handle, int newParent);
    int GetSubmodelParent(int handle) const;
    int GetFirstSubmodel() const;
    int GetNextSubmodel(int handle) const;
    int FindSubmodel(const char* id) const;
    int GetSubmodelCount() const;
    int GetIncludedSubmodels(int handle, ZUN_intArray& out) const;
    int GetIncludedNodes(int handle, ZUN_intArray& out) const;

    // ---- Cases (bodies in networkCases.cpp) ----
    ZUN_caseManager& Cases() { return *cases_; }
    const ZUN_caseManager& Cases() const { return *cases_; }
    ZUN_case* AddCase(const std::string& name);
    ZUN_case* GetCase(int index);
    ZUN_case* GetCase(const std::string& name);
    int FindCase(const std::string& name) const;
    int DeleteCase(int index);
    void DeleteAllCases();
    int GetNumberOfCases() const;
    void SetCaseTracking(bool on);
    bool IsCaseTracking() const;

    // ---- Network user properties and documentation ----
    ZUN_propertyList& Properties() { return properties_; }
    const ZUN_propertyList& Properties() const { return properties_; }
    ZUN_documentation& Documentation() { return documentation_; }
    const ZUN_documentation& Documentation() const { return documentation_; }

    // ---- File and string I/O (bodies in formats/text/networkFiles.cpp) ----
    // formatId 0 chooses the format by the text after the file name's last '.';
    // a null extensionHandler means none is given (SetExtension is not called).
    int ReadFile(const char* fileName, int formatId = 0, void* extensionHandler = nullptr);
    int WriteFile(const char* fileName, int formatId = 0, void* extensionHandler = nullptr);
    // XML text; the handler goes to the XML speaker unchanged.
    int ReadString(const char* text, void* extensionHandler = nullptr);
    int WriteString(std::string& out, void* extensionHandler = nullptr);
    // The same through a given speaker table.
    int ReadFile(const char* fileName, int formatId, void* extensionHandler, const ZUN_speakerFactory& speakers);
    int WriteFile(const char* fileName, int formatId, void* extensionHandler, const ZUN_speakerFactory& speakers);
    int ReadString(const char* text, void* extensionHandler, const ZUN_speakerFactory& speakers);
    int WriteString(std::string& out, void* extensionHandler, const ZUN_speakerFactory& speakers);
    // New speaker for the format id (0 = from the extension, written back);
    // null with ZUN_OUT_OF_RANGE "Unknown File Format" logged when there is none
    // (followed by the name and the extensions a file is read by).
    std::unique_ptr<ZUN_fileFormat> CreateSpeaker(const char* fileName, int& formatId);
    // Empties the network for a read (log, update listener and node-handle
    // provider survive) and sets the loading flags for the speaker.
    void PrepareForLoad(ZUN_fileFormat& speaker);

private:
    friend class ZUN_changeGuard;

    void InitMembers();
    void FreeOwned();
    // Cycle test over the current arcs (mark bits 0x02, 0x20, 0x40).
    bool FindNoCycle();
    bool WalkForCycle(ZUN_node& node);
    int SettleNodeId(const char* id, std::string& settled) const;
    int ChooseHandle(int definitionType, const char* id);
    int AddCostArc(int parent, int child);
    int RemoveCostArc(int parent, int child);
    int AddNormalArc(int parent, int child);
    void WithdrawArcEntries(ZUN_node& parent, ZUN_node& child, bool childAdded, bool parentAdded);
    int UpdateBody();
    // The edits of ReverseArc once the new parent lists are known.
    int ReverseArcBody(int a, int b, const ZUN_intArray& newParentsOfA, const ZUN_intArray& newParentsOfB);
    void InvalidateValuesWithoutEvidence();
    void PlaceInOrder(int h);
    void MarkAncestors(int h, int bit);
    void MarkDescendants(int h, int bit);
    bool WalkSinglyConnected(int h, int from);
    void PlaceInCostOrder(int h, ZUN_intArray& out);
    // The steps of ProbEvidence after the node-type check.
    double ProbEvidenceByClustering();
    double ProbEvidenceByChainRule();
    // Clears every node's evidence and propagated evidence, controlled
    // values excepted, relevance off.
    void ClearFindings();
    int AnnealedSearch(const std::vector<int>& searchNodes, std::vector<std::pair<int, int>>& assignment,
                       double& firstScore, double& secondScore, const ZUN_annealedMapTuning& tuning, int seed,
                       ZUN_progress* progress);

    std::vector<std::unique_ptr<ZUN_node>> nodes_;
    int nodeCount_ = 0;
    int targetCount_ = 0;
    int bnAlgorithm_ = ZUN_BN_CLUSTERING;
    int idAlgorithm_ = ZUN_ID_POLICY_EVALUATION;
    int randomSeed_ = 0;
    int sampleCount_ = 10000;
    int discretizationSampleCount_ = 10000;
    bool zeroAvoidance_ = true;
    bool outlierRejection_ = false;
    bool noisyDecomposition_ = false;
    int noisyDecompositionLimit_ = 4;
    int options_ = OPTION_RELEVANCE | OPTION_CONSISTENCY;
    int loadingFlags_ = 0;
    unsigned char inUpdate_ = 0;
    int batchDepth_ = 0;
    unsigned char orderValid_ = 0;
    ZUN_intArray cachedOrder_;
    mutable ZUN_nodeIdIndex idIndex_;
    ZUN_arcOrder arcOrder_;
    // False only while no node has evidence or propagated evidence.
    bool evidencePossible_ = true;
    ZUN_propertyList properties_;
    ZUN_documentation documentation_;
    ZUN_episParams episParams_;
    int integerParameter_ = 5;
    ZUN_annealedMapTuning annealedMapTuning_;
    std::unique_ptr<ZUN_submodelTable> submodels_;
    std::unique_ptr<ZUN_random> random_;
    std::unique_ptr<ZUN_caseManager> cases_;
    std::unique_ptr<ZUN_temporalStructure> temporal_;
    std::unique_ptr<std::vector<std::unique_ptr<ZUN_matrixCacheEntry>>> matrixCache_;
    std::unique_ptr<ZUN_extFunctionContainer> extFunctions_;
    // Never null. Each network starts with the engine's solvers; CopyFrom
    // leaves the table alone, so a copy does not take over another network's
    // installed solvers.
    std::unique_ptr<ZUN_solverTable> solvers_;
    ZUN_evidenceProbabilityFunction evidenceProbability_ = nullptr;  // null: ProbEvidenceClustering
    ZUN_updateListener* updateListener_ = nullptr;
    ZUN_nodeHandleProvider* handleProvider_ = nullptr;
    std::unique_ptr<ZUN_logger> log_;
    ZUN_tableBuffers tableBuffers_;
};
