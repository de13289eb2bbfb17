// Indexes a network keeps over its node vector so that adding nodes and arcs
// does not walk the whole network: the ids of the nodes, and an order of the
// nodes in which every parent comes before its children (the cycle check of
// a new arc walks only the nodes between its two ends in that order).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ZUN_node;

using ZUN_nodeSlots = std::vector<std::unique_ptr<ZUN_node>>;

// Node id -> lowest handle with that id; built on the first lookup after it
// was dropped, kept up to date by the network's adds, deletions and renames.
class ZUN_nodeIdIndex {
public:
    void Invalidate();
    // The lowest handle of a node with that id, -1 when there is none.
    int Find(const ZUN_nodeSlots& nodes, const char* id);
    // True when some id was found on more than one node.
    bool HasDuplicates(const ZUN_nodeSlots& nodes);
    void OnNodeAdded(int h, const char* id);
    void OnNodeRemoved(int h, const char* id);

private:
    void Build(const ZUN_nodeSlots& nodes);

    std::unordered_map<std::string, int> handles_;
    bool valid_ = false;
    bool duplicates_ = false;
};

// A rank per node slot, lower for every parent than for its children, kept
// through added arcs by moving only the nodes between the arc's ends
// (the ranks of the nodes reached forward from the child below the parent's
// rank and of those reached backward from the parent above the child's).
class ZUN_arcOrder {
public:
    void Invalidate() { valid_ = false; }
    void OnNodeAdded(int h);
    // False when the arc parent -> child would close a directed cycle (or the
    // arcs have one already); otherwise the ranks are left valid for the
    // arcs with this one added.
    bool Admits(const ZUN_nodeSlots& nodes, int parent, int child);
    // An arc added without the check: the ranks are dropped unless they
    // already agree with it.
    void OnUncheckedArc(int parent, int child);

private:
    bool Rebuild(const ZUN_nodeSlots& nodes);
    void ClearSeen(const std::vector<int>& list);
    void SortByRank(std::vector<int>& list) const;

    std::vector<int> rank_;
    int nextRank_ = 0;
    bool valid_ = false;
    // Scratch of Admits, kept between calls so that a check allocates only
    // when the network grew.
    std::vector<unsigned char> seen_;
    std::vector<int> forward_, backward_, pending_, ranks_;
};
