// EM on dynamic networks: tables and scores after every iteration against an
// EM written on each record's unrolled network by enumeration
// (support/dbn_reference_em.h) with the slice count each record runs with,
// the same bits on one and four threads, and the refusals of both learning
// operations with their messages.

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include "core/logger.h"
#include "core/status.h"
#include "dataset_text.h"
#include "defs/cpt.h"
#include "learning/data/em.h"
#include "learning/data/emDiscrete.h"
#include "learning/data/matchingCheck.h"
#include "network/nodeVal.h"
#include "support/dbn_model.h"
#include "support/dbn_reference_em.h"

namespace {

using namespace dataset_test;
using velom_test::DbnDescription;
using velom_test::DbnRecord;
using velom_test::DbnTables;

std::vector<double> RandomRows(size_t rows, int states, std::mt19937_64& random) {
    std::uniform_real_distribution<double> uniform(0.05, 1.0);
    std::vector<double> table;
    for (size_t r = 0; r < rows; ++r) {
        double sum = 0.0;
        std::vector<double> row;
        for (int k = 0; k < states; ++k) sum += row.emplace_back(uniform(random));
        for (const double x : row) table.push_back(x / sum);
    }
    return table;
}

// N (outside the plate) -> A -> B in every slice; A(t-1) -> A, B(t-1) -> B
// and A(t-2) -> B: A has the order {1}, B the orders {1, 2}. Four slices.
DbnDescription ThreeNodeDbn(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    DbnDescription model;
    model.slices = 4;
    model.nodes = {{"N", 0, 2, {}, RandomRows(1, 2, random)},
                   {"A", 3, 2, {0}, RandomRows(2, 2, random)},
                   {"B", 3, 3, {1}, RandomRows(2, 3, random)}};
    model.arcs = {{1, 1, 1}, {2, 2, 1}, {1, 2, 2}};
    model.temporalTables[{1, 1}] = RandomRows(4, 2, random);
    model.temporalTables[{2, 1}] = RandomRows(6, 3, random);
    model.temporalTables[{2, 2}] = RandomRows(12, 3, random);
    return model;
}

// Columns N, A, B, A_1, A_2, A_3, B_1, B_2, B_3 of random states; record r
// has data in its first 1 to 4 slices, each cell hidden with the given
// chance; record 0 has none.
ZUN_dataset RandomSlices(const DbnDescription& model, int records, double hidden, std::mt19937_64& random) {
    std::vector<ColumnDescription> columns = {{"N", {}}, {"A", {}}, {"B", {}}};
    for (const char* id : {"A", "B"})
        for (int t = 1; t < 4; ++t) columns.push_back({std::string(id) + "_" + std::to_string(t), {}});
    std::bernoulli_distribution hide(hidden);
    for (int r = 0; r < records; ++r) {
        const int reach = static_cast<int>(random() % 4);
        for (size_t c = 0; c < columns.size(); ++c) {
            const int node = c < 3 ? static_cast<int>(c) : 1 + static_cast<int>(c - 3) / 3;
            const int slice = c < 3 ? 0 : 1 + static_cast<int>(c - 3) % 3;
            const int states = model.nodes[static_cast<size_t>(node)].states;
            const bool present = r > 0 && slice <= reach && !hide(random);
            columns[c].cells.push_back(present ? static_cast<int>(random() % static_cast<unsigned>(states)) : -1);
        }
    }
    return Columns(columns);
}

// The columns of RandomSlices matched to their nodes and slices by hand, so
// that a network of fewer slices takes them all.
std::vector<ZUN_dataMatch> SliceMatching() {
    std::vector<ZUN_dataMatch> matching = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}};
    for (int t = 1; t < 4; ++t) {
        matching.push_back({1, t, 2 + t});
        matching.push_back({2, t, 5 + t});
    }
    return matching;
}

// The records as the reference reads them; autoSlices: from one slice up to
// the last slice holding data, else never below the network's slice count
// and never lowered from one record to the next.
std::vector<DbnRecord> ReferenceRecords(const ZUN_dataset& data, const std::vector<ZUN_dataMatch>& matching,
                                        bool autoSlices, int networkSlices) {
    std::vector<DbnRecord> records;
    int slices = networkSlices;
    for (int r = 0; r < data.GetNumberOfVisibleRecords(); ++r) {
        DbnRecord record;
        if (autoSlices) slices = 1;
        for (const ZUN_dataMatch& m : matching) {
            const int value = data.GetIntValue(m.column, r);
            if (value < 0) continue;
            record.states[{m.node, m.slice}] = value;
            slices = std::max(slices, m.slice + 1);
        }
        record.slices = slices;
        records.push_back(record);
    }
    return records;
}

// Node h's table of the given temporal order (0 for its own), null when it has none.
const ZUN_doubleMatrix* TableAt(ZUN_network& net, int h, int order) {
    ZUN_nodeDef& definition = *net.GetNode(h)->GetDefinition();
    return order == 0 ? definition.GetDefinition() : ZUN_cpt::GetNodeCpt(definition, order);
}

// The network's tables by (node, order), its own and its temporal ones, against the expected ones.
void ExpectTablesNear(ZUN_network& net, const DbnTables& expected, double tolerance) {
    for (const auto& [key, table] : expected) {
        SCOPED_TRACE("node " + std::to_string(key.first) + " order " + std::to_string(key.second));
        const ZUN_doubleMatrix* actual = TableAt(net, key.first, key.second);
        ExpectNear(actual != nullptr ? velom_test::ValuesOf(*actual) : std::vector<double>{}, table, tolerance, "");
    }
}

// Parameters: auto slices, equivalent sample size, relevance reasoning.
// Relevance runs with a prior only: without one, some rows' expected weight
// falls towards 0 (1e-20 and below), and the reduced components round it to
// 0 exactly a few iterations before the full enumeration does. The first
// seed's network has 3 slices, one fewer than the data, so that without auto
// slices the records run with 3 until one raises the count to 4, which stays
// for the records after it, those of the next passes too.
class EmDynamicOracle : public testing::TestWithParam<std::tuple<bool, float, bool>> {};

TEST_P(EmDynamicOracle, AgreesWithEnumerationOfEachUnrolledRecord) {
    const auto [autoSlices, size, relevance] = GetParam();
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DbnDescription model = ThreeNodeDbn(seed);
        model.slices = seed == 1 ? 3 : 4;
        ZUN_network net;
        velom_test::BuildDbn(net, model);
        std::mt19937_64 random(seed * 101);
        ZUN_dataset data = RandomSlices(model, 12, 0.3, random);
        const std::vector<ZUN_dataMatch> matching = SliceMatching();
        const std::vector<DbnRecord> records = ReferenceRecords(data, matching, autoSlices, model.slices);

        velom_test::DbnReferenceEm reference(model, size);
        ZUN_em em = NoRandomStart(size, autoSlices);
        em.relevance = relevance;
        ZUN_emDiscreteRun run(em, data, net, matching, {}, nullptr);
        ASSERT_EQ(run.Prepare(), 0);
        // Without auto slices the next pass starts from the count the last record left.
        const std::vector<DbnRecord> later = ReferenceRecords(data, matching, autoSlices, records.back().slices);
        bool done = false;
        for (int iteration = 1; !done && iteration < 200; ++iteration) {
            SCOPED_TRACE("iteration " + std::to_string(iteration));
            const bool expectedDone = reference.Iterate(iteration == 1 ? records : later);
            ASSERT_EQ(run.Iterate(done, nullptr), 0);
            EXPECT_EQ(done, expectedDone);
            EXPECT_NEAR(run.GetScore(), reference.Score(), 1e-9 * std::fabs(reference.Score()));
            ExpectTablesNear(run.WorkingCopy(), reference.Tables(), 1e-9);
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(net.GetSliceCount(), model.slices);  // the caller's network keeps its own

        // The whole run writes the same tables, all orders, into the network.
        ZUN_network learned;
        velom_test::BuildDbn(learned, model);
        double score = 0.0;
        ASSERT_EQ(em.Learn(data, learned, matching, &score, nullptr), 0);
        EXPECT_NEAR(score, reference.Score(), 1e-9 * std::fabs(reference.Score()));
        ExpectTablesNear(learned, reference.Tables(), 1e-9);

        // Learning with a rate: every record from one slice, one update per record from the third on.
        ZUN_network rated;
        velom_test::BuildDbn(rated, model);
        velom_test::DbnReferenceEm rateReference(model, 0.0);
        rateReference.LearnWithRate(ReferenceRecords(data, matching, true, model.slices), 0.6f, 1, 0);
        ASSERT_EQ(NoRandomStart(0.0f, autoSlices).LearnWithRate(data, rated, matching, nullptr, nullptr), 0);
        ExpectTablesNear(rated, rateReference.Tables(), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(SlicesAndPriors, EmDynamicOracle,
                         testing::Values(std::tuple(true, 1.0f, false), std::tuple(false, 0.0f, false),
                                         std::tuple(true, 0.0f, false), std::tuple(true, 2.0f, true)),
                         [](const testing::TestParamInfo<std::tuple<bool, float, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "autoSlices" : "fixedSlices") +
                                    "_size" + std::to_string(static_cast<int>(std::get<1>(info.param))) +
                                    (std::get<2>(info.param) ? "_relevance" : "");
                         });

// Records worked on 4 threads (10 chunks of them) give the bits of one
// thread: every table of every order and the score, with and without
// automatic slices (without, the slice count carries from record to record
// and the records stay on one thread).
TEST(EmDynamic, SameBitsAtOneAndFourThreads) {
    const DbnDescription model = ThreeNodeDbn(5);
    std::mt19937_64 random(55);
    ZUN_dataset data = RandomSlices(model, 640, 0.3, random);
    for (const bool autoSlices : {true, false}) {
        std::vector<std::vector<std::uint64_t>> bits;
        for (const int threads : {1, 4}) {
#if defined(_OPENMP)
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
#endif
            ZUN_network net;
            velom_test::BuildDbn(net, model);
            ZUN_em em = NoRandomStart(1.0f, autoSlices);
            double score = 0.0;
            EXPECT_EQ(em.Learn(data, net, Matched(data, net), &score, nullptr), 0);
#if defined(_OPENMP)
            omp_set_num_threads(before);
#endif
            std::vector<double> values = {score};
            for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
                for (int order = 0; order <= 2; ++order)
                    if (const ZUN_doubleMatrix* table = TableAt(net, h, order))
                        values.insert(values.end(), table->GetItems(), table->GetItems() + table->GetSize());
            std::vector<std::uint64_t>& b = bits.emplace_back(values.size());
            std::memcpy(b.data(), values.data(), values.size() * sizeof(double));
        }
        EXPECT_GT(bits[0].size(), 20u);
        EXPECT_EQ(bits[0], bits[1]) << (autoSlices ? "auto slices" : "fixed slices");
    }
}

// Columns B_1 and B_01 both read as slice 1 of B: the matching takes B_1,
// the first, and passes the check EM runs, which refuses a slice matched
// twice; EM then learns what it learns from the data without B_01.
TEST(EmDynamic, LearnsFromTheFirstColumnOfASlice) {
    const auto plate = [](ZUN_network& net) {
        const int b = AddNode(net, "B", 2);
        ASSERT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
        ASSERT_EQ(net.AddTemporalArc(b, b, 1), 0);
        ASSERT_EQ(net.SetSliceCount(2), 0);
    };
    ZUN_network net;
    plate(net);
    ZUN_dataset data = Columns({{"B", {0, 1, 1, 0, 1}}, {"B_1", {1, 0, 1, 1, -1}}, {"B_01", {0, 0, 0, 1, 1}}});
    const std::vector<ZUN_dataMatch> matching = Matched(data, net);
    std::vector<std::tuple<int, int, int>> entries;
    for (const ZUN_dataMatch& m : matching) entries.emplace_back(m.node, m.slice, m.column);
    EXPECT_EQ(entries, (std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {0, 1, 1}}));
    std::string message;
    EXPECT_EQ(CheckDataMatching(data, net, matching, message), 0) << message;
    double score = 0.0;
    ASSERT_EQ(NoRandomStart(1.0f).Learn(data, net, matching, &score, nullptr), 0);

    ZUN_network alone;
    plate(alone);
    const ZUN_dataset withoutSecond = Columns({{"B", {0, 1, 1, 0, 1}}, {"B_1", {1, 0, 1, 1, -1}}});
    double aloneScore = 0.0;
    ASSERT_EQ(NoRandomStart(1.0f).Learn(withoutSecond, alone, {{0, 0, 0}, {0, 1, 1}}, &aloneScore, nullptr), 0);
    EXPECT_EQ(score, aloneScore);
    for (const int order : {0, 1})
        EXPECT_EQ(velom_test::ValuesOf(*TableAt(net, 0, order)), velom_test::ValuesOf(*TableAt(alone, 0, order)))
            << "order " << order;
}

// The refusals of Learn and LearnWithRate on dynamic networks, and the
// evidence a plate node refuses, with codes and messages. B is a plate node
// matched at slices 0 and 1; Z and Y are anchor nodes.
TEST(EmDynamic, RefusalsAndMessages) {
    struct Row {
        const char* name;
        int zStates, bStates;
        bool temporalArc, noisyMax, fixB;
        int badCell;  // B's slice-0 cell of record 0
        int status;
        std::string message;
        int rateStatus;
        std::string rateMessage;
    };
    const std::string names = "EM: temporal plate node number of parents mismatch for t=0 and t>0";
    const std::string states = "EM: temporal plate node number of parent states mismatch for t=0 and t>0";
    const std::string anchored =
        "EM: unsupported DBN structure; 'B' has incoming arcs from anchor nodes, but no incoming temporal arcs";
    const Row rows[] = {
        {"anchor parent, no temporal arc", 2, 2, false, false, false, 0, ZUN_WRONG_NODE_TYPE, anchored,
         ZUN_WRONG_NUM_STATES, names},
        {"the same, B fixed", 2, 2, false, false, true, 0, 0, "", ZUN_WRONG_NUM_STATES, names},
        {"anchor of 2 states, order-1 parent of 3", 2, 3, true, false, false, 0, 0, "", ZUN_WRONG_NUM_STATES, states},
        {"anchor and order-1 parent of 3 states", 3, 3, true, false, false, 0, 0, "", 0, ""},
        {"noisy-MAX in the plate", 2, 2, true, true, false, 0, ZUN_WRONG_NODE_TYPE,
         "EM: noisy-max nodes are not supported in DBNs", ZUN_GENERAL_ERROR, "EM: noisy-max is not supported in dbns"},
        {"refused slice-0 value, node with orders", 3, 3, true, false, false, 7, 0,
         "EM: can't set evidence in record 1 for node B", 0, "EM: can't set evidence in record 1 for node B"},
    };
    for (const Row& row : rows) {
        for (const bool rate : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (rate ? " with rate" : ""));
            ZUN_network net;
            const int z = AddNode(net, "Z", row.zStates);
            const int b = AddNode(net, "B", row.bStates, {z});
            ASSERT_EQ(net.SetTemporalType(z, ZUN_TEMPORAL_ANCHOR), 0);
            ASSERT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
            if (row.temporalArc) {
                ASSERT_EQ(net.AddTemporalArc(b, b, 1), 0);
            }
            if (row.noisyMax) {
                const int m = net.AddNode(ZUN_NOISY_MAX, "M");
                ASSERT_EQ(net.SetTemporalType(m, ZUN_TEMPORAL_PLATE), 0);
                ASSERT_EQ(net.AddArc(b, m), 0);
            }
            ASSERT_EQ(net.SetSliceCount(2), 0);
            const ZUN_dataset data = Columns({{"Z", {0, 1}}, {"B", {row.badCell, 1}}, {"B_1", {1, 0}}});
            const std::vector<ZUN_dataMatch> matching = {{z, 0, 0}, {b, 0, 1}, {b, 1, 2}};
            const std::vector<int> fixed = row.fixB ? std::vector<int>{b} : std::vector<int>{};
            const ZUN_em em = NoRandomStart(0.0f);
            const std::vector<double> before = TableOf(net, b);
            const int status = rate ? em.LearnWithRate(data, net, matching, fixed, nullptr, nullptr)
                                    : em.Learn(data, net, matching, fixed, nullptr, nullptr);
            EXPECT_EQ(status, rate ? row.rateStatus : row.status);
            const std::string& message = rate ? row.rateMessage : row.message;
            // A refused value is reported in every iteration; a refusal once.
            if (message.empty() || status != 0)
                EXPECT_EQ(net.Logger().GetNumberOfErrors(), message.empty() ? 0 : 1);
            else
                EXPECT_GE(net.Logger().GetNumberOfErrors(), 1);
            if (message.empty()) continue;
            EXPECT_EQ(net.Logger().GetLastErrorMessage(), message);
            if (status != 0) {
                EXPECT_EQ(net.Logger().GetLastErrorCode(), status);
                EXPECT_EQ(TableOf(net, b), before);
            } else {
                EXPECT_EQ(net.Logger().GetLastErrorCode(), net.GetNode(b)->GetValue()->SetEvidence(7));
            }
        }
    }

    // A plate node without temporal orders takes even its slice-0 values as slice evidence.
    ZUN_network net;
    const int b = AddNode(net, "B", 2);
    ASSERT_EQ(net.SetTemporalType(b, ZUN_TEMPORAL_PLATE), 0);
    const ZUN_dataset data = Columns({{"B", {7, 1}}});
    ASSERT_EQ(NoRandomStart(0.0f).LearnWithRate(data, net, {{b, 0, 0}}, nullptr, nullptr), 0);
    EXPECT_EQ(net.Logger().GetLastErrorMessage(),
              std::string("EM: can't set evidence in record 1 for node B at slice 0"));
    EXPECT_EQ(net.Logger().GetLastErrorCode(), net.GetNode(b)->GetValue()->SetEvidence(7));
}

}  // namespace
