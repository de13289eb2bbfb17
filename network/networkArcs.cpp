// Checking, adding and removing arcs of the two arc layers, and the
// acyclicity test.
#include <exception>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/temporalStructure.h"

namespace {

const char* const kTestGroupCostProperty = "DIAG_TESTGROUPCOST";

// Removes only the last occurrence of value, scanning from the end, and does nothing when value is
// absent. WithdrawArcEntries uses it to undo an Add, whose entry sits at the end of the list.
void RemoveLast(ZUN_intArray& list, int value) {
    for (int i = list.GetSize() - 1; i >= 0; --i)
        if (list[i] == value) {
            list.RemoveAt(i);
            return;
        }
}

}  // namespace

// ---- Acyclicity ----

bool ZUN_network::FindNoCycle() {
    // Clears all three marks on every node first, because marks left by an earlier walk would be
    // read here as finished or on-path nodes.
    for (auto& node : nodes_)
        if (node) node->RemoveMarks(MARK_DONE | MARK_ON_PATH | MARK_LEAF_OR_ROOT);
    for (auto& node : nodes_) {
        if (!node || node->HasMarks(MARK_DONE)) continue;
        // A node with no parents cannot lie on a cycle, since every node on a cycle has a parent
        // in it. It is marked and skipped, and its descendants are reached from nodes that do have
        // parents.
        if (node->GetParents().GetSize() == 0) {
            node->AddMarks(MARK_LEAF_OR_ROOT);
            continue;
        }
        // The start node is marked on-path before the walk. WalkForCycle never finishes the start
        // itself, so these lines do it once the walk succeeds.
        node->AddMarks(MARK_ON_PATH);
        // On a false return the marks are left as they are. The next call clears them at its
        // start.
        if (!WalkForCycle(*node)) return false;
        node->RemoveMarks(MARK_ON_PATH | MARK_LEAF_OR_ROOT);
        node->AddMarks(MARK_DONE);
    }
    return true;
}

// Depth-first walk along child lists from a node marked on-path; false as
// soon as a child on the current path closes a cycle. The walk keeps its own
// stack so that long chains do not exhaust the call stack.
bool ZUN_network::WalkForCycle(ZUN_node& start) {
    std::vector<std::pair<ZUN_node*, int>> stack;
    stack.emplace_back(&start, 0);
    while (!stack.empty()) {
        ZUN_node* node = stack.back().first;
        const int next = stack.back().second;
        // Every child of this frame has been seen, so the frame is popped. Only nodes other than
        // the start are finished here.
        if (next >= node->GetChildren().GetSize()) {
            stack.pop_back();
            if (node != &start) {
                node->RemoveMarks(MARK_ON_PATH | MARK_LEAF_OR_ROOT);
                node->AddMarks(MARK_DONE);
            }
            continue;
        }
        // The index advances before the child is taken, so the frame resumes at the following
        // child when it is on top again.
        ++stack.back().second;
        ZUN_node& child = *nodes_[static_cast<size_t>(node->GetChildren()[next])];
        // A child still on the current path is an ancestor of this node, so the arc to it closes a
        // cycle.
        if (child.HasMarks(MARK_ON_PATH)) return false;
        if (child.HasMarks(MARK_DONE)) continue;
        // A child without children cannot close a cycle. It is only marked as a leaf, not pushed
        // and not marked done, so it may be looked at again from another parent.
        if (child.GetChildren().GetSize() > 0) {
            child.AddMarks(MARK_ON_PATH);
            stack.emplace_back(&child, 0);
        } else {
            child.AddMarks(MARK_LEAF_OR_ROOT);
        }
    }
    return true;
}

bool ZUN_network::IsAcyclic() { return FindNoCycle(); }

// ---- Arc check ----

namespace {

std::string ArcText(const ZUN_node& parent, const ZUN_node& child, bool cost) {
    return std::string(cost ? "cost arc" : "arc") + " from " + QuotedId(parent) + " to " + QuotedId(child);
}

std::string OwnParentText(const ZUN_node& node) { return "A node cannot be its own parent: " + QuotedId(node); }

}  // namespace

// Returns 0 when the arc may be added, otherwise a status, with why filled through
// RefuseWithReason. Invalid handles return without a reason. The checks run in this order:
// self-arc, duplicate, reverse arc, order-based cycle test, node types, temporal types.
int ZUN_network::CheckArc(int parent, int child, std::string* why) {
    if (!IsValidNodeHandle(parent) || !IsValidNodeHandle(child)) return ZUN_OUT_OF_RANGE;
    ZUN_node& parentNode = *nodes_[static_cast<size_t>(parent)];
    ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
    if (parent == child) return RefuseWithReason(why, ZUN_OUT_OF_RANGE, OwnParentText(parentNode));
    const auto arc = [&] { return ArcText(parentNode, childNode, false); };
    if (parentNode.GetChildren().IndexOf(child) >= 0)
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE, "The " + arc() + " is there already");
    // A direct reverse arc is found cheaply in the parent's own parent list before the general
    // cycle test runs.
    if (parentNode.GetParents().IndexOf(child) >= 0)
        return RefuseWithReason(why, ZUN_OUT_OF_RANGE,
                                "The " + arc() + " would close a cycle: there is an arc from " +
                                    QuotedId(childNode) + " to " + QuotedId(parentNode));

    // The general cycle test is skipped while loading with LOADING_SKIP_CYCLE_TEST. AddNormalArc
    // then reports the arc to arcOrder_ through OnUncheckedArc instead.
    if ((loadingFlags_ & LOADING_SKIP_CYCLE_TEST) == 0 && !arcOrder_.Admits(nodes_, parent, child))
        return RefuseWithReason(why, ZUN_CYCLE, "The " + arc() + " would close a cycle");

    const int parentType = parentNode.GetDefinition()->GetType();
    const int childType = childNode.GetDefinition()->GetType();
    if (!IsArcAllowed(parentType, childType))
        return RefuseWithReason(why, ZUN_WRONG_NODE_TYPE,
                                std::string("A node of type ") + NodeTypeName(parentType) +
                                    " cannot be a parent of a node of type " + NodeTypeName(childType) + ": the " +
                                    arc() + " is not allowed");

    const int parentTemporal = parentNode.GetTemporalType();
    const int childTemporal = childNode.GetTemporalType();
    // A plate parent needs a plate or terminal child, and a terminal parent needs a terminal
    // child. For example, a plate parent with a child of any other temporal type is refused with
    // ZUN_WRONG_NODE_TYPE.
    if (parentTemporal == ZUN_TEMPORAL_PLATE && childTemporal != ZUN_TEMPORAL_TERMINAL &&
        childTemporal != ZUN_TEMPORAL_PLATE)
        return RefuseWithReason(why, ZUN_WRONG_NODE_TYPE,
                                "The " + arc() +
                                    " is not allowed: the child of a plate node must be in the plate or terminal");
    if (parentTemporal == ZUN_TEMPORAL_TERMINAL && childTemporal != ZUN_TEMPORAL_TERMINAL)
        return RefuseWithReason(why, ZUN_WRONG_NODE_TYPE,
                                "The " + arc() + " is not allowed: the child of a terminal node must be terminal");
    return 0;
}

// Cost arcs get no cycle, type or temporal test. Both ends need two outcomes or more, and a
// duplicate is looked for only in the child's cost-parent list.
int ZUN_network::CheckCostArc(int parent, int child, std::string* why) const {
    if (!IsValidNodeHandle(parent) || !IsValidNodeHandle(child)) return ZUN_OUT_OF_RANGE;
    const ZUN_node& parentNode = *nodes_[static_cast<size_t>(parent)];
    const ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
    if (parent == child) return RefuseWithReason(why, ZUN_OUT_OF_RANGE, OwnParentText(parentNode));
    const auto arc = [&] { return ArcText(parentNode, childNode, true); };
    if (parentNode.GetDefinition()->GetNumberOfOutcomes() < 2 || childNode.GetDefinition()->GetNumberOfOutcomes() < 2) {
        // When both ends have fewer than two outcomes, the message names the parent.
        const ZUN_node& few = parentNode.GetDefinition()->GetNumberOfOutcomes() < 2 ? parentNode : childNode;
        return RefuseWithReason(why, ZUN_WRONG_NUM_STATES,
                                "The " + arc() + " needs two outcomes or more at both ends, and node " + QuotedId(few) +
                                    " has fewer");
    }
    if (childNode.GetCostParents().IndexOf(parent) >= 0)
        return RefuseWithReason(why, ZUN_DUPLICATED_IDENTIFIER, "The " + arc() + " is there already");
    return 0;
}

// ---- Adding arcs ----

int ZUN_network::AddArc(int parent, int child, int layer) {
    // Any layer value other than ARC_LAYER_COST goes to the normal layer.
    if (layer == ARC_LAYER_COST) return AddCostArc(parent, child);
    return AddNormalArc(parent, child);
}

int ZUN_network::AddCostArc(int parent, int child) {
    const int check = CheckCostArc(parent, child);
    if (check != 0) return check;
    return nodes_[static_cast<size_t>(child)]->AddCostParent(parent);
}

// Withdraws only the entries that the flags say were added, so a failure between the two Adds
// leaves both lists as they were.
void ZUN_network::WithdrawArcEntries(ZUN_node& parent, ZUN_node& child, bool childAdded, bool parentAdded) {
    if (childAdded) RemoveLast(parent.children_, child.GetHandle());
    if (parentAdded) RemoveLast(child.parents_, parent.GetHandle());
}

int ZUN_network::AddNormalArc(int parent, int child) {
    const int check = CheckArc(parent, child);
    if (check != 0) return check;

    // The cached order and the table buffers are dropped as soon as the check passes. They stay
    // dropped even if the arc is rejected later.
    orderValid_ = 0;
    tableBuffers_.Release();
    ZUN_changeGuard guard(*this, true);
    ZUN_node& parentNode = *nodes_[static_cast<size_t>(parent)];
    ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
    bool childAdded = false;
    bool parentAdded = false;
    try {
        // In skip mode the arc order hears of the arc before it enters the lists.
        if (loadingFlags_ & LOADING_SKIP_CYCLE_TEST) arcOrder_.OnUncheckedArc(parent, child);
        parentNode.children_.Add(child);
        childAdded = true;
        childNode.parents_.Add(parent);
        parentAdded = true;

        // The child's definition may refuse the new parent. In that case both list entries are
        // withdrawn and the logger's status is returned.
        const int accepted = childNode.GetDefinition()->AddParent(parent);
        if (accepted != 0) {
            WithdrawArcEntries(parentNode, childNode, childAdded, parentAdded);
            return log_->LogError(accepted, "Arc rejected by child node", nullptr);
        }
        // Temporal bookkeeping and evidence propagation run only after the definition has accepted
        // the parent.
        if (temporal_) temporal_->OnArcAdded(parent, child);
        if (IsRelevanceEnabled()) PropagateEvidence(child);
    } catch (const std::exception& exception) {
        WithdrawArcEntries(parentNode, childNode, childAdded, parentAdded);
        const std::string message = std::string("Can't add arc, exception: ") + exception.what();
        return log_->LogError(ZUN_OUT_OF_MEMORY, message.c_str(), nullptr);
    } catch (...) {
        // Any other exception passes on, with the lists as they were.
        WithdrawArcEntries(parentNode, childNode, childAdded, parentAdded);
        throw;
    }
    return 0;
}

// ---- Removing arcs ----

int ZUN_network::RemoveArc(int parent, int child, int layer) {
    if (layer == ARC_LAYER_COST) return RemoveCostArc(parent, child);

    // A missing arc, a self-arc or an invalid handle all give ZUN_OUT_OF_RANGE.
    if (!IsValidNodeHandle(parent) || !IsValidNodeHandle(child) || parent == child) return ZUN_OUT_OF_RANGE;
    ZUN_node& parentNode = *nodes_[static_cast<size_t>(parent)];
    ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
    const int childPosition = parentNode.GetChildren().IndexOf(child);
    if (childPosition < 0) return ZUN_OUT_OF_RANGE;

    ZUN_changeGuard guard(*this, true);
    orderValid_ = 0;
    tableBuffers_.Release();
    // The temporal structure is told twice: before the definition changes and again after both
    // lists are updated.
    if (temporal_) temporal_->OnArcRemovedFromDefinitions(parent, child);
    // The definition drops the parent's dimension while the arc is still listed.
    childNode.GetDefinition()->RemoveParent(parent);
    parentNode.children_.RemoveAt(childPosition);
    // The child list decides whether the arc exists. The parent-list entry is removed only if it
    // is present.
    const int parentPosition = childNode.GetParents().IndexOf(parent);
    if (parentPosition >= 0) childNode.parents_.RemoveAt(parentPosition);
    if (temporal_) temporal_->OnArcRemovedFromEquations(parent, child);
    if (IsRelevanceEnabled()) PropagateEvidence(child);
    return 0;
}

int ZUN_network::RemoveCostArc(int parent, int child) {
    if (!IsValidNodeHandle(parent) || !IsValidNodeHandle(child)) return ZUN_OUT_OF_RANGE;
    ZUN_node& parentNode = *nodes_[static_cast<size_t>(parent)];
    ZUN_node& childNode = *nodes_[static_cast<size_t>(child)];
    // Both cost lists must hold the arc, otherwise ZUN_OUT_OF_RANGE is returned and nothing
    // changes.
    if (childNode.GetCostParents().IndexOf(parent) < 0 || parentNode.GetCostChildren().IndexOf(child) < 0)
        return ZUN_OUT_OF_RANGE;
    childNode.RemoveCostParent(parent);

    // Once the parent has no cost children left, a DIAG_TESTGROUPCOST value of "True" (any case)
    // is deleted. Any other value is kept.
    if (parentNode.GetCostChildren().GetSize() == 0) {
        ZUN_propertyList& properties = parentNode.Header().Properties();
        const int index = properties.FindProperty(kTestGroupCostProperty);
        if (index >= 0) {
            const char* value = properties.GetPropertyValue(index);
            if (value != nullptr && strcasecmp(value, "True") == 0) properties.DeleteProperty(index);
        }
    }
    return 0;
}
