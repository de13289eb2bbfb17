// Loads the bundled chest-clinic network, prints the prior beliefs, enters a
// patient's findings, updates and prints the posteriors beside the priors.
#include <cstdio>
#include <string>
#include <vector>

#include "examples/asiaExample.h"
#include "core/logger.h"
#include "network/network.h"

namespace {

// Prints the failing call and its status, then every error the network's logger holds, with its
// code. Returns 1, which main uses as its exit status.
int Fail(ZUN_network& network, const std::string& call, int status) {
    std::fprintf(stderr, "%s failed with status %d\n", call.c_str(), status);
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i)
        std::fprintf(stderr, "  %d: %s\n", network.Logger().GetErrorCode(i), network.Logger().GetErrorMessage(i));
    return 1;
}

}  // namespace

// The exit status is 2 for a wrong argument count, 1 for a failed engine call and 0 for success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s network-file\n", argv[0]);
        return 2;
    }
    ZUN_network network;
    const int read = network.ReadFile(argv[1]);
    if (read != 0) return Fail(network, std::string("ReadFile(") + argv[1] + ")", read);

    std::string failedCall;
    std::vector<velom_example::NodeBeliefs> priors, posteriors;
    // Each step runs only after the previous ones returned 0. failedCall is filled by whichever
    // step failed, so one Fail call can report any of them. This first update, before any
    // findings, gives the priors.
    int status = velom_example::UpdateAndCollect(network, priors, failedCall);
    if (status == 0) status = velom_example::EnterFindings(network, failedCall);
    if (status == 0) status = velom_example::UpdateAndCollect(network, posteriors, failedCall);
    if (status != 0) return Fail(network, failedCall, status);

    std::printf("Network %s: %zu nodes\nFindings:", argv[1], priors.size());
    for (const auto& finding : velom_example::ExampleFindings())
        std::printf(" %s = %s;", finding.first.c_str(), finding.second.c_str());
    std::printf("\n\n%-8s %-8s %10s %10s\n", "node", "outcome", "prior", "posterior");
    // Priors and posteriors come from the same node walk of a network whose nodes do not change in
    // between, so entry n and belief i mean the same node and outcome in both.
    for (size_t n = 0; n < priors.size(); ++n) {
        // The node id is printed only on its first outcome's row, which leaves the first column of
        // later rows blank.
        for (size_t i = 0; i < priors[n].outcomes.size(); ++i)
            std::printf("%-8s %-8s %10.6f %10.6f\n", i == 0 ? priors[n].id.c_str() : "", priors[n].outcomes[i].c_str(),
                        priors[n].beliefs[i], posteriors[n].beliefs[i]);
    }
    return 0;
}
