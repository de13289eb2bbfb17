/*
 * Replaces a noisy-MAX node with CPT nodes that hold its parameters, and rebuilds it from them
 * afterwards. Decompose reads the node first, then adds one INHIBITOR node per parent carrying
 * that parent's parameter rows, plus a LEAK_PARENT/LEAK_CHILD pair carrying the leak row. It then
 * turns the node into a deterministic CPT taking the minimum of its inputs; in the ladder form,
 * LADDER nodes chain those minimums pairwise. Properties mark the added nodes, and Recompose finds
 * the helpers through them, copies their tables back into noisy-MAX parameters and deletes them.
 */
#include "learning/data/noisyMaxDecomposer.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/stringArrays.h"
#include "defs/noisyMax.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"

namespace {

const char* GetProperty(const ZUN_node& node, const char* name) {
    const ZUN_propertyList& properties = node.Header().Properties();
    const int index = properties.FindProperty(name);
    return index < 0 ? nullptr : properties.GetPropertyValue(index);
}

void SetProperty(ZUN_network& network, int h, const char* name, const std::string& value) {
    network.GetNode(h)->Header().Properties().SetProperty(name, value.c_str());
}

void DeleteProperty(ZUN_network& network, int h, const char* name) {
    ZUN_propertyList& properties = network.GetNode(h)->Header().Properties();
    const int index = properties.FindProperty(name);
    if (index >= 0) properties.DeleteProperty(index);
}

// Used only on nodes that are CPTs when it is called.
ZUN_doubleMatrix& TableOf(ZUN_network& network, int h) {
    ZUN_doubleMatrix* table = nullptr;
    network.GetNode(h)->GetDefinition()->GetDefinitionMatrix(table);
    return *table;
}

// A CPT node with the outcome ids (the default ones when null) and the screen attributes.
int AddCptNode(ZUN_network& network, const std::string& id, const ZUN_idArray* outcomes,
               const ZUN_visualAttributes& attributes) {
    const int h = network.AddNode(ZUN_CPT, id.c_str());
    if (h < 0) return h;
    if (outcomes != nullptr) network.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(*outcomes);
    network.GetNode(h)->Header().ScreenAttributes() = attributes;
    return h;
}

// Every cell 1.0 where the node's outcome is the smallest of its parents'
// outcomes (n without parents), 0.0 elsewhere.
void FillMinimum(ZUN_network& network, int h) {
    ZUN_doubleMatrix& table = TableOf(network, h);
    const int dimensions = table.GetNumberOfDimensions();
    const int n = table.GetSizeOfDimension(dimensions - 1);
    std::vector<int> coordinates(static_cast<size_t>(dimensions), 0);
    // An odometer over coordinates, last dimension fastest, keeps the coordinates in step with the
    // cell index; with 3 outcomes everywhere, at parent states (2, 1) only node outcome 1 gets
    // 1.0.
    for (int cell = 0; cell < table.GetSize(); ++cell) {
        int smallest = n;
        for (int d = 0; d + 1 < dimensions; ++d) smallest = std::min(smallest, coordinates[static_cast<size_t>(d)]);
        table[cell] = coordinates[static_cast<size_t>(dimensions - 1)] == smallest ? 1.0 : 0.0;
        for (int d = dimensions - 1; d >= 0; --d) {
            if (++coordinates[static_cast<size_t>(d)] < table.GetSizeOfDimension(d)) break;
            coordinates[static_cast<size_t>(d)] = 0;
        }
    }
}

void CopyRow(const ZUN_doubleMatrix& from, int fromRow, ZUN_doubleMatrix& to, int toRow, int n) {
    for (int k = 0; k < n; ++k) to[toRow * n + k] = from[fromRow * n + k];
}

// What Decompose reads of the noisy-MAX node before changing it.
struct NoisyMaxNode {
    std::string id;
    ZUN_idArray outcomes;
    std::vector<int> parents;
    ZUN_doubleMatrix parameters;
    // strengths[i][j] is the outcome of parent i whose row is parameter row offsets[i] + j, as
    // AddInhibitor reads it.
    std::vector<ZUN_intArray> strengths;
    // Where parent i's block of rows starts in parameters.
    std::vector<int> offsets;
    ZUN_visualAttributes attributes;
    int n = 0;
};

// Everything is copied out because the node's type and parents are changed afterwards.
NoisyMaxNode ReadNode(ZUN_network& network, int h) {
    ZUN_node& node = *network.GetNode(h);
    const auto& definition = static_cast<const ZUN_noisyMAX&>(*node.GetDefinition());
    NoisyMaxNode read;
    read.id = node.GetId();
    read.outcomes = *definition.GetOutcomeIds();
    for (int i = 0; i < node.GetParents().GetSize(); ++i) {
        read.parents.push_back(node.GetParents()[i]);
        read.strengths.push_back(definition.GetParentOutcomeStrengths(i));
        read.offsets.push_back(definition.GetParentOutcomeOffset(i));
    }
    read.parameters = *definition.GetTable();
    read.attributes = node.Header().ScreenAttributes();
    read.n = definition.GetNumberOfOutcomes();
    return read;
}

// INHIBITOR_<node>_<parent>: row strength[j] holds parameter row offset + j;
// the row of the distinguished outcome is kept.
int AddInhibitor(ZUN_network& network, const NoisyMaxNode& read, size_t i, bool ladder) {
    const int parent = read.parents[i];
    const int h = AddCptNode(network, "INHIBITOR_" + read.id + "_" + network.GetNode(parent)->GetId(), nullptr,
                             read.attributes);
    network.AddArc(parent, h);
    // Outcomes are set after the arc, so the table has one row of n entries per outcome of the
    // parent.
    network.GetNode(h)->GetDefinition()->SetNumberOfOutcomes(read.outcomes);
    ZUN_doubleMatrix& table = TableOf(network, h);
    const ZUN_intArray& order = read.strengths[i];
    // With order {2, 0, 1}, parameter row offset + 0 fills table row 2.
    for (int j = 0; j < order.GetSize(); ++j) CopyRow(read.parameters, read.offsets[i] + j, table, order[j], read.n);
    // The table row of the last strength position, read back as t in RebuildParameters.
    SetProperty(network, h, "ZUN_NOLEARN", std::to_string(order[order.GetSize() - 1]));
    if (ladder) SetProperty(network, h, "ZUN_DECOMPTYPE", "INHIBITOR");
    return h;
}

// LEAK_PARENT_<node> (always its first outcome) and LEAK_CHILD_<node> (row 0
// the leak row, row 1 the last outcome for certain); returns the child.
int AddLeak(ZUN_network& network, const NoisyMaxNode& read, bool ladder) {
    const int parent = AddCptNode(network, "LEAK_PARENT_" + read.id, nullptr, read.attributes);
    ZUN_doubleMatrix& parentTable = TableOf(network, parent);
    // The leak parent is fixed to its first outcome, so the leak child's row 0 is the one in
    // force.
    parentTable[0] = 1.0;
    parentTable[1] = 0.0;
    SetProperty(network, parent, "ZUN_NOLEARN", "ALL");
    SetProperty(network, parent, "ZUN_FAKE_LEAK", "TRUE");
    const int child = AddCptNode(network, "LEAK_CHILD_" + read.id, &read.outcomes, read.attributes);
    SetProperty(network, child, "ZUN_NOLEARN", "1");
    SetProperty(network, child, "ZUN_FAKE_LEAK", "TRUE");
    if (ladder) SetProperty(network, child, "ZUN_DECOMPTYPE", "LEAKCHILD");
    network.AddArc(parent, child);
    ZUN_doubleMatrix& table = TableOf(network, child);
    // The leak row is the last row of the parameters; row 1's certain last outcome, the largest
    // index, never lowers a minimum.
    CopyRow(read.parameters, read.parameters.GetSizeOfDimension(0) - 1, table, 0, read.n);
    for (int k = 0; k < read.n; ++k) table[read.n + k] = k == read.n - 1 ? 1.0 : 0.0;
    return child;
}

void MakeMinimumOf(ZUN_network& network, int h, const NoisyMaxNode& read, const std::vector<int>& inputs) {
    // Old arcs go before the type change and new arcs after it, so the CPT that FillMinimum fills
    // is shaped by the inputs.
    for (const int parent : read.parents) network.RemoveArc(parent, h);
    network.GetNode(h)->ChangeType(ZUN_CPT);
    for (const int input : inputs) network.AddArc(input, h);
    FillMinimum(network, h);
    SetProperty(network, h, "ZUN_NOLEARN", "ALL");
}

bool IsLadder(const ZUN_node& node) {
    // Decompose leaves this property on the node, so Recompose picks the same form.
    const char* form = GetProperty(node, "ZUN_MAXDECOMP");
    return form != nullptr && std::strcmp(form, "LADDER") == 0;
}

bool HasValue(const ZUN_node& node, const char* name, const char* value) {
    const char* text = GetProperty(node, name);
    return text != nullptr && std::strcmp(text, value) == 0;
}

// The node is noisy-MAX again with the inhibitors' former parents as its
// parents; its parameters come from the leak child's row 0 and the inhibitors' tables.
void RebuildParameters(ZUN_network& network, int h, int leakChild, const std::vector<int>& inhibitors) {
    // Arcs are added in inhibitor order, so parent position i of the rebuilt node is the single
    // parent of inhibitors[i], as the loop below assumes.
    for (const int inhibitor : inhibitors) network.AddArc(network.GetNode(inhibitor)->GetParents()[0], h);
    auto& definition = static_cast<ZUN_noisyMAX&>(*network.GetNode(h)->GetDefinition());
    // A working copy shaped for the new parents; rows not written below keep its values.
    ZUN_doubleMatrix parameters = *definition.GetTable();
    const int n = definition.GetNumberOfOutcomes();
    CopyRow(TableOf(network, leakChild), 0, parameters, definition.GetLeakRow(), n);
    for (size_t i = 0; i < inhibitors.size(); ++i) {
        const int position = static_cast<int>(i);
        const int m = definition.GetParentOutcomeCount(position);
        const int offset = definition.GetParentOutcomeOffset(position);
        const int t = std::atoi(GetProperty(*network.GetNode(inhibitors[i]), "ZUN_NOLEARN"));
        const ZUN_doubleMatrix& learned = TableOf(network, inhibitors[i]);
        // Example m = 3, t = 0: strength positions 0 and 2 swap, row offset + 0 takes learned row
        // 2, offset + 1 takes learned row 1, and offset + 2 is not written.
        if (t != m - 1) {
            ZUN_intArray order = definition.GetParentOutcomeStrengths(position);
            std::swap(order[t], order[m - 1]);
            definition.StoreParentOutcomeStrengths(position, order);
            CopyRow(learned, m - 1, parameters, offset + t, n);
        }
        for (int j = 0; j < m - 1; ++j)
            if (j != t) CopyRow(learned, j, parameters, offset + j, n);
    }
    definition.SetParameters(parameters);
}

void DeleteNodes(ZUN_network& network, const std::vector<int>& nodes) {
    for (const int h : nodes) network.DeleteNode(h);
}

int RecomposeInhibitors(ZUN_network& network, int h) {
    const ZUN_intArray& current = network.GetNode(h)->GetParents();
    const std::vector<int> former(current.Items(), current.Items() + current.GetSize());
    for (const int parent : former) network.RemoveArc(parent, h);
    network.GetNode(h)->ChangeType(ZUN_NOISY_MAX);
    int leakChild = -1;
    std::vector<int> inhibitors;
    // The leak child is told apart by ZUN_FAKE_LEAK; every other former parent is taken as an
    // inhibitor.
    for (const int parent : former) {
        if (GetProperty(*network.GetNode(parent), "ZUN_FAKE_LEAK") != nullptr)
            leakChild = parent;
        else
            inhibitors.push_back(parent);
    }
    if (leakChild < 0) return 0;
    RebuildParameters(network, h, leakChild, inhibitors);
    // The leak parent is reached through the leak child, so it is deleted before the leak child
    // goes with the former parents.
    network.DeleteNode(network.GetNode(leakChild)->GetParents()[0]);
    DeleteNodes(network, former);
    DeleteProperty(network, h, "ZUN_NOLEARN");
    DeleteProperty(network, h, "ZUN_ORIGINAL_NOISYMAX");
    return 1;
}

int RecomposeLadder(ZUN_network& network, int h) {
    // A node carrying any other decomposition type is left alone.
    const char* type = GetProperty(*network.GetNode(h), "ZUN_DECOMPTYPE");
    if (type != nullptr && std::strcmp(type, "ORIGMAX") != 0) return 0;
    std::deque<int> inhibitors, ladders;
    int leakChild = -1;
    // Walks up the LADDER chain until a level holds the leak child; push_front reverses the walk,
    // so for parents A, B, C the levels (ladder, C), (ladder, B), (leak child, A) give inhibitors
    // A, B, C.
    for (int current = h; leakChild < 0;) {
        int next = -1;
        const ZUN_intArray& parents = network.GetNode(current)->GetParents();
        for (int k = 0; k < parents.GetSize(); ++k) {
            const ZUN_node& parent = *network.GetNode(parents[k]);
            if (HasValue(parent, "ZUN_DECOMPTYPE", "INHIBITOR")) {
                inhibitors.push_front(parents[k]);
            } else if (HasValue(parent, "ZUN_DECOMPTYPE", "LADDER")) {
                ladders.push_front(parents[k]);
                next = parents[k];
            } else if (HasValue(parent, "ZUN_DECOMPTYPE", "LEAKCHILD")) {
                leakChild = parents[k];
            } else {
                // A parent of another kind is not the shape Decompose builds; nothing has been
                // changed yet.
                return 0;
            }
        }
        if (next < 0 && leakChild < 0) return 0;  // a chain that ends nowhere
        current = next;
    }
    const ZUN_intArray& current = network.GetNode(h)->GetParents();
    const std::vector<int> former(current.Items(), current.Items() + current.GetSize());
    for (const int parent : former) network.RemoveArc(parent, h);
    network.GetNode(h)->ChangeType(ZUN_NOISY_MAX);
    const std::vector<int> inhibitorList(inhibitors.begin(), inhibitors.end());
    RebuildParameters(network, h, leakChild, inhibitorList);
    // Read while the leak child still exists.
    const int leakParent = network.GetNode(leakChild)->GetParents()[0];
    DeleteNodes(network, inhibitorList);
    DeleteNodes(network, std::vector<int>(ladders.begin(), ladders.end()));
    DeleteNodes(network, {leakChild, leakParent});
    DeleteProperty(network, h, "ZUN_NOLEARN");
    DeleteProperty(network, h, "ZUN_DECOMPTYPE");
    return 1;
}

}  // namespace

void ZUN_noisyMaxDecomposer::Decompose(ZUN_network& network, int h) {
    ZUN_node* node = network.GetNode(h);
    // Anything but an existing noisy-MAX node is left unchanged.
    if (node == nullptr || node->GetDefinition()->GetType() != ZUN_NOISY_MAX) return;
    const NoisyMaxNode read = ReadNode(network, h);
    const bool ladder = IsLadder(*node);
    std::vector<int> inputs;
    if (!ladder) {
        // Flat form: the node becomes the minimum of every inhibitor and the leak child.
        for (size_t i = 0; i < read.parents.size(); ++i) inputs.push_back(AddInhibitor(network, read, i, false));
        inputs.push_back(AddLeak(network, read, false));
        MakeMinimumOf(network, h, read, inputs);
        SetProperty(network, h, "ZUN_ORIGINAL_NOISYMAX", "TRUE");
        return;
    }
    // Ladder form: from the leak child, each LADDER step is the minimum of the chain so far and
    // the next inhibitor; the last step and last inhibitor feed the node. One parent gives no
    // steps; no parents leaves the leak child alone.
    int chain = AddLeak(network, read, true);
    int last = -1;
    for (size_t i = 0; i < read.parents.size(); ++i) {
        last = AddInhibitor(network, read, i, true);
        if (i + 1 == read.parents.size()) break;
        const int step = AddCptNode(network, "LADDER_" + read.id + "_" + network.GetNode(read.parents[i])->GetId(),
                                    &read.outcomes, read.attributes);
        network.AddArc(chain, step);
        network.AddArc(last, step);
        FillMinimum(network, step);
        SetProperty(network, step, "ZUN_NOLEARN", "ALL");
        SetProperty(network, step, "ZUN_DECOMPTYPE", "LADDER");
        chain = step;
    }
    inputs.push_back(chain);
    if (last >= 0) inputs.push_back(last);
    MakeMinimumOf(network, h, read, inputs);
    SetProperty(network, h, "ZUN_DECOMPTYPE", "ORIGMAX");
}

int ZUN_noisyMaxDecomposer::Recompose(ZUN_network& network, int h) {
    // A missing node yields 0.
    if (network.GetNode(h) == nullptr) return 0;
    return IsLadder(*network.GetNode(h)) ? RecomposeLadder(network, h) : RecomposeInhibitors(network, h);
}
