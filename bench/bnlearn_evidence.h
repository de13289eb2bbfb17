// The observations of the bnlearn networks: NAME.evid beside the XMLBIF
// copies (or the Hugin ones), one "node<TAB>state" a line, '#' comments.
#pragma once

#include <fstream>
#include <string>

#include "core/identifiers.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeVal.h"

namespace bench_support {

inline bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

// Sets the observations of networksDir/{xmlbif,hugin}-bnlearn/name.evid on
// net; false, with the reason, when there is no such file or a line names a
// node or state the network lacks.
inline bool SetBnlearnEvidence(const std::string& networksDir, const std::string& name, ZUN_network& net,
                               std::string& reason) {
    std::string path;
    for (const char* folder : {"xmlbif-bnlearn", "hugin-bnlearn"}) {
        const std::string candidate = networksDir + folder + "/" + name + ".evid";
        if (FileExists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        reason = "no evidence file for " + name;
        return false;
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string nodeId = line.substr(0, tab);
        const std::string stateId = line.substr(tab + 1);
        const int h = net.FindNode(nodeId.c_str());
        if (h < 0) {
            reason = "no node " + nodeId;
            return false;
        }
        // The Hugin reader turns a state name that is not an identifier into
        // one the same way.
        std::string outcomeId = stateId;
        RepairIdentifier(outcomeId, 'x');
        const int status = net.GetNode(h)->GetValue()->SetEvidence(outcomeId.c_str());
        if (status != 0) {
            reason = "cannot set " + nodeId + "=" + stateId + " (" + std::to_string(status) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace bench_support
