// An independent model of a network's node slots and its two arc layers, for
// random edit tests. It keeps an adjacency matrix per layer and the ordered
// parent and child lists, answers what each editing operation must return
// from its own rules (identifier rule, arc rule, cycle test by transitive
// closure, lowest free handle, generated ids) and compares itself with a real
// network.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

class ZUN_network;

namespace velom_test {

class GraphModel {
public:
    // availableTypes: the definition type codes whose nodes can be created.
    explicit GraphModel(std::set<int> availableTypes);

    // Ids the submodels of the network use (they block node ids).
    void SetSubmodelIds(std::set<std::string> ids) { submodelIds_ = std::move(ids); }

    // Each operation returns the status the network must give and applies
    // the edit to the model when it succeeds. outcomes is the number of
    // outcomes a new node of that type has (for the cost-arc rule).
    int AddNode(int type, const char* id, int outcomes);
    int DeleteNode(int h);
    int CheckArc(int parent, int child) const;
    int AddArc(int parent, int child, int layer);
    int RemoveArc(int parent, int child, int layer);
    int Rename(int h, const char* id);
    // Type change of a node whose definition classes are limited to
    // availableTypes: -51 for invalid or unavailable codes, 0 for its own type.
    int ChangeType(int h, int type);
    // Replaces the recorded type and outcome count of a node (for test
    // definitions of other types).
    void SetType(int h, int type, int outcomes) {
        nodes_[static_cast<size_t>(h)].type = type;
        nodes_[static_cast<size_t>(h)].outcomes = outcomes;
    }

    bool IsUsed(int h) const;
    int SlotCount() const { return static_cast<int>(nodes_.size()); }
    int NodeCount() const;
    const std::string& IdOf(int h) const { return nodes_[static_cast<size_t>(h)].id; }
    // True when a directed path of ordinary arcs leads from a to b (a != b).
    bool Reaches(int a, int b) const;
    std::vector<int> UsedHandles() const;

    // Every used handle, id, ordinary and cost list of the network equals the model's.
    testing::AssertionResult Matches(const ZUN_network& network) const;

    // The model's own rules.
    static bool IsIdentifier(const char* text);
    static bool ArcRuleAllows(int parentType, int childType);

private:
    struct Node {
        bool used = false;
        std::string id;
        int type = 0;
        int outcomes = 0;
        std::vector<int> parents;
        std::vector<int> children;
        std::vector<int> costParents;
        std::vector<int> costChildren;
    };

    bool IdInUse(const std::string& id, int ignore) const;
    bool Valid(int h) const { return IsUsed(h); }
    // Transitive closure of the ordinary layer (Warshall).
    std::vector<std::vector<char>> Closure() const;

    std::set<int> availableTypes_;
    std::set<std::string> submodelIds_;
    std::vector<Node> nodes_;
    std::vector<std::vector<char>> arc_;   // arc_[p][c]: ordinary arc p -> c
    std::vector<std::vector<char>> cost_;  // cost_[p][c]: cost arc p -> c
};

}  // namespace velom_test
