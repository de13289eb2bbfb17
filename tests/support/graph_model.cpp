/*
 * Mirrors a network's editing rules in plain containers, so random edit sequences can be checked
 * against the real network. Each edit validates its arguments in a fixed order, returns the status
 * the network must give, and only on success updates both the layer's adjacency matrix and the
 * ordered parent and child lists of the two nodes. nodes_, arc_ and cost_ grow together, so both
 * matrices stay SlotCount by SlotCount. Deleted slots stay in place as unused and are reused
 * lowest first. Matches then compares every slot, id and list with the network.
 */
#include "support/graph_model.h"

#include <algorithm>
#include <sstream>

#include "network/network.h"
#include "network/node.h"
#include "support/array_conversions.h"

namespace velom_test {

namespace {

// Codes accepted at all by AddNode and ChangeType; AddNode also requires the code to be in
// availableTypes_.
const std::set<int> kValidTypes = {4, 8, 17, 18, 20, 50, 82, 146, 274, 520};

// ASCII only; IsIdentifier separately admits every byte of 0x80 or above, so multibyte UTF-8
// letters pass.
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Removes only the first occurrence and keeps the order of the rest, so lists keep the insertion
// order the network is compared against.
void EraseFirst(std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

// Formats a list as "{3, 1}" for failure messages; an empty list gives "{}".
std::string Join(const std::vector<int>& list) {
    std::ostringstream text;
    text << "{";
    for (size_t i = 0; i < list.size(); ++i) text << (i ? ", " : "") << list[i];
    text << "}";
    return text.str();
}

}  // namespace

GraphModel::GraphModel(std::set<int> availableTypes) : availableTypes_(std::move(availableTypes)) {}

// A null or empty text is rejected. The first byte must be a letter or 0x80 or above; later bytes
// may also be digits or '_'. For example, "x_1" passes, while "1x" and "_a" fail.
bool GraphModel::IsIdentifier(const char* text) {
    if (text == nullptr || text[0] == '\0') return false;
    const auto first = static_cast<unsigned char>(text[0]);
    if (!(first >= 0x80 || IsAsciiLetter(first))) return false;
    for (const char* p = text + 1; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!(c >= 0x80 || IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// Children of type 50 or 82 accept only a parent of their own type, and type 520 accepts only 8,
// 17 or 520. Otherwise the parent's type decides. For example, (50, 50) is allowed, but both (4,
// 17) and (17, 4) are refused.
bool GraphModel::ArcRuleAllows(int parentType, int childType) {
    if (childType == 50 || childType == 82) return parentType == childType;
    if (childType == 520) return parentType == 8 || parentType == 17 || parentType == 520;
    switch (parentType) {
        case 4:
            return childType != 8 && childType != 17;
        case 8:
        case 50:
        case 82:
        case 520:
            return false;
        case 17:
            return childType != 4;
        default:
            return true;
    }
}

// The range test makes negative or past-the-end handles count as unused instead of indexing out of
// bounds.
bool GraphModel::IsUsed(int h) const { return h >= 0 && h < SlotCount() && nodes_[static_cast<size_t>(h)].used; }

// Counts used slots only, because deleted slots remain in nodes_.
int GraphModel::NodeCount() const {
    return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(), [](const Node& n) { return n.used; }));
}

std::vector<int> GraphModel::UsedHandles() const {
    std::vector<int> handles;
    for (int h = 0; h < SlotCount(); ++h)
        if (IsUsed(h)) handles.push_back(h);
    return handles;
}

// ignore lets Rename skip the node's own slot. Submodel ids block a name even when no node uses
// it.
bool GraphModel::IdInUse(const std::string& id, int ignore) const {
    for (int h = 0; h < SlotCount(); ++h)
        if (h != ignore && IsUsed(h) && nodes_[static_cast<size_t>(h)].id == id) return true;
    return submodelIds_.count(id) > 0;
}

// Warshall's algorithm: after pass k, reach[i][j] is set when some path from i to j uses only
// intermediates up to k. It is cubic in the slot count and is recomputed on every call.
std::vector<std::vector<char>> GraphModel::Closure() const {
    std::vector<std::vector<char>> reach = arc_;
    const size_t n = reach.size();
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            if (reach[i][k])
                for (size_t j = 0; j < n; ++j)
                    if (reach[k][j]) reach[i][j] = 1;
    return reach;
}

// Both handles must be in range, since the closure is indexed directly.
bool GraphModel::Reaches(int a, int b) const { return Closure()[static_cast<size_t>(a)][static_cast<size_t>(b)] != 0; }

int GraphModel::AddNode(int type, const char* id, int outcomes) {
    // The type is checked before the id, so an unknown type gives -51 even when the id is also
    // bad.
    if (kValidTypes.count(type) == 0 || availableTypes_.count(type) == 0) return -51;
    std::string settled;
    // A null id, or an invalid one not starting with '@', gets a generated "Node<k>". k starts at
    // the current node count and rises until the name is free. For example, with two nodes and
    // "Node2" taken, the result is "Node3".
    if (id == nullptr || (id[0] != '@' && !IsIdentifier(id))) {
        for (int k = NodeCount();; ++k) {
            settled = "Node" + std::to_string(k);
            if (!IdInUse(settled, -1)) break;
        }
    } else {
        settled = id;
        // Ids starting with '@' are taken as given, with no identifier or uniqueness check.
        if (id[0] != '@' && IdInUse(settled, -1)) return -2;
    }
    int handle = 0;
    while (handle < SlotCount() && nodes_[static_cast<size_t>(handle)].used) ++handle;
    if (handle == SlotCount()) {
        // A new column is appended to every existing row first, then a new row of the new size, so
        // both matrices stay square.
        nodes_.emplace_back();
        for (auto& row : arc_) row.push_back(0);
        for (auto& row : cost_) row.push_back(0);
        arc_.emplace_back(nodes_.size(), 0);
        cost_.emplace_back(nodes_.size(), 0);
    }
    Node& node = nodes_[static_cast<size_t>(handle)];
    // Resetting clears any id, type or lists left by the slot's earlier occupant.
    node = Node();
    node.used = true;
    node.id = settled;
    node.type = type;
    node.outcomes = outcomes;
    return handle;
}

// Every arc goes through RemoveArc, so the other endpoint's lists and both matrices are updated
// too. The while loops re-read the front because RemoveArc erases from those very lists. The cost
// lists are copied before the loop for the same reason.
int GraphModel::DeleteNode(int h) {
    if (!Valid(h)) return -2;
    Node& node = nodes_[static_cast<size_t>(h)];
    while (!node.children.empty()) RemoveArc(h, node.children.front(), 0);
    while (!node.parents.empty()) RemoveArc(node.parents.front(), h, 0);
    const std::vector<int> costChildren = node.costChildren;
    for (int c : costChildren) RemoveArc(h, c, 1);
    const std::vector<int> costParents = node.costParents;
    for (int p : costParents) RemoveArc(p, h, 1);
    node = Node();
    return 0;
}

int GraphModel::CheckArc(int parent, int child) const {
    // Statuses follow this order: -2 for an invalid or equal handle, or an arc in either
    // direction; -11 when the new arc closes a cycle; -51 when the type rule refuses it.
    if (!Valid(parent) || !Valid(child) || parent == child) return -2;
    if (arc_[static_cast<size_t>(parent)][static_cast<size_t>(child)] ||
        arc_[static_cast<size_t>(child)][static_cast<size_t>(parent)])
        return -2;
    // A path from child to parent already exists, so adding parent -> child would close a cycle.
    if (Reaches(child, parent)) return -11;
    if (!ArcRuleAllows(nodes_[static_cast<size_t>(parent)].type, nodes_[static_cast<size_t>(child)].type)) return -51;
    return 0;
}

int GraphModel::AddArc(int parent, int child, int layer) {
    // Cost arcs skip the cycle and type rules. They need two outcomes at both ends and give -32
    // for a duplicate. Any layer other than 1 is treated as the ordinary layer.
    if (layer == 1) {
        if (!Valid(parent) || !Valid(child) || parent == child) return -2;
        if (nodes_[static_cast<size_t>(parent)].outcomes < 2 || nodes_[static_cast<size_t>(child)].outcomes < 2)
            return -19;
        if (cost_[static_cast<size_t>(parent)][static_cast<size_t>(child)]) return -32;
        cost_[static_cast<size_t>(parent)][static_cast<size_t>(child)] = 1;
        nodes_[static_cast<size_t>(parent)].costChildren.push_back(child);
        nodes_[static_cast<size_t>(child)].costParents.push_back(parent);
        return 0;
    }
    const int check = CheckArc(parent, child);
    if (check != 0) return check;
    arc_[static_cast<size_t>(parent)][static_cast<size_t>(child)] = 1;
    nodes_[static_cast<size_t>(parent)].children.push_back(child);
    nodes_[static_cast<size_t>(child)].parents.push_back(parent);
    return 0;
}

int GraphModel::RemoveArc(int parent, int child, int layer) {
    if (!Valid(parent) || !Valid(child)) return -2;
    // As in AddArc, any layer other than 1 selects the ordinary matrix. A missing arc or a
    // self-loop gives -2.
    auto& matrix = layer == 1 ? cost_ : arc_;
    if (parent == child || !matrix[static_cast<size_t>(parent)][static_cast<size_t>(child)]) return -2;
    matrix[static_cast<size_t>(parent)][static_cast<size_t>(child)] = 0;
    Node& p = nodes_[static_cast<size_t>(parent)];
    Node& c = nodes_[static_cast<size_t>(child)];
    if (layer == 1) {
        EraseFirst(p.costChildren, child);
        EraseFirst(c.costParents, parent);
    } else {
        EraseFirst(p.children, child);
        EraseFirst(c.parents, parent);
    }
    return 0;
}

int GraphModel::Rename(int h, const char* id) {
    if (!IsIdentifier(id)) return -30;
    Node& node = nodes_[static_cast<size_t>(h)];
    // An unchanged id succeeds before the uniqueness check, which would otherwise find no conflict
    // anyway. IsIdentifier refuses a leading '@', so such ids cannot be set here.
    if (node.id == id) return 0;
    if (IdInUse(id, h)) return -32;
    node.id = id;
    return 0;
}

int GraphModel::ChangeType(int h, int type) {
    if (kValidTypes.count(type) == 0) return -51;
    // Only a change to the node's current type succeeds. Any other valid code also gives -51.
    if (nodes_[static_cast<size_t>(h)].type == type) return 0;
    return -51;
}

testing::AssertionResult GraphModel::Matches(const ZUN_network& network) const {
    if (network.GetNumberOfNodes() != NodeCount())
        return testing::AssertionFailure() << "node count " << network.GetNumberOfNodes() << ", model " << NodeCount();
    // Walks up to the larger of the two slot counts, so an extra used slot on either side is
    // reported.
    for (int h = 0; h < std::max(SlotCount(), network.GetNodeSlotCount()); ++h) {
        const ZUN_node* node = network.GetNode(h);
        if ((node != nullptr) != IsUsed(h))
            return testing::AssertionFailure() << "handle " << h << " used in network " << (node != nullptr)
                                               << ", in model " << IsUsed(h);
        if (node == nullptr) continue;
        const Node& model = nodes_[static_cast<size_t>(h)];
        if (node->GetHandle() != h) return testing::AssertionFailure() << "record at " << h << " has another handle";
        if (model.id != node->GetId())
            return testing::AssertionFailure() << "id of " << h << ": " << node->GetId() << ", model " << model.id;
        // The four lists are compared element by element in order. The model's push_back and
        // first-erase order must therefore match the network's.
        const std::pair<const char*, std::pair<std::vector<int>, std::vector<int>>> lists[] = {
            {"parents", {ToVector(node->GetParents()), model.parents}},
            {"children", {ToVector(node->GetChildren()), model.children}},
            {"cost parents", {ToVector(node->GetCostParents()), model.costParents}},
            {"cost children", {ToVector(node->GetCostChildren()), model.costChildren}},
        };
        for (const auto& list : lists)
            if (list.second.first != list.second.second)
                return testing::AssertionFailure() << list.first << " of " << h << ": " << Join(list.second.first)
                                                   << ", model " << Join(list.second.second);
    }
    return testing::AssertionSuccess();
}

}  // namespace velom_test
