/*
 * Drives the bundled example against an engine network. EnterFindings looks up each (node id,
 * outcome id) pair of ExampleFindings and sets it as evidence. UpdateAndCollect runs a belief
 * update and copies every node's id, outcome ids and belief values into plain structs. Both stop
 * at the first nonzero status, return it and name the failing call in failedCall.
 */
#include "examples/asiaExample.h"

#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "core/doubleMatrix.h"
#include "core/stringArrays.h"

namespace velom_example {

const std::vector<std::pair<std::string, std::string>>& ExampleFindings() {
    // A function-local static, built once on the first call, so every caller walks the same list.
    static const std::vector<std::pair<std::string, std::string>> findings = {{"asia", "yes"}, {"dysp", "yes"}};
    return findings;
}

int EnterFindings(ZUN_network& network, std::string& failedCall) {
    for (const auto& finding : ExampleFindings()) {
        const int handle = network.FindNode(finding.first.c_str());
        // FindNode reports a missing id with a negative handle, which is passed back as the
        // status.
        if (handle < 0) {
            failedCall = "FindNode(" + finding.first + ")";
            return handle;
        }
        const int status = network.GetNode(handle)->GetValue()->SetEvidence(finding.second.c_str());
        if (status != 0) {
            failedCall = "SetEvidence(" + finding.first + ", " + finding.second + ")";
            return status;
        }
    }
    return 0;
}

int UpdateAndCollect(ZUN_network& network, std::vector<NodeBeliefs>& out, std::string& failedCall) {
    // Cleared first, so a failed update leaves out empty rather than holding entries from an
    // earlier run.
    out.clear();
    const int status = network.UpdateBeliefs();
    if (status != 0) {
        failedCall = "UpdateBeliefs";
        return status;
    }
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const ZUN_node* node = network.GetNode(h);
        NodeBeliefs entry;
        entry.id = node->GetId();
        const ZUN_idArray* outcomes = node->GetDefinition()->GetOutcomeIds();
        // A definition without outcome ids still gets an entry and its beliefs, just with no
        // outcome names.
        for (int i = 0; outcomes != nullptr && i < outcomes->GetSize(); ++i) entry.outcomes.push_back(outcomes->GetString(i));
        const ZUN_doubleMatrix* beliefs = node->GetValue()->GetMatrix();
        // The whole value matrix is copied flat, so beliefs pair with outcomes by position only
        // when the matrix holds one entry per outcome.
        entry.beliefs.assign(beliefs->GetItems(), beliefs->GetItems() + beliefs->GetSize());
        out.push_back(std::move(entry));
    }
    return 0;
}

}  // namespace velom_example
