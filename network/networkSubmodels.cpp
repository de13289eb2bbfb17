// The network's forwarders to its submodel table.
#include "network/network.h"
#include "network/submodels.h"

// Each of these members passes its arguments to the submodel table in submodels_ and returns the
// table's result unchanged, adding no checks of its own.
int ZUN_network::CreateSubmodel(int parent, const char* id) { return submodels_->CreateSubmodel(parent, id); }

int ZUN_network::DeleteSubmodel(int handle) { return submodels_->DeleteSubmodel(handle); }

// Reparenting goes through the table's SetSubmodel.
int ZUN_network::SetSubmodelParent(int handle, int newParent) { return submodels_->SetSubmodel(handle, newParent); }

int ZUN_network::GetSubmodelParent(int handle) const { return submodels_->GetParent(handle); }

int ZUN_network::GetFirstSubmodel() const { return submodels_->GetFirstSubmodel(); }

// Iteration starts with GetFirstSubmodel and passes each returned handle back here; the table
// decides how the end is signalled.
int ZUN_network::GetNextSubmodel(int handle) const { return submodels_->GetNextSubmodel(handle); }

int ZUN_network::FindSubmodel(const char* id) const { return submodels_->FindSubmodel(id); }

int ZUN_network::GetSubmodelCount() const { return submodels_->GetSubmodelCount(); }

// The table fills out.
int ZUN_network::GetIncludedSubmodels(int handle, ZUN_intArray& out) const {
    return submodels_->GetIncludedSubmodels(handle, out);
}

int ZUN_network::GetIncludedNodes(int handle, ZUN_intArray& out) const {
    return submodels_->GetIncludedNodes(handle, out);
}
