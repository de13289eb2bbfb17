// The network's forwarders to its case manager.
#include "network/cases.h"
#include "network/network.h"

// Each method here forwards to cases_, which must be set. Names and indices mean whatever the case
// manager makes of them: FindCase gives an index, while GetCase by name gives a pointer.
ZUN_case* ZUN_network::AddCase(const std::string& name) { return cases_->AddCase(name); }

ZUN_case* ZUN_network::GetCase(int index) { return cases_->GetCase(index); }

ZUN_case* ZUN_network::GetCase(const std::string& name) { return cases_->FindCaseByName(name); }

int ZUN_network::FindCase(const std::string& name) const { return cases_->FindCase(name); }

int ZUN_network::DeleteCase(int index) { return cases_->DeleteCase(index); }

void ZUN_network::DeleteAllCases() { cases_->DeleteAllCases(); }

int ZUN_network::GetNumberOfCases() const { return cases_->GetNumberOfCases(); }

void ZUN_network::SetCaseTracking(bool on) { cases_->SetTracking(on); }

bool ZUN_network::IsCaseTracking() const { return cases_->IsTracking(); }
