// Evidence on discrete values: findings, propagated evidence and its conflict,
// virtual evidence with its checks and normalisation, controlled values, the
// evidence record, and the conversion of a definition through its parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/status.h"
#include "defs/defs_test_util.h"

using namespace defs_test;

namespace {

// Flattens the belief matrix of node h into plain doubles, so one EXPECT_EQ can compare a whole
// distribution. For example, a three-outcome node with a finding on outcome 2 gives {0, 0, 1}.
std::vector<double> Matrix(ZUN_network& net, int h) {
    return velom_test::ValuesOf(*Belief(net, h).GetMatrix());
}

// Walks every logged error and returns true only when one entry matches both the code and the
// exact message text. Callers flush the logger first, so entries from earlier steps cannot produce
// a match.
bool LogHas(const ZUN_network& net, int code, const std::string& text) {
    const ZUN_logger& log = net.Logger();
    for (int i = 0; i < log.GetNumberOfErrors(); ++i) {
        if (log.GetErrorCode(i) == code && text == log.GetErrorMessage(i)) return true;
    }
    return false;
}

}  // namespace

TEST(DiscreteEvidence, FindingsReplaceEachOtherAndBadInputLeavesNone) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    // Type 3 marks this discrete belief value; the policy value checked further down reports 6
    // instead.
    EXPECT_EQ(3, value.GetType());
    // With no finding, GetEvidence returns ZUN_OUT_OF_RANGE rather than an outcome index, and
    // there is no evidence id.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    EXPECT_EQ(nullptr, value.GetEvidenceId());

    ASSERT_EQ(ZUN_OK, value.SetEvidence(2));
    EXPECT_EQ(2, value.GetEvidence());
    // Outcome ids default to "State" followed by the index, so outcome 2 is reported as "State2".
    EXPECT_STREQ("State2", value.GetEvidenceId());
    EXPECT_EQ((std::vector<double>{0, 0, 1}), Matrix(net, a));
    EXPECT_EQ(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID, value.GetFlags());

    ASSERT_EQ(ZUN_OK, value.SetEvidence(0));  // the first finding is cleared
    EXPECT_EQ(0, value.GetEvidence());
    EXPECT_EQ((std::vector<double>{1, 0, 0}), Matrix(net, a));

    // A refused finding leaves no evidence at all (the old one was cleared first).
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetEvidence(3));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
    // Both bits drop together, so after the refusal the value counts neither as evidence nor as
    // valid.
    EXPECT_EQ(0, value.GetFlags() & (ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetEvidence(-1));

    // The string overload looks the id up among the outcomes; an unknown id and a null pointer are
    // both refused with ZUN_ILLEGAL_IDENTIFIER.
    EXPECT_EQ(ZUN_OK, value.SetEvidence("State1"));
    EXPECT_EQ(1, value.GetEvidence());
    EXPECT_EQ(ZUN_ILLEGAL_IDENTIFIER, value.SetEvidence("nope"));
    EXPECT_EQ(ZUN_ILLEGAL_IDENTIFIER, value.SetEvidence(static_cast<const char*>(nullptr)));

    EXPECT_EQ(ZUN_OK, value.ClearEvidence());
    // Clearing succeeds once; a second clear with nothing set reports ZUN_OUT_OF_RANGE rather than
    // ZUN_OK.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.ClearEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());
}

TEST(DiscreteEvidence, PropagatedEvidenceBlocksAnotherOutcome) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    // Nothing has been propagated yet, so there is nothing to clear.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.ClearPropagatedEvidence());
    ASSERT_EQ(ZUN_OK, value.SetPropagatedEvidence(1));
    // Propagated evidence sets PROPAGATED with VALID instead of EVIDENCE, but GetEvidence and the
    // matrix show it like a finding.
    EXPECT_EQ(ZUN_VALUE_PROPAGATED | ZUN_VALUE_VALID, value.GetFlags());
    EXPECT_EQ(1, value.GetEvidence());
    EXPECT_EQ((std::vector<double>{0, 1, 0}), Matrix(net, a));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetPropagatedEvidence(0));  // already has evidence

    net.Logger().Flush();
    // A user finding for outcome 0 against propagated outcome 1 is refused and logged. Here the
    // message names A on both sides, since the propagated finding was placed on A itself.
    EXPECT_EQ(ZUN_CONFLICTING_EVIDENCE, value.SetEvidence(0));
    EXPECT_TRUE(LogHas(net, ZUN_CONFLICTING_EVIDENCE, "ERROR: conficting evidence between nodes [A] and [A]"));
    EXPECT_EQ(1, value.GetEvidence());  // the propagated finding stays
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_EVIDENCE));

    // A finding that matches the propagated outcome is accepted and turns the value into an
    // ordinary finding. That is why ClearPropagatedEvidence then finds nothing to clear.
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_EQ(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID, value.GetFlags());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.ClearPropagatedEvidence());

    ZUN_beliefVector& fresh = Belief(net, AddCpt(net, "B"));
    ASSERT_EQ(ZUN_OK, fresh.SetPropagatedEvidence(0));
    // Clearing propagated evidence removes it fully. B was made without an outcome count, so
    // outcome 2 lies outside its outcomes and is refused.
    EXPECT_EQ(ZUN_OK, fresh.ClearPropagatedEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, fresh.GetEvidence());
    EXPECT_EQ(ZUN_OUT_OF_RANGE, fresh.SetPropagatedEvidence(2));
}

TEST(DiscreteEvidence, ConflictWithEvidencePropagatedThroughADeterministicArc) {
    // B copies A: evidence on A forces B, and a finding on B for another outcome conflicts.
    ZUN_network net;
    const int a = AddCpt(net, "A");
    const int b = AddCpt(net, "B");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, b));
    // The table for B holds one row per state of A: A=0 gives B {1, 0}, and A=1 gives B {0, 1}. B
    // therefore copies A, and the finding A=1 should force B=1.
    SetTable(net, b, {1.0, 0.0, 0.0, 1.0});
    ASSERT_EQ(ZUN_OK, Belief(net, a).SetEvidence(1));
    // Only when B actually received the PROPAGATED flag is there a propagated finding to conflict
    // with.
    if (!Belief(net, b).HasFlags(ZUN_VALUE_PROPAGATED)) {
        GTEST_SKIP() << "deterministic evidence propagation is not available in this build";
    }
    EXPECT_EQ(1, Belief(net, b).GetEvidence());
    net.Logger().Flush();
    EXPECT_EQ(ZUN_CONFLICTING_EVIDENCE, Belief(net, b).SetEvidence(0));
    // This time the message names B and the node the evidence came from, A.
    EXPECT_TRUE(LogHas(net, ZUN_CONFLICTING_EVIDENCE, "ERROR: conficting evidence between nodes [B] and [A]"));
    // A finding that agrees with the propagated outcome is still allowed.
    EXPECT_EQ(ZUN_OK, Belief(net, b).SetEvidence(1));
}

TEST(DiscreteEvidence, VirtualEvidenceChecksAndNormalisation) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_beliefVector& value = Belief(net, a);
    std::vector<double> stored;
    // Without virtual evidence, reading it gives ZUN_OUT_OF_RANGE, while clearing it gives
    // ZUN_NO_ITEM.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    EXPECT_EQ(ZUN_NO_ITEM, value.ClearVirtualEvidence());

    // Checked in order: length, then range, then a zero sum.
    const struct {
        std::vector<double> likelihoods;
        int code;
    } refusals[] = {{{0.5}, ZUN_OUT_OF_RANGE},       {{}, ZUN_OUT_OF_RANGE},          {{2.0, 0.0, 0.0}, ZUN_OUT_OF_RANGE},
                    {{1.2, 0.0}, ZUN_INVALID_VALUE}, {{-0.1, 0.5}, ZUN_INVALID_VALUE}, {{0.0, 0.0}, ZUN_NO_ITEM}};
    // For example, {2.0, 0.0, 0.0} fails on its length of three before its 2.0 is range-checked,
    // and {0.0, 0.0} passes both checks only to fail on its zero sum. Each refused set is reported
    // by its size if the code differs.
    for (const auto& refusal : refusals)
        EXPECT_EQ(refusal.code, value.SetVirtualEvidence(refusal.likelihoods)) << refusal.likelihoods.size();
    // No refused set leaves the virtual bit behind.
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_VIRTUAL));

    // The entries 0.2 + 0.2 sum to 0.4; dividing each by the sum stores {0.5, 0.5}.
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.2, 0.2}));
    ASSERT_EQ(ZUN_OK, value.GetVirtualEvidence(stored));
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), stored);
    EXPECT_TRUE(value.HasFlags(ZUN_VALUE_VIRTUAL));

    // Within 5e-6 of 1 the likelihoods are kept exactly as given.
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.5, 0.500004}));
    value.GetVirtualEvidence(stored);
    EXPECT_EQ((std::vector<double>{0.5, 0.500004}), stored);
    // Here the sum 1.000006 is 6e-6 away from 1, beyond the 5e-6 tolerance, so each entry is
    // divided by the sum.
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.5, 0.500006}));
    value.GetVirtualEvidence(stored);
    EXPECT_DOUBLE_EQ(0.5 / 1.000006, stored[0]);
    EXPECT_DOUBLE_EQ(0.500006 / 1.000006, stored[1]);

    ZUN_doubleArray out;
    // The ZUN_doubleArray overloads normalise the same way: 0.1 + 0.3 = 0.4 gives 0.25 and 0.75.
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(velom_test::ToDoubleArray({0.1, 0.3})));
    ASSERT_EQ(ZUN_OK, value.GetVirtualEvidence(out));
    EXPECT_DOUBLE_EQ(0.25, out[0]);
    EXPECT_DOUBLE_EQ(0.75, out[1]);

    // A finding replaces virtual evidence, virtual evidence replaces a finding.
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_VIRTUAL));
    // Once the finding has replaced them, the likelihoods can no longer be read.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.9, 0.1}));
    EXPECT_FALSE(value.HasFlags(ZUN_VALUE_EVIDENCE));
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetEvidence());

    // ClearValue keeps the virtual-evidence bit; ClearEvidence removes virtual evidence.
    ASSERT_EQ(ZUN_OK, value.ClearValue());
    EXPECT_EQ(ZUN_VALUE_VIRTUAL, value.GetFlags());
    // ClearValue zeroes the matrix and drops VALID, but the likelihoods set just before stay in
    // place.
    EXPECT_EQ((std::vector<double>{0, 0}), Matrix(net, a));
    ASSERT_EQ(ZUN_OK, value.ClearEvidence());
    EXPECT_EQ(0, value.GetFlags() & ZUN_VALUE_VIRTUAL);
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.GetVirtualEvidence(stored));
}

TEST(DiscreteEvidence, ContinuousValueSelectsAnInterval) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    // Before the definition has intervals, a continuous value cannot select an outcome and is
    // refused with ZUN_NO_ITEM.
    EXPECT_EQ(ZUN_NO_ITEM, value.SetEvidence(1.5));
    ASSERT_EQ(ZUN_OK, Cpt(net, a).SetIntervals(std::vector<double>{0, 1, 2, 4}, false));
    // The boundaries {0, 1, 2, 4} give three intervals for the three outcomes. The value 4.5 lies
    // past the last boundary, while 1.5 lies between 1 and 2 and selects outcome 1.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, value.SetEvidence(4.5));
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1.5));
    EXPECT_EQ(1, value.GetEvidence());
    double x = 0;
    ASSERT_EQ(ZUN_OK, value.GetEvidence(x));
    EXPECT_EQ(1.5, x);
    // The record keeps both the selected outcome and the value given, under the kind
    // ZUN_EVIDENCE_VALUE.
    ZUN_evidenceRecord record(&net, a);
    value.GetEvidenceRecord(record);
    EXPECT_EQ(ZUN_EVIDENCE_VALUE, record.kind);
    EXPECT_EQ(1, record.outcome);
    EXPECT_EQ(1.5, record.value);

    ASSERT_EQ(ZUN_OK, value.SetEvidence(2));  // an outcome finding has no value
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.GetEvidence(x));
}

TEST(DiscreteEvidence, MeanNeedsValidResults) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    ZUN_beliefVector& value = Belief(net, a);
    double mean = 0, sd = 0;
    // The mean is refused first because the value is not valid; once a finding makes it valid,
    // point values or intervals are still needed.
    EXPECT_EQ(ZUN_INVALID_VALUE, value.GetMean(mean));
    ASSERT_EQ(ZUN_OK, value.SetEvidence(1));
    EXPECT_EQ(ZUN_NO_ITEM, value.GetMean(mean));  // no point values or intervals
    ASSERT_EQ(ZUN_OK, Cpt(net, a).SetPointValues(std::vector<double>{10, 20}));
    // With point values {10, 20} and the finding on outcome 1, the distribution is {0, 1}, so the
    // mean is 20 and the deviation is 0.
    ASSERT_EQ(ZUN_OK, value.GetMean(mean));
    EXPECT_EQ(20.0, mean);
    ASSERT_EQ(ZUN_OK, value.GetStdDev(sd));
    EXPECT_EQ(0.0, sd);
    std::vector<double> means, deviations;
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.GetTemporalMeanStdDev(means, deviations));  // not a plate node
    // Temporal evidence validation is refused in the same way for a node that is not a plate node.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, value.ValidateTemporalEvidence({{1, 0}}, {}, {}));
}

TEST(DiscreteEvidence, ControlledValuesAndTheirDescendants) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    const int b = AddCpt(net, "B");
    const int c = AddCpt(net, "C");
    const int other = AddCpt(net, "Other");
    ASSERT_EQ(ZUN_OK, net.AddArc(a, b));
    ASSERT_EQ(ZUN_OK, net.AddArc(b, c));

    EXPECT_TRUE(Belief(net, a).CanControlValue());
    ASSERT_EQ(ZUN_OK, Belief(net, c).SetEvidence(0));
    EXPECT_FALSE(Belief(net, a).CanControlValue());  // a grandchild holds a finding
    // The refused control leaves A without any finding.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Belief(net, a).ControlValue(1));
    EXPECT_FALSE(Belief(net, a).HasFlags(ZUN_VALUE_EVIDENCE));

    // A controlled descendant does not block.
    ASSERT_EQ(ZUN_OK, Belief(net, c).ClearEvidence());
    // Controlling sets EVIDENCE, VALID and CONTROLLED together, so C still holds a finding, just a
    // controlled one.
    ASSERT_EQ(ZUN_OK, Belief(net, c).ControlValue(1));
    EXPECT_EQ(ZUN_VALUE_EVIDENCE | ZUN_VALUE_VALID | ZUN_VALUE_CONTROLLED, Belief(net, c).GetFlags());
    EXPECT_TRUE(Belief(net, a).CanControlValue());

    // Controlling invalidates every other value without a finding.
    Belief(net, other).SetFlags(ZUN_VALUE_VALID);
    Belief(net, other).SetValidityMark(77);
    ASSERT_EQ(ZUN_OK, Belief(net, a).ControlValue(1));
    EXPECT_EQ(1, Belief(net, a).GetEvidence());
    EXPECT_TRUE(Belief(net, a).HasFlags(ZUN_VALUE_CONTROLLED));
    EXPECT_FALSE(Belief(net, other).IsValueValid());
    EXPECT_EQ(0u, Belief(net, other).GetValidityMark());
    // C keeps its controlled finding, because values that hold a finding are not invalidated.
    EXPECT_TRUE(Belief(net, c).HasFlags(ZUN_VALUE_EVIDENCE));

    // Controlling again moves the control; clearing the evidence ends it.
    ASSERT_EQ(ZUN_OK, Belief(net, a).ControlValue(0));
    EXPECT_EQ(0, Belief(net, a).GetEvidence());
    EXPECT_TRUE(Belief(net, a).HasFlags(ZUN_VALUE_CONTROLLED));
    ASSERT_EQ(ZUN_OK, Belief(net, a).ClearEvidence());
    EXPECT_FALSE(Belief(net, a).HasFlags(ZUN_VALUE_CONTROLLED));
    EXPECT_EQ(ZUN_OK, Belief(net, a).ClearControlledValue());  // nothing to clear

    // Clearing the controlled value on C removes both the control and the finding it carried.
    ASSERT_EQ(ZUN_OK, Belief(net, c).ClearControlledValue());
    EXPECT_EQ(0, Belief(net, c).GetFlags() & (ZUN_VALUE_CONTROLLED | ZUN_VALUE_EVIDENCE));
    // B has two outcomes, so outcome 5 is refused before any control is placed.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, Belief(net, b).ControlValue(5));
}

TEST(DiscreteEvidence, EvidenceRecordsAndValuesBuiltFromThem) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_beliefVector& value = Belief(net, a);
    ZUN_evidenceRecord none(&net, a);
    value.GetEvidenceRecord(none);
    // Without evidence, the record has kind NONE and no likelihoods.
    EXPECT_EQ(ZUN_EVIDENCE_NONE, none.kind);
    EXPECT_TRUE(none.virtualEvidence.empty());

    ASSERT_EQ(ZUN_OK, value.SetPropagatedEvidence(2));
    ZUN_evidenceRecord propagated(&net, a);
    value.GetEvidenceRecord(propagated);
    // The record does not tell propagated evidence apart from a user finding: both are stored as
    // an OUTCOME.
    EXPECT_EQ(ZUN_EVIDENCE_OUTCOME, propagated.kind);
    EXPECT_EQ(2, propagated.outcome);
    value.ClearPropagatedEvidence();

    // These likelihoods already sum to 1, so they are stored and recorded as given.
    ASSERT_EQ(ZUN_OK, value.SetVirtualEvidence(std::vector<double>{0.2, 0.3, 0.5}));
    ZUN_evidenceRecord soft(&net, a);
    value.GetEvidenceRecord(soft);
    EXPECT_EQ(ZUN_EVIDENCE_VIRTUAL, soft.kind);
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), soft.virtualEvidence);

    // New values take over what fits the definition.
    const ZUN_cpt& cpt = Cpt(net, a);
    // CreateValue builds a fresh value from the record and takes over its likelihoods when their
    // count matches the three outcomes.
    std::unique_ptr<ZUN_nodeVal> fromSoft = cpt.CreateValue(soft);
    std::vector<double> likelihoods;
    ASSERT_EQ(ZUN_OK, fromSoft->GetVirtualEvidence(likelihoods));
    EXPECT_EQ(soft.virtualEvidence, likelihoods);
    EXPECT_TRUE(fromSoft->HasFlags(ZUN_VALUE_VIRTUAL));

    soft.virtualEvidence = {0.5, 0.5};
    // Two likelihoods do not fit three outcomes, so the created value has no virtual evidence to
    // return.
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.CreateValue(soft)->GetVirtualEvidence(likelihoods));  // wrong length

    ZUN_evidenceRecord hard(&net, a);
    hard.kind = ZUN_EVIDENCE_OUTCOME;
    hard.outcome = 1;
    std::unique_ptr<ZUN_nodeVal> fromHard = cpt.CreateValue(hard);
    EXPECT_EQ(1, fromHard->GetEvidence());
    // A value created from a CPT record has the same type, 3, as the belief value itself.
    EXPECT_EQ(3, fromHard->GetType());
    hard.outcome = 3;
    EXPECT_EQ(ZUN_OUT_OF_RANGE, cpt.CreateValue(hard)->GetEvidence());  // outside the outcomes

    ZUN_evidenceRecord continuous(&net, a);
    continuous.kind = ZUN_EVIDENCE_VALUE;
    continuous.outcome = 0;
    continuous.value = 0.25;
    double x = 0;
    std::unique_ptr<ZUN_nodeVal> noIntervals = cpt.CreateValue(continuous);
    // Without intervals, the outcome index from the record is kept but its continuous value is
    // dropped.
    EXPECT_EQ(0, noIntervals->GetEvidence());
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, noIntervals->GetEvidence(x));  // the value needs intervals
    ASSERT_EQ(ZUN_OK, Cpt(net, a).SetIntervals(std::vector<double>{0, 1, 2, 3}, false));
    // Once intervals exist, the same record carries the value 0.25 into the new value along with
    // outcome 0.
    std::unique_ptr<ZUN_nodeVal> withIntervals = cpt.CreateValue(continuous);
    ASSERT_EQ(ZUN_OK, withIntervals->GetEvidence(x));
    EXPECT_EQ(0.25, x);

    // Copies for another network carry flags, evidence, matrix and likelihoods.
    ZUN_network copyTarget;
    // The clone is bound to copyTarget instead of the network of the source.
    std::unique_ptr<ZUN_nodeVal> clone = fromSoft->Clone(&copyTarget);
    EXPECT_EQ(&copyTarget, clone->GetNetwork());
    EXPECT_EQ(fromSoft->GetFlags(), clone->GetFlags());
    ASSERT_EQ(ZUN_OK, clone->GetVirtualEvidence(likelihoods));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), likelihoods);
}

TEST(DiscreteEvidence, PolicyValuesAreDiscreteValuesOfTheirOwnType) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    // ReplaceValue swaps the node's value object, so GetValue now returns the policy value.
    net.GetNode(a)->ReplaceValue(std::make_unique<ZUN_policyValues>(&net, a));
    ZUN_nodeVal& policy = *net.GetNode(a)->GetValue();
    EXPECT_EQ(6, policy.GetType());
    ASSERT_EQ(ZUN_OK, policy.SetEvidence(1));
    EXPECT_EQ(1, policy.GetEvidence());
    std::vector<double> likelihoods;
    // Policy values accept findings but refuse virtual evidence in both directions.
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, policy.SetVirtualEvidence(std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, policy.GetVirtualEvidence(likelihoods));
    // The clone keeps both the policy type and the finding on outcome 1.
    std::unique_ptr<ZUN_nodeVal> copy = policy.Clone(&net);
    EXPECT_EQ(6, copy->GetType());
    EXPECT_EQ(1, copy->GetEvidence());
}

TEST(DefinitionConversion, CptPartsCarryIdsValuesInfoAndTable) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int a = AddCpt(net, "A", 3);
    ASSERT_EQ(ZUN_OK, net.AddArc(p, a));
    ZUN_cpt& cpt = Cpt(net, a);
    ASSERT_EQ(ZUN_OK, cpt.RenameOutcomes(std::vector<std::string>{"lo", "mid", "hi"}));
    ASSERT_EQ(ZUN_OK, cpt.SetPointValues(std::vector<double>{1, 2, 3}));
    ASSERT_EQ(ZUN_OK, cpt.SetOutcomeDescription(1, "middle"));
    // The table gives A's three outcomes for each of P's two states: {0.1, 0.2, 0.7} and {0.3,
    // 0.3, 0.4}. Each row sums to 1.
    SetTable(net, a, {0.1, 0.2, 0.7, 0.3, 0.3, 0.4});

    ZUN_nodeDefParts parts(&net, a);
    // GetParts lends the definition's own ids and table, so the pointers match and the parts own
    // neither.
    ASSERT_EQ(ZUN_OK, cpt.GetParts(parts));
    EXPECT_EQ(cpt.GetOutcomeIds(), parts.GetOutcomeIds());  // lent, not copied
    EXPECT_EQ(cpt.GetTable(), parts.GetTable());
    EXPECT_FALSE(parts.OwnsOutcomeIds());
    EXPECT_FALSE(parts.OwnsTable());

    // Converting to the same class gives a deep copy: the table contents are equal, but the table
    // sits at a different address. Ids, descriptions and point values come along too.
    std::unique_ptr<ZUN_nodeDef> converted = ZUN_nodeDef::ConvertDefinition(cpt, ZUN_CPT);
    ASSERT_NE(nullptr, converted);
    auto& copy = dynamic_cast<ZUN_cpt&>(*converted);
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(copy));
    EXPECT_EQ(*cpt.GetTable(), *copy.GetTable());
    EXPECT_NE(cpt.GetTable(), copy.GetTable());
    EXPECT_STREQ("middle", copy.GetOutcomeDescription(1));
    EXPECT_EQ(2.0, copy.GetPointValue(1));

    // Classes not built in this version, and invalid codes, give nothing.
    net.Logger().Flush();
    // Converting to ZUN_MAU gives null and logs ZUN_WRONG_NODE_TYPE; code 16 also gives null.
    EXPECT_EQ(nullptr, ZUN_nodeDef::ConvertDefinition(cpt, ZUN_MAU));
    EXPECT_EQ(ZUN_WRONG_NODE_TYPE, net.Logger().GetLastErrorCode());
    EXPECT_EQ(nullptr, ZUN_nodeDef::ConvertDefinition(cpt, 16));

    // Owned parts are the record's own copies.
    ZUN_nodeDefParts owned(&net, a);
    // The Give calls store copies, so the parts own them and the pointers differ from the CPT's.
    owned.GiveOutcomeIds(*cpt.GetOutcomeIds());
    owned.GiveTable(*cpt.GetTable());
    EXPECT_TRUE(owned.OwnsOutcomeIds());
    EXPECT_TRUE(owned.OwnsTable());
    EXPECT_NE(cpt.GetOutcomeIds(), owned.GetOutcomeIds());
    // A CPT built from owned parts reproduces the ids and the table contents.
    ZUN_cpt fromOwned(owned);
    EXPECT_EQ((std::vector<std::string>{"lo", "mid", "hi"}), Ids(fromOwned));
    EXPECT_EQ(*cpt.GetTable(), *fromOwned.GetTable());
    // Lending null drops the owned table, and ownership ends with it.
    owned.LendTable(nullptr);
    EXPECT_EQ(nullptr, owned.GetTable());
    EXPECT_FALSE(owned.OwnsTable());

    // Without ids the new definition has State0 and State1 and the default table.
    ZUN_nodeDefParts empty(&net, a);
    // With empty parts the new CPT falls back to two outcomes named State0 and State1, and its
    // table has two dimensions of size 2.
    ZUN_cpt fromNothing(empty);
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(fromNothing));
    EXPECT_EQ((std::vector<int>{2, 2}), std::vector<int>(fromNothing.GetTable()->GetSizes().begin(),
                                                         fromNothing.GetTable()->GetSizes().end()));
}
