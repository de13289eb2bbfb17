// Round trips of seeded random networks through a file format: written, read
// back and compared with the original (ids, states, parents, kinds as the
// format gives them back, tables to what "%.8f" keeps), the read network's
// beliefs against the joint oracle of the original, and the text of a second
// write against the first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/text/network_snapshot.h"
#include "formats/text/temp_file.h"
#include "network/nodeVal.h"
#include "support/joint_oracle.h"
#include "support/random_kinds.h"
#include "support/random_networks.h"

namespace formats_test {

struct RoundTripCase {
    std::string extension;         // picks the speaker
    std::vector<int> kinds;        // drawn per node (ApplyRandomKinds)
    std::map<int, int> typeAfter;  // the type a kind reads back as, where it changes
    int seeds = 40;
};

// True when the network holds only chance kinds, so beliefs can be compared.
inline bool HoldsOnlyChanceNodes(ZUN_network& network) {
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) {
        const int type = network.GetNode(h)->GetDefinition()->GetType();
        if (type == ZUN_LIST || type == ZUN_TABLE) return false;
    }
    return true;
}

inline void CheckRandomRoundTrips(const RoundTripCase& c) {
    for (int seed = 1; seed <= c.seeds; ++seed) {
        SCOPED_TRACE(c.extension + " seed " + std::to_string(seed));
        ZUN_network original;
        velom_test::RandomNetworkOptions options;
        options.nodeCount = 3 + seed % 7;
        options.maxStates = 2 + seed % 3;
        options.deterministicShare = 0.2;
        velom_test::BuildRandomNetwork(original, options, static_cast<std::uint64_t>(seed));
        velom_test::ApplyRandomKinds(original, c.kinds, static_cast<std::uint64_t>(seed) * 7919u);
        Nodes expected = Snapshot(original);
        {
            // The seed alone fixes the network: a second one built from it is the same.
            ZUN_network twin;
            velom_test::BuildRandomNetwork(twin, options, static_cast<std::uint64_t>(seed));
            velom_test::ApplyRandomKinds(twin, c.kinds, static_cast<std::uint64_t>(seed) * 7919u);
            const Nodes same = Snapshot(twin);
            ASSERT_EQ(same.size(), expected.size());
            for (const auto& [id, shot] : expected) EXPECT_EQ(same.at(id).table, shot.table) << id;
        }
        bool typesKept = true;
        for (auto& [id, shot] : expected) {
            const auto changed = c.typeAfter.find(shot.type);
            if (changed == c.typeAfter.end()) continue;
            shot.type = changed->second;
            typesKept = false;
        }

        const TempFile first("", c.extension), second("", c.extension), third("", c.extension);
        ASSERT_EQ(original.WriteFile(first.Path()), ZUN_OK) << original.Logger().GetLastErrorMessage();
        ZUN_network reread;
        ASSERT_EQ(reread.ReadFile(first.Path()), ZUN_OK);
        EXPECT_EQ(Messages(reread), Strings()) << first.Content();
        ExpectSameNetwork(expected, Snapshot(reread), c.extension);

        if (HoldsOnlyChanceNodes(original)) {
            const velom_test::OracleResult exact = velom_test::JointOracleFromNetwork(original).Solve();
            ASSERT_EQ(reread.UpdateBeliefs(), ZUN_OK) << reread.Logger().GetLastErrorMessage();
            for (const auto& [handle, posterior] : exact.posteriors) {
                const int other = reread.FindNode(original.GetNode(handle)->GetId());
                const ZUN_doubleMatrix& beliefs = *reread.GetNode(other)->GetValue()->GetMatrix();
                ASSERT_EQ(beliefs.GetSize(), static_cast<int>(posterior.size()));
                for (size_t s = 0; s < posterior.size(); ++s)
                    EXPECT_NEAR(beliefs[static_cast<int>(s)], posterior[s], 1e-7) << handle;
            }
        }

        // Nothing is normalised on reading, so the text is a fixed point of
        // writing and reading, from the first write on when no kind changes.
        ASSERT_EQ(reread.WriteFile(second.Path()), ZUN_OK);
        if (typesKept) {
            EXPECT_EQ(second.Content(), first.Content());
        } else {
            ZUN_network again;
            ASSERT_EQ(again.ReadFile(second.Path()), ZUN_OK);
            ASSERT_EQ(again.WriteFile(third.Path()), ZUN_OK);
            EXPECT_EQ(third.Content(), second.Content());
        }
    }
}

}  // namespace formats_test
