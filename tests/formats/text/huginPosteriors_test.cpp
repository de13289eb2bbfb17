// Public benchmark networks read by the Hugin reader and updated by
// clustering: every node's posterior and the probability of the evidence
// agree with plain variable elimination over the tables as read, without
// evidence, with seeded random observations drawn from a forward sample, and
// with the observations kept beside the bnlearn copies (NAME.evid).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_networks.h"
#include "support/shared_data.h"
#include "support/ve_oracle.h"

namespace {

using velom_test::OracleEvidence;
using velom_test::OracleResult;

constexpr double kPosteriorTolerance = 1e-9;
constexpr double kEvidenceRelativeTolerance = 1e-9;
// The VE oracle refuses factors beyond 2^25 entries.
constexpr double kLargestOracleFactor = 33554432.0;
// Solve eliminates once per node; a case whose largest factor times its node
// count passes this many entries takes seconds in a Debug build and is left
// out of this suite.
constexpr double kOracleWorkBudget = 16777216.0;
// Seed of the random observations (the same for every network).
constexpr std::uint64_t kEvidenceSeed = 20261205;

struct NetworkCase {
    std::string name;
    // Why the VE oracle cannot check this network within the run time of the
    // suite; empty when it can.
    std::string outOfReach;
};

// Test listings show the network's name rather than the bytes of the case.
void PrintTo(const NetworkCase& networkCase, std::ostream* out) { *out << networkCase.name; }

const std::vector<NetworkCase>& Networks() {
    static const std::vector<NetworkCase> networks = {
        {"alarm", ""},
        {"insurance", ""},
        {"child", ""},
        {"hailfinder", ""},
        {"win95pts", ""},
        {"hepar2", ""},
        // Its min-fill order makes factors of about 1.8 million entries
        // without evidence (still over half a million with three
        // observations), and Solve runs one elimination per node: seconds per
        // case in a Debug build, several times that under the sanitizers.
        {"water", "too slow for the VE oracle (factors of ~1.8e6 entries, one elimination per node)"},
    };
    return networks;
}

std::string NetworkPath(const std::string& folder, const std::string& name) {
    return velom_test::SharedDataPath("networks/" + folder + "/" + name + ".net");
}

// (node id, state id) pairs of an evidence file: one "node<TAB>state" a line,
// '#' starts a comment line. Empty when the file cannot be opened.
std::vector<std::pair<std::string, std::string>> ReadEvidenceFile(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> findings;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            ADD_FAILURE() << path << ": line without a tab: " << line;
            continue;
        }
        findings.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return findings;
}

// The evidence file of a bnlearn network, looked for beside the Hugin copy
// first, then beside the XMLBIF copy; empty when neither exists.
std::string EvidenceFilePath(const std::string& name) {
    for (const char* folder : {"hugin-bnlearn", "xmlbif-bnlearn"}) {
        const std::string path = velom_test::SharedDataPath(std::string("networks/") + folder + "/" + name + ".evid");
        if (std::ifstream(path).good()) return path;
    }
    return "";
}

// The outcome id the Hugin reader gives a state name: a first byte that is
// not an ASCII letter gets an 'x' in front, and any other byte that is not a
// letter, digit or '_' becomes '_' (bnlearn names such as "20_MG_L" start
// with a digit; the evidence files keep those names).
std::string HuginOutcomeId(std::string state) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (char& c : state)
        if (!letter(c) && !digit(c) && c != '_' && static_cast<unsigned char>(c) < 0x80) c = '_';
    if (state.empty() || (static_cast<unsigned char>(state[0]) < 0x80 && !letter(state[0]))) state.insert(0, "x");
    return state;
}

int OutcomeIndex(const ZUN_network& network, int handle, const std::string& state) {
    return network.GetNode(handle)->GetDefinition()->GetOutcomeIds()->FindString(state.c_str());
}

// Observes every (handle, state) of `evidence` through the value's
// SetEvidence(outcome id).
void ObserveByOutcomeIds(ZUN_network& network, const OracleEvidence& evidence) {
    for (const auto& [handle, state] : evidence.states) {
        const ZUN_idArray& ids = *network.GetNode(handle)->GetDefinition()->GetOutcomeIds();
        const char* id = ids.GetString(state);
        ASSERT_EQ(network.GetNode(handle)->GetValue()->SetEvidence(id), 0)
            << network.GetNode(handle)->GetId() << " = " << id;
    }
}

struct Deviations {
    double posterior = 0.0;
    double evidenceRelative = 0.0;
};

// Largest deviations over every case run, for the summary the suite prints.
Deviations& Worst() {
    static Deviations worst;
    return worst;
}

// Clustering posteriors and ProbEvidence of the network as it stands against
// the VE oracle under `evidence` (which must be what the network holds).
// Returns false, with the reason in `skipped`, when the oracle cannot handle
// the case.
bool CompareWithOracle(ZUN_network& network, const OracleEvidence& evidence, const std::string& label,
                       std::string& skipped) {
    const velom_test::VeOracle oracle = velom_test::VeOracleFromNetwork(network);
    EXPECT_EQ(velom_test::EvidenceFromNetwork(network), evidence) << label;
    const double largest = oracle.LargestFactorSize(evidence);
    if (largest > kLargestOracleFactor) {
        skipped = label + ": the VE oracle's largest factor would hold " + std::to_string(largest) + " entries";
        return false;
    }
    const double work = largest * static_cast<double>(network.GetNumberOfNodes());
    if (work > kOracleWorkBudget) {
        skipped = label + ": too slow for the VE oracle here (largest factor " + std::to_string(largest) +
                  " entries, " + std::to_string(network.GetNumberOfNodes()) + " eliminations)";
        return false;
    }
    OracleResult expected;
    try {
        expected = oracle.Solve(evidence);
    } catch (const std::length_error& error) {
        skipped = label + ": the VE oracle gave up: " + error.what();
        return false;
    }
    EXPECT_GT(expected.probabilityOfEvidence, 0.0) << label;

    network.SetDefaultBNAlgorithm(0);
    EXPECT_EQ(network.UpdateBeliefs(), 0) << label;
    EXPECT_EQ(static_cast<int>(expected.posteriors.size()), network.GetNumberOfNodes()) << label;
    Deviations seen;
    for (const auto& [handle, posterior] : expected.posteriors) {
        const ZUN_nodeVal& value = *network.GetNode(handle)->GetValue();
        const char* id = network.GetNode(handle)->GetId();
        EXPECT_TRUE(value.IsValueValid()) << label << " " << id;
        const ZUN_doubleMatrix& beliefs = *value.GetMatrix();
        if (beliefs.GetSize() != static_cast<int>(posterior.size())) {
            ADD_FAILURE() << label << " " << id << ": " << beliefs.GetSize() << " beliefs for " << posterior.size()
                          << " states";
            continue;
        }
        double nodeWorst = 0.0;
        int worstState = 0;
        for (int s = 0; s < beliefs.GetSize(); ++s) {
            const double deviation = std::fabs(beliefs[s] - posterior[static_cast<std::size_t>(s)]);
            if (!(deviation <= nodeWorst)) {  // NaN beliefs count as the worst
                nodeWorst = std::isnan(deviation) ? INFINITY : deviation;
                worstState = s;
            }
        }
        EXPECT_LE(nodeWorst, kPosteriorTolerance)
            << label << " " << id << " state " << worstState << ": engine " << beliefs[worstState] << ", VE "
            << posterior[static_cast<std::size_t>(worstState)];
        seen.posterior = std::max(seen.posterior, nodeWorst);
    }

    double probability = -1.0;
    EXPECT_EQ(network.ProbEvidence(probability), 0) << label;
    seen.evidenceRelative =
        std::fabs(probability - expected.probabilityOfEvidence) / expected.probabilityOfEvidence;
    EXPECT_LE(seen.evidenceRelative, kEvidenceRelativeTolerance)
        << label << ": ProbEvidence " << probability << ", VE " << expected.probabilityOfEvidence;
    // ProbEvidence leaves the evidence as it found it.
    EXPECT_EQ(velom_test::EvidenceFromNetwork(network), evidence) << label;

    Worst().posterior = std::max(Worst().posterior, seen.posterior);
    Worst().evidenceRelative = std::max(Worst().evidenceRelative, seen.evidenceRelative);
    std::printf("[ oracle   ] %-36s %3zu observed  P(e) %.6e  max |posterior - VE| %.2e  P(e) rel. dev. %.2e\n",
                label.c_str(), evidence.states.size(), expected.probabilityOfEvidence, seen.posterior,
                seen.evidenceRelative);
    return true;
}

class HuginPosteriors : public ::testing::TestWithParam<NetworkCase> {
protected:
    void SetUp() override {
        VELOM_REQUIRE_SHARED_DATA();
        if (!GetParam().outOfReach.empty()) GTEST_SKIP() << Name() << ": " << GetParam().outOfReach;
    }

    static void TearDownTestSuite() {
        std::printf("[ oracle   ] largest deviations over the suite: posterior %.2e, P(e) relative %.2e\n",
                    Worst().posterior, Worst().evidenceRelative);
    }

    // Reads networks/<folder>/<name>.net; the reader may report statements it
    // skips, but the network must come out whole.
    void Read(const std::string& folder) {
        const std::string path = NetworkPath(folder, Name());
        ASSERT_EQ(network_.ReadFile(path.c_str()), 0) << path;
        ASSERT_GT(network_.GetNumberOfNodes(), 0) << path;
    }

    void Compare(const OracleEvidence& evidence, const std::string& label) {
        std::string skipped;
        if (!CompareWithOracle(network_, evidence, label, skipped)) GTEST_SKIP() << skipped;
    }

    static const std::string& Name() { return GetParam().name; }

    ZUN_network network_;
};

TEST_P(HuginPosteriors, HuginCopyWithoutEvidence) {
    ASSERT_NO_FATAL_FAILURE(Read("hugin"));
    Compare(OracleEvidence(), "hugin/" + Name() + " prior");
}

// About a tenth of the nodes observed in the states of one forward sample of
// the network, so the evidence is possible.
TEST_P(HuginPosteriors, HuginCopyWithRandomObservations) {
    ASSERT_NO_FATAL_FAILURE(Read("hugin"));
    const velom_test::OracleModel model = velom_test::OracleModelFromNetwork(network_);
    velom_test::RandomEvidenceOptions kinds;
    kinds.observed = std::max(1, (network_.GetNumberOfNodes() + 5) / 10);
    const OracleEvidence evidence = velom_test::PickRandomEvidence(model, kinds, kEvidenceSeed);
    ASSERT_EQ(static_cast<int>(evidence.states.size()), kinds.observed);
    ASSERT_NO_FATAL_FAILURE(ObserveByOutcomeIds(network_, evidence));
    Compare(evidence, "hugin/" + Name() + " random evidence");
}

TEST_P(HuginPosteriors, BnlearnCopyWithItsEvidenceFile) {
    const std::string evidencePath = EvidenceFilePath(Name());
    if (evidencePath.empty()) GTEST_SKIP() << "no " << Name() << ".evid beside the bnlearn copies";
    ASSERT_NO_FATAL_FAILURE(Read("hugin-bnlearn"));
    const auto findings = ReadEvidenceFile(evidencePath);
    ASSERT_FALSE(findings.empty()) << evidencePath;
    OracleEvidence evidence;
    for (const auto& [node, state] : findings) {
        const int handle = network_.FindNode(node.c_str());
        ASSERT_GE(handle, 0) << node;
        const std::string id = HuginOutcomeId(state);
        const int outcome = OutcomeIndex(network_, handle, id);
        ASSERT_GE(outcome, 0) << node << " has no outcome " << id << " (state " << state << ")";
        ASSERT_EQ(network_.GetNode(handle)->GetValue()->SetEvidence(id.c_str()), 0) << node << " = " << id;
        evidence.states[handle] = outcome;
    }
    Compare(evidence, "hugin-bnlearn/" + Name() + " " + Name() + ".evid");
}

INSTANTIATE_TEST_SUITE_P(PublicNetworks, HuginPosteriors, ::testing::ValuesIn(Networks()),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return info.param.name; });

}  // namespace
