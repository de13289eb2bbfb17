// Multi-fault ranking: not in the engine yet.
#include "core/logger.h"
#include "core/status.h"
#include "decision/diagSession.h"

namespace {

int NotAvailable(ZUN_diagSessionAdapter& adapter) {
    return adapter.Network().Logger().LogError(ZUN_WRONG_NODE_TYPE, "Multi-fault ranking is not available yet",
                                               nullptr);
}

}  // namespace

int ZUN_diagSession::RankByDistance(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByMarginals(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByApproximateJoint(int) { return NotAvailable(*adapter_); }
int ZUN_diagSession::RankByJoint(int) { return NotAvailable(*adapter_); }
