#include "network/changeGuard.h"

#include "network/network.h"

ZUN_changeGuard::ZUN_changeGuard(ZUN_network& network, bool notify)
    : network_(&network), ticket_(-1), notify_(notify) {
    if (!network.IsUpdating() && network.IsAutoUpdate()) {
        ticket_ = network.batchDepth_;
        ++network.batchDepth_;
    }
}

ZUN_changeGuard::~ZUN_changeGuard() noexcept(false) {
    if (ticket_ < 0) return;
    --network_->batchDepth_;
    // The status reaches the update listener, and a failure its log entry
    // (see the class comment); the editing operation keeps its own status.
    if (network_->batchDepth_ == 0 && notify_) static_cast<void>(network_->UpdateBeliefs());
}

ZUN_flagGuard::ZUN_flagGuard(ZUN_network& network) : network_(&network), wasSet_(network.IsRelevanceEnabled()) {
    network.EnableRelevance(false);
}

ZUN_flagGuard::~ZUN_flagGuard() {
    if (wasSet_) network_->EnableRelevance(true);
}
