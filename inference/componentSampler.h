// The per-component sampler of the learned and propagated importance
// samplers (ids 7 and 8) and of loopy propagation (id 9): one node object per
// component node in parents-first order, each with its importance and
// learned tables and the message buffers of evidence pre-propagation, and the
// operations the engines share (the draw from an importance table, the
// heuristic start and the learning step of an importance table, the final
// sampling phase).
#pragma once

#include <memory>
#include <vector>

#include "core/doubleMatrix.h"

class ZUN_network;
class ZUN_random;
class ZUN_rnet;
struct ZUN_episParams;

// What a sampler may see of its component and of the network: borrowed.
class ZUN_componentView {
public:
    ZUN_componentView(ZUN_network& network, ZUN_rnet& component, ZUN_random& generator)
        : network_(network), component_(component), generator_(generator) {}

    int GetNumberOfNodes() const;
    int GetNumberOfOutcomes(int position) const;
    // Null when the component node has none.
    const ZUN_doubleMatrix* GetTable(int position) const;
    // -1 when the node is not observed.
    int GetEvidence(int position) const;
    int GetNumberOfParents(int position) const;
    int GetParentPosition(int position, int k) const;
    int GetNumberOfChildren(int position) const;
    int GetChildPosition(int position, int j) const;
    void SortTopologically();
    // The node's beliefs become the distribution and its value is marked
    // valid; nothing for a record without a network node.
    void WriteDistribution(int position, const std::vector<double>& distribution);
    ZUN_random& Generator() { return generator_; }
    int GetNumberOfSamples() const;
    // Nodes on the longest directed path of the whole network.
    int GetMaxPathLength() const;
    const ZUN_episParams& GetEpisParams() const;

private:
    ZUN_network& network_;
    ZUN_rnet& component_;
    ZUN_random& generator_;
};

struct ZUN_samplerNode {
    ZUN_samplerNode(int outcomeCount, ZUN_random& random);

    // The ratio table / importance of the outcome drawn from the importance
    // table's column of the current parent states; sets the state.
    double DrawFromImportance();
    // Flat index of the current family configuration (parents' states, own state).
    int FamilyIndex() const { return table->CoordinatesToIndex(family.data()); }
    bool IsObserved() const { return evidence >= 0; }
    // Start values of the message fields (evidence pre-propagation).
    void InitMessages();
    // Received messages and the previous lambda and pi normalised; empty rows uniform.
    void NormalizeMessages();

    int state = -1;
    std::vector<double> distribution;
    // Pointers at the parents' states in parent order, then at the own state.
    std::vector<const int*> family;
    int outcomes = 0;
    int evidence = -1;
    bool ancestor = false;
    const ZUN_doubleMatrix* table = nullptr;
    std::unique_ptr<ZUN_doubleMatrix> importance;
    std::unique_ptr<ZUN_doubleMatrix> learned;
    std::vector<int> childOutcomes, parentOutcomes;
    std::vector<int> childPositions, parentPositions;
    // This node's place in each parent's child list and in each child's parent list.
    std::vector<int> placeAmongParentsChildren, placeAmongChildrensParents;
    // Entry n = 1, entry k = outcomes of parent k times entry k + 1; entry 0
    // is the number of parent configurations.
    std::vector<int> parentStrides;
    // ---- Evidence pre-propagation ----
    std::vector<double> previousLambda, currentLambda, indicator;
    // Rows of outcome-count entries, one per child.
    std::vector<double> childMessages, nextChildMessages;
    // Rows of widestParent entries, one per parent.
    std::vector<double> parentMessages, nextParentMessages;
    int widestParent = 0;
    std::vector<double> previousParentProduct, currentParentProduct;
    std::vector<double> previousPi, currentPi, previousBelief, currentBelief;
    ZUN_random* generator;
};

class ZUN_sampler {
public:
    // Build: puts the component into parents-first order and makes the nodes.
    explicit ZUN_sampler(ZUN_componentView& view);
    ZUN_sampler(const ZUN_sampler&) = delete;
    ZUN_sampler& operator=(const ZUN_sampler&) = delete;

    // Importance and learned tables, strides, message buffers.
    void Prepare();
    // Releases the importance, learned and message buffers.
    void Finish();

    // The engines: 0, or a negative code (no useful sample, a zero belief).
    int RunLearnedImportance();
    int RunPropagatedImportance();
    int RunPropagationOnly();

    // Heuristic start of one importance table (nodes with the ancestor flag only).
    void InitImportanceHeuristic(int position, bool uniform);
    // Learning step of one importance table at the current rate.
    void UpdateImportanceTable(int position);
    // Samples with the importance tables and writes the beliefs: 0, or ZUN_NO_USEFUL_SAMPLES
    // at the first node without a positive-weight sample.
    int RunFinalPhase();
    void ApplyEpsilonCutoff(int position);

    int GetNumberOfNodes() const { return static_cast<int>(nodes_.size()); }
    const ZUN_samplerNode& GetNode(int position) const { return *nodes_[static_cast<size_t>(position)]; }

private:
    ZUN_samplerNode& Node(int position) { return *nodes_[static_cast<size_t>(position)]; }
    // Every learned table to 0; every distribution to 0 with 1 at the evidence.
    void ResetSums();
    // One synchronous iteration of the messages; ZUN_CONFLICTING_EVIDENCE when a belief of
    // propagation-only vanishes.
    int PropagateOnce(bool propagationOnly);
    void EndIteration();

    ZUN_componentView& view_;
    std::vector<std::unique_ptr<ZUN_samplerNode>> nodes_;
    double rate_ = 0.0;
};

// The common driver of ids 7, 8 and 9: every component of the network (split
// with flags 3) gets a sampler and runs the engine; the first engine failure
// stops the run with ZUN_NO_USEFUL_SAMPLES and leaves that component and the later ones not valid.
using ZUN_samplerEngine = int (ZUN_sampler::*)();
int RunSamplerOnSubmodels(ZUN_network& network, ZUN_samplerEngine engine);
