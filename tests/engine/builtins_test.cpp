// The engine's built-in entries: every folder above the network gives the
// entries of the classes it owns, so that no format id, type code or
// algorithm id is left without one.
#include <gtest/gtest.h>

#include <vector>

#include "formats/text/fileFormat.h"
#include "formats/text/stringSpeaker.h"
#include "network/builtins.h"
#include "network/network.h"
#include "network/nodeDef.h"

namespace {

TEST(EngineBuiltins, EveryFormatTypeCodeAndAlgorithmHasItsEntry) {
    const ZUN_engineBuiltins& builtins = EngineBuiltins();
    ZUN_network network;
    for (int id = 1; id <= ZUN_FORMAT_LAST; ++id) {
        ASSERT_TRUE(builtins.speakers[static_cast<size_t>(id)]) << "format " << id;
        EXPECT_NE(builtins.speakers[static_cast<size_t>(id)](network), nullptr) << "format " << id;
    }
    ASSERT_TRUE(builtins.stringSpeaker);
    EXPECT_NE(builtins.stringSpeaker(network), nullptr);

    std::vector<int> codes;
    for (const auto& [code, makers] : builtins.definitions) {
        codes.push_back(code);
        EXPECT_NE(makers.makeNew, nullptr) << code;
        EXPECT_NE(makers.makeFromParts, nullptr) << code;
    }
    // The type codes are fixed numbers: files and the Java classes hold them.
    const std::pair<int, int> fixedCodes[] = {{ZUN_EQUATION, 4},   {ZUN_TABLE, 8},        {ZUN_LIST, 17},
                                              {ZUN_CPT, 18},       {ZUN_TRUTHTABLE, 20},  {ZUN_CAST, 50},
                                              {ZUN_DEMORGAN, 82},  {ZUN_NOISY_MAX, 146},  {ZUN_NOISY_ADDER, 274},
                                              {ZUN_MAU, 520}};
    std::vector<int> expectedCodes;
    for (const auto& [constant, code] : fixedCodes) {
        EXPECT_EQ(constant, code);
        expectedCodes.push_back(code);
    }
    EXPECT_EQ(codes, expectedCodes);
    EXPECT_EQ(builtins.FindDefinition(0x400), nullptr);

    for (int id = 0; id < ZUN_BN_ALGORITHM_COUNT; ++id)
        EXPECT_NE(builtins.bayesianSolvers[static_cast<size_t>(id)], nullptr) << "Bayesian algorithm " << id;
    EXPECT_EQ(builtins.bayesianSolvers[ZUN_BN_LIKELIHOOD_WEIGHTING],
              builtins.bayesianSolvers[ZUN_BN_LIKELIHOOD_WEIGHTING_2]);
    for (int id = 0; id < ZUN_ID_ALGORITHM_COUNT; ++id)
        EXPECT_NE(builtins.influenceDiagramSolvers[static_cast<size_t>(id)], nullptr)
            << "influence-diagram algorithm " << id;
}

}  // namespace
