// CPT tables under parent and outcome edits: hand-worked tables, the joint
// oracle for what the edits do to the distribution, and random edit sequences
// checked against a reference model written here from the edit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "core/random.h"
#include "defs/defs_test_util.h"
#include "support/joint_oracle.h"
#include "support/matrix_reference.h"

using namespace defs_test;
using velom_test::JointOracle;
using velom_test::JointOracleFromNetwork;
using velom_test::OracleEvidence;

namespace {

void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, double tolerance = 1e-12) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "entry " << i;
}

}  // namespace

TEST(Cpt, StartsUniformAndCopiesItself) {
    ZUN_network net;
    const int a = AddCpt(net, "A");
    EXPECT_EQ(18, Cpt(net, a).GetType());
    EXPECT_STREQ("CPT", Cpt(net, a).GetTypeName());
    EXPECT_EQ((std::vector<double>{0.5, 0.5}), Table(net, a));
    EXPECT_EQ((std::vector<std::string>{"State0", "State1"}), Ids(Cpt(net, a)));

    SetTable(net, a, {0.3, 0.7});
    ZUN_network other;
    std::unique_ptr<ZUN_nodeDef> copy = Cpt(net, a).Clone(&other);
    EXPECT_EQ(&other, copy->GetNetwork());
    EXPECT_EQ(a, copy->GetHandle());
    EXPECT_EQ(18, copy->GetType());
    SetTable(net, a, {0.9, 0.1});
    EXPECT_EQ(0.3, (*copy->GetTable())[0]);  // a deep copy
}

TEST(Cpt, AddingAndRemovingParents) {
    // A new parent repeats the columns; a column not summing to 1 is scaled,
    // an all-zero one becomes uniform.
    ZUN_network net;
    const int r = AddCpt(net, "R");
    const int s = AddCpt(net, "S", 4);
    ASSERT_EQ(0, net.AddArc(r, s));
    SetTable(net, s, {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 2.0, 0.0});
    const int t = AddCpt(net, "T");
    ASSERT_EQ(0, net.AddArc(t, s));
    EXPECT_EQ((std::vector<int>{2, 2, 4}), Sizes(net, s));
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.5, 0.0, 0.25,
                                   0.25, 0.5, 0.0}),
              Table(net, s));

    // A removed parent leaves the columns of its first state.
    SetTable(net, s, {0.1, 0.2, 0.3, 0.4, 0.4, 0.3, 0.2, 0.1, 0.7, 0.1, 0.1, 0.1, 0.25, 0.25, 0.5, 0.0});
    ASSERT_EQ(0, net.RemoveArc(r, s));
    EXPECT_EQ((std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.4, 0.3, 0.2, 0.1}), Table(net, s));
}

TEST(Cpt, ReorderParentsPermutesDimensionsAndKeepsOwnLast) {
    ZUN_network net;
    const int p = AddCpt(net, "P");
    const int q = AddCpt(net, "Q", 3);
    const int c = AddCpt(net, "C");
    ASSERT_EQ(0, net.AddArc(p, c));
    ASSERT_EQ(0, net.AddArc(q, c));
    // Columns over (P, Q): q = 0.05 * (3 p + q + 1).
    SetTable(net, c, {0.05, 0.95, 0.1, 0.9, 0.15, 0.85, 0.2, 0.8, 0.25, 0.75, 0.3, 0.7});
    ASSERT_EQ(0, Cpt(net, c).ReorderParents(ToIntArray({1, 0})));
    EXPECT_EQ((std::vector<int>{3, 2, 2}), Sizes(net, c));
    EXPECT_EQ((std::vector<double>{0.05, 0.95, 0.2, 0.8, 0.1, 0.9, 0.25, 0.75, 0.15, 0.85, 0.3, 0.7}), Table(net, c));
    // A wrong order is refused and the table stays.
    const std::vector<double> table = Table(net, c);
    EXPECT_NE(0, Cpt(net, c).ReorderParents(ToIntArray({0, 0})));
    EXPECT_EQ(table, Table(net, c));
}

TEST(Cpt, ParentHandlesThatAreNotParentsAreRefused) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3);
    const int c = AddCpt(net, "C");
    const int stranger = AddCpt(net, "S");
    ASSERT_EQ(0, net.AddArc(p, c));
    SetTable(net, c, {0.1, 0.9, 0.2, 0.8, 0.3, 0.7});
    const std::vector<double> before = Table(net, c);
    ZUN_cpt& cpt = Cpt(net, c);
    EXPECT_EQ(-2, cpt.AddParent(stranger));
    EXPECT_EQ(-2, cpt.RemoveParent(stranger));
    EXPECT_EQ(-2, cpt.OnParentOutcomeAdded(stranger, 0));
    EXPECT_EQ(-2, cpt.OnParentOutcomeRemoved(-7, 0));
    const ZUN_intArray order = ToIntArray({1, 0});
    EXPECT_EQ(-2, cpt.OnParentOutcomesReordered(stranger, order));
    // A known parent with a bad position or order.
    EXPECT_EQ(-2, cpt.OnParentOutcomeAdded(p, 4));
    EXPECT_EQ(-2, cpt.OnParentOutcomeRemoved(p, 3));
    EXPECT_EQ(-2, cpt.OnParentOutcomesReordered(p, order));
    EXPECT_EQ(before, Table(net, c));
    EXPECT_EQ((std::vector<int>{3, 2}), Sizes(net, c));
}

TEST(Cpt, MakeUniformAndRandomize) {
    ZUN_network net;
    const int p = AddCpt(net, "P", 3);
    const int c = AddCpt(net, "C", 4);
    ASSERT_EQ(0, net.AddArc(p, c));
    SetTable(net, c, std::vector<double>(12, 0.1));
    ASSERT_EQ(0, Cpt(net, c).MakeUniform());
    for (double v : Table(net, c)) EXPECT_EQ(0.25, v);

    // Each column is its own draw of the generator's NextDistribution.
    ZUN_random generator(7);
    ASSERT_EQ(0, Cpt(net, c).Randomize(generator));
    ZUN_random replay(7);
    std::vector<double> expected(12);
    for (int column = 0; column < 3; ++column) replay.NextDistribution(4, expected.data() + column * 4);
    EXPECT_EQ(expected, Table(net, c));
}

TEST(Cpt, SetDefinitionChecksShape) {
    ZUN_network net;
    const int a = AddCpt(net, "A", 3);
    ZUN_cpt& cpt = Cpt(net, a);
    EXPECT_EQ(-4, cpt.SetDefinition(std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(-4, cpt.SetDefinition(velom_test::ToDoubleArray({1.0})));
    EXPECT_EQ(-4, cpt.SetDefinition(ZUN_doubleMatrix(ToIntArray({2}))));
    const double third = 1.0 / 3.0;
    EXPECT_EQ((std::vector<double>{third, third, third}), Table(net, a));
    EXPECT_EQ(0, cpt.SetDefinition(matrix_reference::MatrixOf({3}, {0.2, 0.3, 0.5})));
    EXPECT_EQ((std::vector<double>{0.2, 0.3, 0.5}), Table(net, a));
}

// ---- Distribution-level checks with the brute-force oracle ----

namespace {

// A: root; B <- A; C <- A, B; D <- C. Tables chosen by hand, none uniform.
struct Diamond {
    ZUN_network net;
    int a, b, c, d;
    Diamond() {
        a = AddCpt(net, "A");
        b = AddCpt(net, "B", 3);
        c = AddCpt(net, "C");
        d = AddCpt(net, "D", 3);
        EXPECT_EQ(0, net.AddArc(a, b));
        EXPECT_EQ(0, net.AddArc(a, c));
        EXPECT_EQ(0, net.AddArc(b, c));
        EXPECT_EQ(0, net.AddArc(c, d));
        SetTable(net, a, {0.3, 0.7});
        SetTable(net, b, {0.2, 0.5, 0.3, 0.6, 0.1, 0.3});
        SetTable(net, c, {0.9, 0.1, 0.4, 0.6, 0.25, 0.75, 0.5, 0.5, 0.05, 0.95, 0.7, 0.3});
        SetTable(net, d, {0.1, 0.3, 0.6, 0.8, 0.15, 0.05});
    }
};

std::map<int, std::vector<double>> AllMarginals(const JointOracle& oracle) {
    std::map<int, std::vector<double>> marginals;
    for (int key : oracle.GetKeys()) marginals[key] = oracle.Marginal(key);
    return marginals;
}

}  // namespace

TEST(CptOracle, AddingAParentKeepsEveryMarginal) {
    Diamond model;
    const int e = AddCpt(model.net, "E", 3);
    SetTable(model.net, e, {0.2, 0.3, 0.5});
    // E becomes a second child of A first, so that the new parent is correlated
    // with the child's other parents.
    ASSERT_EQ(0, model.net.AddArc(model.a, e));
    SetTable(model.net, e, {0.1, 0.1, 0.8, 0.6, 0.3, 0.1});
    const JointOracle oracleBefore = JointOracleFromNetwork(model.net);
    const auto before = AllMarginals(oracleBefore);
    const double evidenceBefore = oracleBefore.ProbabilityOfEvidence(OracleEvidence{{{model.d, 2}}, {}});
    const OracleEvidence onD{{{model.d, 0}}, {}};
    const std::vector<double> aGivenDBefore = oracleBefore.Marginal(model.a, onD);

    ASSERT_EQ(0, model.net.AddArc(e, model.c));
    const JointOracle after = JointOracleFromNetwork(model.net);
    for (const auto& entry : before) ExpectNear(entry.second, after.Marginal(entry.first), 1e-12);
    EXPECT_NEAR(evidenceBefore, after.ProbabilityOfEvidence(OracleEvidence{{{model.d, 2}}, {}}), 1e-12);
    // Posteriors given evidence on the child's descendant are unchanged too.
    ExpectNear(aGivenDBefore, after.Marginal(model.a, onD));
    EXPECT_EQ((std::vector<int>{2, 3, 3, 2}), Sizes(model.net, model.c));
}

TEST(CptOracle, RemovingARootParentLeavesTheChildAtThatParentsFirstState) {
    Diamond model;
    const int r = AddCpt(model.net, "R");
    SetTable(model.net, r, {0.35, 0.65});
    ASSERT_EQ(0, model.net.AddArc(r, model.d));
    // D's table over (C, R, D): make R matter.
    SetTable(model.net, model.d, {0.1, 0.3, 0.6, 0.5, 0.4, 0.1, 0.8, 0.15, 0.05, 0.2, 0.2, 0.6});
    const JointOracle before = JointOracleFromNetwork(model.net);
    const std::vector<double> dGivenR0 = before.Marginal(model.d, OracleEvidence{{{r, 0}}, {}});
    const std::vector<double> cBefore = before.Marginal(model.c);

    ASSERT_EQ(0, model.net.RemoveArc(r, model.d));
    const JointOracle after = JointOracleFromNetwork(model.net);
    ExpectNear(dGivenR0, after.Marginal(model.d));
    ExpectNear(cBefore, after.Marginal(model.c));
}

TEST(CptOracle, NewOwnOutcomeHasProbabilityZeroAndChangesNothingElse) {
    Diamond model;
    const auto before = AllMarginals(JointOracleFromNetwork(model.net));
    ASSERT_EQ(0, Cpt(model.net, model.b).InsertOutcome(1, "extra"));
    const JointOracle after = JointOracleFromNetwork(model.net);
    EXPECT_NEAR(1.0, after.ProbabilityOfEvidence(), 1e-12);
    const std::vector<double> b = after.Marginal(model.b);
    ExpectNear({before.at(model.b)[0], 0.0, before.at(model.b)[1], before.at(model.b)[2]}, b);
    for (int key : {model.a, model.c, model.d}) ExpectNear(before.at(key), after.Marginal(key));
    // The child's columns for the new parent state are uniform.
    const std::vector<double> c = Table(model.net, model.c);
    EXPECT_EQ((std::vector<int>{2, 4, 2}), Sizes(model.net, model.c));
    for (int ia = 0; ia < 2; ++ia) {
        EXPECT_EQ(0.5, c[static_cast<size_t>((ia * 4 + 1) * 2)]);
        EXPECT_EQ(0.5, c[static_cast<size_t>((ia * 4 + 1) * 2 + 1)]);
    }
}

TEST(CptOracle, RemovingAnOwnOutcomeDropsExactlyItsMass) {
    Diamond model;
    const JointOracle before = JointOracleFromNetwork(model.net);
    const std::vector<double> b = before.Marginal(model.b);
    const double cAndB = before.ProbabilityOfEvidence(OracleEvidence{{{model.b, 0}, {model.c, 1}}, {}});
    ASSERT_EQ(0, Cpt(model.net, model.b).RemoveOutcome(1));
    const JointOracle after = JointOracleFromNetwork(model.net);
    EXPECT_NEAR(1.0 - b[1], after.ProbabilityOfEvidence(), 1e-12);
    EXPECT_NEAR(cAndB, after.ProbabilityOfEvidence(OracleEvidence{{{model.b, 0}, {model.c, 1}}, {}}), 1e-12);
}

// ---- Random edit sequences against a reference model ----

namespace {

// The reference keeps every node's table as a map from full coordinates
// (parent states in parent order, own state last) to the value, and applies
// the edit rules entry by entry.
class ReferenceModel {
public:
    struct Node {
        int states = 2;
        std::vector<int> parents;
        std::map<std::vector<int>, double> table;
    };

    void AddNode(int h, int states) {
        Node node;
        node.states = states;
        for (int s = 0; s < states; ++s) node.table[{s}] = 1.0 / states;
        nodes[h] = node;
    }

    std::vector<std::vector<int>> Columns(const Node& node) const {
        std::vector<std::vector<int>> columns{{}};
        for (int parent : node.parents) {
            std::vector<std::vector<int>> next;
            for (const auto& column : columns)
                for (int s = 0; s < nodes.at(parent).states; ++s) {
                    auto extended = column;
                    extended.push_back(s);
                    next.push_back(extended);
                }
            columns = next;
        }
        return columns;
    }

    void Normalize(Node& node) const {
        for (const auto& column : Columns(node)) {
            double sum = 0.0;
            for (int s = 0; s < node.states; ++s) sum += node.table.at(Key(column, s));
            if (sum == 1.0) continue;
            for (int s = 0; s < node.states; ++s) {
                double& v = node.table[Key(column, s)];
                v = sum == 0.0 ? 1.0 / node.states : v * (1.0 / sum);
            }
        }
    }

    static std::vector<int> Key(std::vector<int> column, int own) {
        column.push_back(own);
        return column;
    }

    bool Reaches(int from, int to) const {
        if (from == to) return true;
        for (const auto& entry : nodes) {
            const auto& parents = entry.second.parents;
            if (std::find(parents.begin(), parents.end(), from) != parents.end() && Reaches(entry.first, to)) return true;
        }
        return false;
    }

    bool CanAddArc(int p, int c) const {
        if (p == c) return false;
        const auto& cp = nodes.at(c).parents;
        const auto& pp = nodes.at(p).parents;
        if (std::find(cp.begin(), cp.end(), p) != cp.end() || std::find(pp.begin(), pp.end(), c) != pp.end()) return false;
        return !Reaches(c, p);
    }

    void AddArc(int p, int c) {
        Node& child = nodes[c];
        std::map<std::vector<int>, double> table;
        for (const auto& entry : child.table)
            for (int s = 0; s < nodes[p].states; ++s) {
                auto key = entry.first;
                key.insert(key.end() - 1, s);
                table[key] = entry.second;
            }
        child.table = table;
        child.parents.push_back(p);
        Normalize(child);
    }

    void RemoveArc(int p, int c) {
        Node& child = nodes[c];
        const size_t pos = static_cast<size_t>(std::find(child.parents.begin(), child.parents.end(), p) - child.parents.begin());
        std::map<std::vector<int>, double> table;
        for (const auto& entry : child.table) {
            if (entry.first[pos] != 0) continue;
            auto key = entry.first;
            key.erase(key.begin() + static_cast<long>(pos));
            table[key] = entry.second;
        }
        child.table = table;
        child.parents.erase(child.parents.begin() + static_cast<long>(pos));
    }

    // Applies new state index = f(old) for dimension `dim` of node `n`'s
    // table; f gives -1 for a dropped state. Entries of the new state `fresh`
    // (when >= 0) get `freshValue`.
    void RemapDimension(Node& node, size_t dim, int newSize, const std::vector<int>& oldToNew, int fresh,
                        double freshValue) {
        std::map<std::vector<int>, double> table;
        for (const auto& entry : node.table) {
            const int mapped = oldToNew[static_cast<size_t>(entry.first[dim])];
            if (mapped < 0) continue;
            auto key = entry.first;
            key[dim] = mapped;
            table[key] = entry.second;
        }
        if (fresh >= 0) {
            for (const auto& entry : node.table) {
                if (entry.first[dim] != 0) continue;
                auto key = entry.first;
                key[dim] = fresh;
                table[key] = freshValue;
            }
        }
        node.table = table;
        (void)newSize;
    }

    void InsertOutcome(int h, int pos) {
        Node& node = nodes[h];
        std::vector<int> oldToNew;
        for (int s = 0; s < node.states; ++s) oldToNew.push_back(s < pos ? s : s + 1);
        RemapDimension(node, node.parents.size(), node.states + 1, oldToNew, pos, 0.0);
        node.states += 1;
        for (auto& entry : nodes) {
            Node& child = entry.second;
            for (size_t d = 0; d < child.parents.size(); ++d) {
                if (child.parents[d] != h) continue;
                RemapDimension(child, d, node.states, oldToNew, pos, 0.0);
                Normalize(child);
            }
        }
    }

    void RemoveOutcome(int h, int pos) {
        Node& node = nodes[h];
        std::vector<int> oldToNew;
        for (int s = 0; s < node.states; ++s) oldToNew.push_back(s < pos ? s : (s == pos ? -1 : s - 1));
        RemapDimension(node, node.parents.size(), node.states - 1, oldToNew, -1, 0.0);
        node.states -= 1;
        for (auto& entry : nodes) {
            Node& child = entry.second;
            for (size_t d = 0; d < child.parents.size(); ++d)
                if (child.parents[d] == h) RemapDimension(child, d, node.states, oldToNew, -1, 0.0);
        }
    }

    // order[k] = old index of the state moving to k.
    void Reorder(int h, const std::vector<int>& order) {
        std::vector<int> oldToNew(order.size());
        for (size_t k = 0; k < order.size(); ++k) oldToNew[static_cast<size_t>(order[k])] = static_cast<int>(k);
        Node& node = nodes[h];
        RemapDimension(node, node.parents.size(), node.states, oldToNew, -1, 0.0);
        for (auto& entry : nodes) {
            Node& child = entry.second;
            for (size_t d = 0; d < child.parents.size(); ++d)
                if (child.parents[d] == h) RemapDimension(child, d, node.states, oldToNew, -1, 0.0);
        }
    }

    // Flat table in the engine's layout, computed from the reference's own coordinates.
    std::vector<double> Flat(int h) const {
        const Node& node = nodes.at(h);
        std::vector<double> flat;
        for (const auto& column : Columns(node))
            for (int s = 0; s < node.states; ++s) flat.push_back(node.table.at(Key(column, s)));
        return flat;
    }

    std::map<int, Node> nodes;
};

}  // namespace

TEST(CptReference, RandomEditSequencesFollowTheRules) {
    std::mt19937 rng(20240613);
    for (int round = 0; round < 25; ++round) {
        ZUN_network net;
        ReferenceModel reference;
        std::vector<int> handles;
        for (int i = 0; i < 5; ++i) {
            const std::string id = "N" + std::to_string(i);
            const int states = 2 + static_cast<int>(rng() % 2);
            const int h = AddCpt(net, id.c_str(), states);
            handles.push_back(h);
            reference.AddNode(h, states);
        }
        auto pick = [&](size_t n) { return static_cast<int>(rng() % n); };
        for (int step = 0; step < 30; ++step) {
            const int h = handles[static_cast<size_t>(pick(handles.size()))];
            const int op = pick(6);
            if (op == 0) {
                const int p = handles[static_cast<size_t>(pick(handles.size()))];
                const bool legal = reference.CanAddArc(p, h);
                const int status = net.AddArc(p, h);
                EXPECT_EQ(legal, status == 0) << "AddArc " << p << " -> " << h;
                if (legal) reference.AddArc(p, h);
            } else if (op == 1) {
                const auto& parents = reference.nodes[h].parents;
                if (parents.empty()) continue;
                const int p = parents[static_cast<size_t>(pick(parents.size()))];
                ASSERT_EQ(0, net.RemoveArc(p, h));
                reference.RemoveArc(p, h);
            } else if (op == 2) {
                if (reference.nodes[h].states >= 5) continue;
                const int pos = pick(static_cast<size_t>(reference.nodes[h].states + 1));
                ASSERT_EQ(0, Cpt(net, h).InsertOutcome(pos, nullptr));
                reference.InsertOutcome(h, pos);
            } else if (op == 3) {
                if (reference.nodes[h].states <= 2) {
                    EXPECT_EQ(-2, Cpt(net, h).RemoveOutcome(0));
                    continue;
                }
                const int pos = pick(static_cast<size_t>(reference.nodes[h].states));
                ASSERT_EQ(0, Cpt(net, h).RemoveOutcome(pos));
                reference.RemoveOutcome(h, pos);
            } else if (op == 4) {
                std::vector<int> order(static_cast<size_t>(reference.nodes[h].states));
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), rng);
                ASSERT_EQ(0, Cpt(net, h).ChangeOrderOfOutcomes(ToIntArray(order)));
                reference.Reorder(h, order);
            } else {
                // Fresh random (unnormalised on purpose) values in both.
                std::vector<double> values(reference.Flat(h).size());
                for (double& v : values) v = static_cast<double>(rng() % 1000) / 997.0;
                SetTable(net, h, values);
                ReferenceModel::Node& node = reference.nodes[h];
                size_t i = 0;
                for (const auto& column : reference.Columns(node))
                    for (int s = 0; s < node.states; ++s) node.table[ReferenceModel::Key(column, s)] = values[i++];
            }
            for (int n : handles) {
                const auto expected = reference.Flat(n);
                const auto actual = Table(net, n);
                ASSERT_EQ(expected.size(), actual.size()) << "round " << round << " step " << step << " node " << n;
                for (size_t k = 0; k < expected.size(); ++k)
                    ASSERT_DOUBLE_EQ(expected[k], actual[k]) << "round " << round << " step " << step << " node " << n;
                std::vector<int> parents(net.GetNode(n)->GetParents().begin(), net.GetNode(n)->GetParents().end());
                ASSERT_EQ(reference.nodes[n].parents, parents);
            }
        }
    }
}
