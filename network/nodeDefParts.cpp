// The parts record of a type change.
#include "network/nodeDef.h"

// The record starts with no parts, lent or owned.
ZUN_nodeDefParts::ZUN_nodeDefParts(ZUN_network* network, int handle) : network_(network), handle_(handle) {}

ZUN_nodeDefParts::~ZUN_nodeDefParts() {
    // Owned parts go in this order: table, outcome ids.
    ownedTable_.reset();
    ownedOutcomeIds_.reset();
}

void ZUN_nodeDefParts::LendOutcomeIds(const ZUN_idArray* ids) {
    // Any owned copy is dropped first, so the record never keeps storage it no longer points at; a
    // null ids clears the part.
    ownedOutcomeIds_.reset();
    outcomeIds_ = ids;
    ownsOutcomeIds_ = false;
}

void ZUN_nodeDefParts::GiveOutcomeIds(const ZUN_idArray& ids) {
    // A later Give replaces the earlier owned copy, and the pointer is taken only after emplace,
    // so it refers to the record's own storage.
    ownedOutcomeIds_.emplace(ids);
    outcomeIds_ = &*ownedOutcomeIds_;
    ownsOutcomeIds_ = true;
}

// Values and info can only be lent, so there is no owned storage to release.
void ZUN_nodeDefParts::LendOutcomeValues(const ZUN_doubleArray* values) {
    outcomeValues_ = values;
}

void ZUN_nodeDefParts::LendOutcomeInfo(const ZUN_outcomeInfoBlock* info) {
    outcomeInfo_ = info;
}

void ZUN_nodeDefParts::LendTable(const ZUN_doubleMatrix* table) {
    ownedTable_.reset();
    table_ = table;
    ownsTable_ = false;
}

// The table is moved into the record, which owns it until the record is destroyed.
void ZUN_nodeDefParts::GiveTable(ZUN_doubleMatrix table) {
    ownedTable_.emplace(std::move(table));
    table_ = &*ownedTable_;
    ownsTable_ = true;
}
