/*
 * Implements the view a sampler has of one relevance component and the machinery the sampling
 * engines share. The constructor puts the component in parents-first order, builds one
 * heap-allocated node per position, wires parent and child positions and family state pointers,
 * and flags ancestors of observed nodes. Prepare must run before any importance table is set up,
 * drawn from or learned, since it creates those tables from each node's definition table and sizes
 * the strides and message buffers; Finish releases them. RunFinalPhase draws every node in order,
 * weights each sample and writes the normalised beliefs back through the view.
 */
#include "inference/componentSampler.h"

#include <algorithm>

#include "core/random.h"
#include "core/status.h"
#include "inference/relevance.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

// ---- The component view ----

int ZUN_componentView::GetNumberOfNodes() const { return component_.GetNumberOfNodes(); }
int ZUN_componentView::GetNumberOfOutcomes(int position) const { return component_[position]->GetNumberOfOutcomes(); }
const ZUN_doubleMatrix* ZUN_componentView::GetTable(int position) const { return component_[position]->GetTable(); }
int ZUN_componentView::GetEvidence(int position) const { return component_[position]->GetEvidence(); }
int ZUN_componentView::GetNumberOfParents(int position) const {
    return component_[position]->GetNumberOfParents();
}
int ZUN_componentView::GetParentPosition(int position, int k) const {
    // Positions are indices into the component's current order, so they change when
    // SortTopologically reorders it; the sampler reads them only after sorting.
    return component_.IndexOf(component_[position]->GetParent(k));
}
int ZUN_componentView::GetNumberOfChildren(int position) const {
    return component_[position]->GetNumberOfChildren();
}
int ZUN_componentView::GetChildPosition(int position, int j) const {
    return component_.IndexOf(component_[position]->GetChild(j));
}
void ZUN_componentView::SortTopologically() { component_.SortTopologically(); }

// The beliefs matrix is resized to the distribution's length before the copy, so a 3-outcome node
// gets exactly 3 entries.
void ZUN_componentView::WriteDistribution(int position, const std::vector<double>& distribution) {
    ZUN_node* node = component_[position]->GetNode();
    if (node == nullptr) return;
    ZUN_doubleMatrix& beliefs = *node->GetValue()->GetMatrix();
    beliefs.SetSize(static_cast<int>(distribution.size()));
    std::copy(distribution.begin(), distribution.end(), beliefs.GetItems());
    node->GetValue()->SetFlags(ZUN_VALUE_VALID);
}

int ZUN_componentView::GetNumberOfSamples() const { return network_.GetNumberOfSamples(); }
// The network counts the arcs of the path; the samplers count its nodes.
int ZUN_componentView::GetMaxPathLength() const { return network_.GetMaxPathLength() + 1; }
const ZUN_episParams& ZUN_componentView::GetEpisParams() const { return network_.GetEpisParams(); }

// ---- The node ----

ZUN_samplerNode::ZUN_samplerNode(int outcomeCount, ZUN_random& random)
    : distribution(static_cast<size_t>(outcomeCount), 0.0), outcomes(outcomeCount), generator(&random) {}

double ZUN_samplerNode::DrawFromImportance() {
    // The family's last pointer is this node's own state, so zeroing it first makes FamilyIndex
    // give the first entry of the column for the current parent states.
    state = 0;
    // Clamping keeps u off 0, where a leading zero importance entry would satisfy sum >= u and be
    // chosen with q[k] as divisor.
    double u = generator->NextDouble();
    if (u == 0.0) u = 1e-11;
    if (u == 1.0) u = 0.99999999999;
    const int column = FamilyIndex();
    const double* q = importance->GetItems() + column;
    const double* p = table->GetItems() + column;
    double sum = 0.0;
    // Inverse-CDF walk: with q = (0.2, 0.5, 0.3) and u = 0.6 the sums are 0.2 then 0.7, so state 1
    // is drawn with weight p[1] / 0.5.
    for (int k = 0; k < outcomes; ++k) {
        sum += q[k];
        if (sum >= u) {
            state = k;
            return p[k] / q[k];
        }
    }
    // Reached only when rounding leaves the column's sum below u; it steps back past zero entries
    // so the chosen outcome has importance above zero.
    state = outcomes - 1;
    while (state > 0 && q[state] == 0.0) --state;
    return p[state] / q[state];
}

// ---- Build, Prepare, Finish ----

ZUN_sampler::ZUN_sampler(ZUN_componentView& view) : view_(view) {
    const int n = view.GetNumberOfNodes();
    // Sorting must come before any position is read; the final phase relies on parents being drawn
    // before the children whose family pointers read their states.
    view.SortTopologically();
    nodes_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        nodes_.push_back(std::make_unique<ZUN_samplerNode>(view.GetNumberOfOutcomes(i), view.Generator()));
    for (int i = 0; i < n; ++i) {
        ZUN_samplerNode& node = Node(i);
        const int parents = view.GetNumberOfParents(i), children = view.GetNumberOfChildren(i);
        node.family.reserve(static_cast<size_t>(parents) + 1);
        for (int k = 0; k < parents; ++k) {
            const int p = view.GetParentPosition(i, k);
            node.parentPositions.push_back(p);
            node.parentOutcomes.push_back(Node(p).outcomes);
            // The pointer stays valid while nodes_ grows because each node lives in its own
            // unique_ptr allocation.
            node.family.push_back(&Node(p).state);
        }
        node.family.push_back(&node.state);
        for (int j = 0; j < children; ++j) {
            const int c = view.GetChildPosition(i, j);
            node.childPositions.push_back(c);
            node.childOutcomes.push_back(Node(c).outcomes);
        }
        node.table = view.GetTable(i);
        node.ancestor = false;
        node.evidence = view.GetEvidence(i);
        // An observed node's state is fixed here and never redrawn, so children's family indices
        // always read the evidence.
        if (node.evidence >= 0) node.state = node.evidence;
    }
    // Where each node stands in its parents' child lists and its children's parent lists.
    for (int i = 0; i < n; ++i) {
        ZUN_samplerNode& node = Node(i);
        for (const int p : node.parentPositions) {
            const std::vector<int>& siblings = Node(p).childPositions;
            // For a parent whose child list is (2, 5, 7), node 5 stores 1 here.
            node.placeAmongParentsChildren.push_back(
                static_cast<int>(std::find(siblings.begin(), siblings.end(), i) - siblings.begin()));
        }
        for (const int c : node.childPositions) {
            const std::vector<int>& coParents = Node(c).parentPositions;
            node.placeAmongChildrensParents.push_back(
                static_cast<int>(std::find(coParents.begin(), coParents.end(), i) - coParents.begin()));
        }
    }
    // Ancestors of the observed nodes. A walk stops at a node already
    // flagged: its ancestors were flagged with it, so the flags are those of
    // a walk through every path.
    std::vector<int> pending;
    for (int i = 0; i < n; ++i) {
        if (!Node(i).IsObserved()) continue;
        pending.push_back(i);
        while (!pending.empty()) {
            ZUN_samplerNode& x = Node(pending.back());
            pending.pop_back();
            if (x.ancestor) continue;
            x.ancestor = true;
            pending.insert(pending.end(), x.parentPositions.begin(), x.parentPositions.end());
        }
        // Only the walk's start is unflagged, so an observed node stays flagged when a later
        // observed node's walk passes through it as a proper ancestor.
        Node(i).ancestor = false;
    }
}

void ZUN_sampler::Prepare() {
    for (auto& owned : nodes_) {
        ZUN_samplerNode& node = *owned;
        // The learned table is copied only for its shape; its entries are zeroed at the end of
        // this loop.
        node.importance = std::make_unique<ZUN_doubleMatrix>(*node.table);
        node.learned = std::make_unique<ZUN_doubleMatrix>(*node.table);
        const size_t o = static_cast<size_t>(node.outcomes);
        node.previousLambda.assign(o, 0.0);
        node.currentLambda.assign(o, 0.0);
        node.indicator.assign(o, 0.0);
        node.previousPi.assign(o, 0.0);
        node.currentPi.assign(o, 0.0);
        node.previousBelief.assign(o, 0.0);
        node.currentBelief.assign(o, 0.0);
        const size_t parents = node.parentPositions.size();
        node.parentStrides.assign(parents + 1, 1);
        for (size_t k = parents; k-- > 0;)
            node.parentStrides[k] = node.parentOutcomes[k] * node.parentStrides[k + 1];
        node.widestParent = 0;
        for (const int m : node.parentOutcomes) node.widestParent = std::max(node.widestParent, m);
        node.childMessages.assign(node.childPositions.size() * o, 1.0);
        node.nextChildMessages.assign(node.childPositions.size() * o, 1.0);
        // Every parent row is widestParent wide, so rows of narrower parents leave trailing
        // entries unused.
        node.parentMessages.assign(parents * static_cast<size_t>(node.widestParent), 1.0);
        node.nextParentMessages.assign(parents * static_cast<size_t>(node.widestParent), 1.0);
        node.previousParentProduct.assign(static_cast<size_t>(node.parentStrides[0]), 1.0);
        node.currentParentProduct.assign(static_cast<size_t>(node.parentStrides[0]), 1.0);
        node.learned->FillWith(0.0);
    }
}

void ZUN_sampler::Finish() {
    for (auto& owned : nodes_) {
        ZUN_samplerNode& node = *owned;
        node.importance.reset();
        node.learned.reset();
        // Swapping with an empty vector releases the capacity, which clear would keep.
        for (std::vector<double>* buffer :
             {&node.childMessages, &node.nextChildMessages, &node.parentMessages, &node.nextParentMessages})
            std::vector<double>().swap(*buffer);
    }
}

void ZUN_sampler::ResetSums() {
    for (auto& owned : nodes_) {
        ZUN_samplerNode& node = *owned;
        node.learned->FillWith(0.0);
        std::fill(node.distribution.begin(), node.distribution.end(), 0.0);
        // An observed node's distribution is the point mass on its evidence.
        if (node.IsObserved()) node.distribution[static_cast<size_t>(node.evidence)] = 1.0;
    }
}

// ---- The importance tables ----

void ZUN_sampler::InitImportanceHeuristic(int position, bool uniform) {
    ZUN_samplerNode& node = Node(position);
    // Nodes not flagged as ancestors of evidence keep the copy of their definition table.
    if (!node.ancestor) return;
    for (const int m : node.parentOutcomes)
        if (m < 1) return;
    const int o = node.outcomes;
    if (o < 1) return;
    // Nodes with 21 or more outcomes always take the uniform form.
    uniform = uniform || o >= 21;
    // With 4 outcomes the threshold is 0.1: column p = (0.02, 0, 0.5, 0.48) becomes q = (0.1, 0,
    // 0.42, 0.48), the 0.08 raised being taken from the largest entry so the column still sums to
    // 1; zero entries stay zero.
    const double threshold = o < 6 ? 0.1 : o <= 8 ? 0.04 : 0.0025;
    double* q = node.importance->GetItems();
    const double* p = node.table->GetItems();
    for (int c = 0; c < node.table->GetSize(); c += o) {
        if (uniform) {
            int possible = 0;
            for (int k = 0; k < o; ++k) possible += p[c + k] != 0.0;
            // Uniform over the possible outcomes: p = (0.7, 0, 0.3) gives q = (0.5, 0, 0.5).
            for (int k = 0; k < o; ++k) q[c + k] = p[c + k] != 0.0 ? 1.0 / possible : 0.0;
            continue;
        }
        double shortfall = 0.0;
        int largest = 0;
        for (int k = 0; k < o; ++k) {
            if (p[c + k] > p[c + largest]) largest = k;
            if (p[c + k] > 0.0 && p[c + k] < threshold) {
                q[c + k] = threshold;
                shortfall += threshold - p[c + k];
            } else {
                q[c + k] = p[c + k];
            }
        }
        q[c + largest] -= shortfall;
    }
}

void ZUN_sampler::UpdateImportanceTable(int position) {
    ZUN_samplerNode& node = Node(position);
    const int o = node.outcomes;
    double* q = node.importance->GetItems();
    const double* learned = node.learned->GetItems();
    for (int c = 0; c < node.learned->GetSize(); c += o) {
        double s = 0.0;
        for (int k = 0; k < o; ++k) s += learned[c + k];
        // A column whose parent configuration drew no weight keeps its importance entries.
        if (s == 0.0) continue;
        // With rate 0.4, q = (0.5, 0.5) and learned counts (3, 1), the column becomes (0.6, 0.4).
        for (int k = 0; k < o; ++k) q[c + k] = (1.0 - rate_) * q[c + k] + rate_ * learned[c + k] / s;
    }
    // Zeroing makes the next step learn only from samples drawn after this one.
    node.learned->FillWith(0.0);
}

// ---- The final phase ----

int ZUN_sampler::RunFinalPhase() {
    for (auto& owned : nodes_) owned->learned->FillWith(0.0);
    for (int sample = 0; sample < view_.GetNumberOfSamples(); ++sample) {
        double w = 1.0;
        for (auto& owned : nodes_) {
            ZUN_samplerNode& node = *owned;
            // Observed nodes contribute their table entry at the current family configuration, and
            // unobserved ones the draw's ratio; a zero weight stops the sample before later nodes
            // are drawn.
            w *= node.IsObserved() ? (*node.table)[node.FamilyIndex()] : node.DrawFromImportance();
            if (w == 0.0) break;
        }
        // The negated comparison also drops NaN weights.
        if (!(w > 0.0)) continue;
        for (auto& owned : nodes_)
            if (!owned->IsObserved()) owned->distribution[static_cast<size_t>(owned->state)] += w;
    }
    for (int i = 0; i < GetNumberOfNodes(); ++i) {
        std::vector<double>& distribution = Node(i).distribution;
        double s = 0.0;
        for (const double v : distribution) s += v;
        // The run stops at the first node without weight, after earlier nodes' beliefs were
        // already written and before later ones are.
        if (s == 0.0) return ZUN_NO_USEFUL_SAMPLES;
        if (s > 0.0)
            for (double& v : distribution) v /= s;
        view_.WriteDistribution(i, distribution);
    }
    return 0;
}
