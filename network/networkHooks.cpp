// The hooks through which node edits reach the cost children, the saved cases
// and the temporal structure, and the owned objects made on first use.
#include <cstdint>

#include "core/random.h"
#include "network/cases.h"
#include "network/network.h"
#include "network/node.h"
#include "network/temporalStructure.h"

// Passes each node edit on to the node's own record (outcome edits only), then to the saved cases,
// then to the temporal structure when the network has one; a type or discretization change never
// reaches the node itself. The random generator is made on first request from the stored seed and
// kept for later calls.
void ZUN_network::OnNodeTypeChanged(int h, int oldType) {
    cases_->OnNodeTypeChanged(h, oldType);
    if (temporal_) temporal_->OnNodeTypeChanged(h);
}

// The node, cases and temporal structure all receive the same pos.
void ZUN_network::OnOutcomeInserted(int h, int pos) {
    nodes_[static_cast<size_t>(h)]->OnOutcomeInserted(pos);
    cases_->OnOutcomeInserted(h, pos);
    if (temporal_) temporal_->OnOutcomeInserted(h, pos);
}

void ZUN_network::OnOutcomeDeleted(int h, int pos) {
    nodes_[static_cast<size_t>(h)]->OnOutcomeDeleted(pos);
    cases_->OnOutcomeDeleted(h, pos);
    if (temporal_) temporal_->OnOutcomeDeleted(h, pos);
}

void ZUN_network::OnOutcomesReordered(int h, const ZUN_intArray& order) {
    nodes_[static_cast<size_t>(h)]->OnOutcomesReordered(order);
    cases_->OnOutcomesReordered(h, order);
    if (temporal_) temporal_->OnOutcomesReordered(h, order);
}

void ZUN_network::OnDiscretizationChanged(int h) {
    if (temporal_) temporal_->OnDiscretizationChanged(h);
}

// The seed is cast to 32 bits; changing randomSeed_ later does not remake an existing generator.
ZUN_random& ZUN_network::GetRandomGenerator() {
    if (!random_) random_ = std::make_unique<ZUN_random>(static_cast<std::uint32_t>(randomSeed_));
    return *random_;
}

// Does nothing before the first GetRandomGenerator call, which seeds the new generator itself, or
// while the seed is 0.
void ZUN_network::ReseedGenerator() {
    if (randomSeed_ != 0 && random_) random_->Seed(static_cast<std::uint32_t>(randomSeed_));
}
