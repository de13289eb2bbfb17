// ZUN_networkIdOnRead: the network's id while a file is read into it. A node
// may not take the id of any submodel, the root's (the network's) included, so
// a reader that gave the network its id before the nodes could not make a node
// of that id (a network asia with a node asia), nor one of the id an emptied
// network has. The network therefore has no id while the file is read: the id
// the file gives is kept and given once the nodes exist.
#pragma once

#include <optional>
#include <string>

class ZUN_network;

class ZUN_networkIdOnRead {
public:
    // The id of a network whose file gave none that the identifier rule
    // accepts (a KI network named "Car Start"), and what the writers write for
    // a network without an id. It is no identifier, so no node can take it;
    // the readers of the formats that carry a network id take it back.
    static constexpr const char* kPlaceholder = "_Unnamed_Network_";

    // As the read begins: the network's id is set aside and the network has none.
    void SetAside(ZUN_network& network);
    // The id the file gives the network: 0, or ZUN_ILLEGAL_IDENTIFIER (nothing
    // kept) for an id that breaks the identifier rule and is not kPlaceholder.
    int Keep(const char* id);
    // The id, or for one that breaks the identifier rule kPlaceholder.
    void KeepOrUnnamed(const char* id);
    // Whether the id kept is id.
    bool Keeps(const std::string& id) const { return kept_ && *kept_ == id; }
    // Once the read is over (nothing after SetAside is undone by a failed
    // read): the network takes the id kept, else the id a reader gave it
    // directly, else the one set aside. An id that a submodel has would make
    // two submodels of one id, so it gives way to the id set aside, else to a
    // made-up one. Nothing without SetAside; once only.
    void Give();

private:
    ZUN_network* network_ = nullptr;
    std::string setAside_;
    std::optional<std::string> kept_;
};
