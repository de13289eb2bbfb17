#include "decision/diagSession.h"

#include "core/logger.h"
#include "core/status.h"

namespace {

void PrepareWorkingNetwork(ZUN_network& working, const ZUN_network& model) {
    working.CopyFrom(model, 65535);
    working.EnableRelevance(false);
    working.SetAutoUpdate(false);
}

int NotAvailable(ZUN_diagSessionAdapter& adapter) {
    return adapter.Network().Logger().LogError(ZUN_WRONG_NODE_TYPE, "Observation ranking is not available yet",
                                               nullptr);
}

}  // namespace

ZUN_diagSession::ZUN_diagSession(std::unique_ptr<ZUN_diagSessionAdapter> adapter) : adapter_(std::move(adapter)) {
    RecopyNetworks();
}

ZUN_diagSession::~ZUN_diagSession() = default;

void ZUN_diagSession::RecopyNetworks() {
    PrepareWorkingNetwork(prior_, adapter_->Network());
    PrepareWorkingNetwork(trial_, adapter_->Network());
}

int ZUN_diagSession::RankPursuedFault(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankSingleNodeFaults() { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankSingleFault(int, const ZUN_intArray&, int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByDistance(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByMarginals(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByApproximateJoint(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByJoint(int) { return NotAvailable(*adapter_); }
