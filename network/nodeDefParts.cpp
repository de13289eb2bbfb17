// The parts record of a type change.
#include "defs/outcomeInfo.h"
#include "network/nodeDef.h"

ZUN_nodeDefParts::ZUN_nodeDefParts(ZUN_network* network, int handle) : network_(network), handle_(handle) {}

ZUN_nodeDefParts::~ZUN_nodeDefParts() {
    // Owned parts go in this order: table, outcome info, outcome values, outcome ids.
    ownedTable_.reset();
    ownedOutcomeInfo_.reset();
    ownedOutcomeValues_.reset();
    ownedOutcomeIds_.reset();
}

void ZUN_nodeDefParts::LendOutcomeIds(const ZUN_idArray* ids) {
    ownedOutcomeIds_.reset();
    outcomeIds_ = ids;
    ownsOutcomeIds_ = false;
}

void ZUN_nodeDefParts::GiveOutcomeIds(const ZUN_idArray& ids) {
    ownedOutcomeIds_.emplace(ids);
    outcomeIds_ = &*ownedOutcomeIds_;
    ownsOutcomeIds_ = true;
}

void ZUN_nodeDefParts::LendOutcomeValues(const ZUN_doubleArray* values) {
    ownedOutcomeValues_.reset();
    outcomeValues_ = values;
    ownsOutcomeValues_ = false;
}

void ZUN_nodeDefParts::GiveOutcomeValues(const ZUN_doubleArray& values) {
    ownedOutcomeValues_.emplace(values);
    outcomeValues_ = &*ownedOutcomeValues_;
    ownsOutcomeValues_ = true;
}

void ZUN_nodeDefParts::LendOutcomeInfo(const ZUN_outcomeInfoBlock* info) {
    ownedOutcomeInfo_.reset();
    outcomeInfo_ = info;
    ownsOutcomeInfo_ = false;
}

void ZUN_nodeDefParts::GiveOutcomeInfo(std::unique_ptr<ZUN_outcomeInfoBlock> info) {
    ownedOutcomeInfo_ = std::move(info);
    outcomeInfo_ = ownedOutcomeInfo_.get();
    ownsOutcomeInfo_ = outcomeInfo_ != nullptr;
}

void ZUN_nodeDefParts::LendTable(const ZUN_doubleMatrix* table) {
    ownedTable_.reset();
    table_ = table;
    ownsTable_ = false;
}

void ZUN_nodeDefParts::GiveTable(ZUN_doubleMatrix table) {
    ownedTable_.emplace(std::move(table));
    table_ = &*ownedTable_;
    ownsTable_ = true;
}
