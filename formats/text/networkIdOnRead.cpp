/*
 * Sets the network's id aside while a read runs. SetAside remembers the id and clears it, Keep
 * records the id the file gives, and Give, when the read ends, sets the chosen id and falls back
 * when a submodel already has it.
 */
#include "formats/text/networkIdOnRead.h"

#include <cstring>
#include <utility>

#include "core/identifiers.h"
#include "core/status.h"
#include "network/header.h"
#include "network/network.h"
#include "network/submodels.h"

void ZUN_networkIdOnRead::SetAside(ZUN_network& network) {
    network_ = &network;
    ZUN_header& header = network.Header();
    setAside_ = header.GetId() != nullptr ? header.GetId() : "";
    kept_.reset();
    header.SetIdUnchecked(nullptr);
}

int ZUN_networkIdOnRead::Keep(const char* id) {
    // kPlaceholder passes, though it is no identifier, so a network written without an id reads
    // back.
    if (!IsValidIdentifier(id) && (id == nullptr || std::strcmp(id, kPlaceholder) != 0)) return ZUN_ILLEGAL_IDENTIFIER;
    kept_ = id;
    return 0;
}

void ZUN_networkIdOnRead::KeepOrUnnamed(const char* id) {
    if (Keep(id) != 0) kept_ = kPlaceholder;
}

void ZUN_networkIdOnRead::Give() {
    if (network_ == nullptr) return;
    ZUN_network& network = *std::exchange(network_, nullptr);
    ZUN_header& header = network.Header();
    // Preference: the kept id, then one a reader set on the header directly, then the id set
    // aside.
    std::string id = kept_ ? *kept_ : header.GetId() != nullptr ? header.GetId() : setAside_;
    header.SetIdUnchecked(nullptr);
    const ZUN_submodelTable& submodels = network.Submodels();
    if (submodels.IdExists(id.c_str()))
        id = submodels.IdExists(setAside_.c_str()) ? submodels.MakeId(0) : setAside_;  // 0: the root's slot
    header.SetIdUnchecked(id.c_str());
}
