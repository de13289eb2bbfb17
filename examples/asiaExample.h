// The bundled example: the chest-clinic network with a patient who has been
// to Asia and is short of breath.
#pragma once

#include <string>
#include <utility>
#include <vector>

class ZUN_network;

namespace velom_example {

// The findings the example enters, as (node id, outcome id).
const std::vector<std::pair<std::string, std::string>>& ExampleFindings();

// Beliefs of one node after an update.
struct NodeBeliefs {
    std::string id;
    std::vector<std::string> outcomes;
    std::vector<double> beliefs;
};

// Updates the network and collects every node's beliefs; returns the status of
// the first failing engine call, with `failedCall` naming it.
int UpdateAndCollect(ZUN_network& network, std::vector<NodeBeliefs>& out, std::string& failedCall);

// Enters the example's findings; returns the first failing status.
int EnterFindings(ZUN_network& network, std::string& failedCall);

}  // namespace velom_example
