// The two automatic layouts given to learned networks: rings around the class
// node of a classifier, and a grid of the topological layers of the arcs.
// Positions are the centres of the node boxes, in whole screen units.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/status.h"
#include "network/layering.h"
#include "network/network.h"
#include "network/node.h"

namespace {

constexpr int kBoxWidth = 72;
constexpr int kBoxHeight = 48;
constexpr int kClassColor = 0x80ffff;
constexpr int kLooseColor = 0xffffff;
// Below this many connected nodes a single ring holds them all.
constexpr int kSingleRingLimit = 26;
// Each ring outside the first holds this many places more than the one inside.
constexpr int kRingGrowth = 6;
constexpr int kRingSpacing = 84;
constexpr int kGridColumnWidth = 84;
constexpr int kGridMargin = 10;
const double kPi = std::acos(-1.0);

// Places per ring, innermost first, for n connected nodes: one ring of n, or
// rings of k, k + 6, ... for the first capacity k in 8 .. 16 that wastes the
// fewest places.
std::vector<int> RingCapacities(int n) {
    if (n < kSingleRingLimit) return {n};
    int bestFirst = 0;
    int bestRings = 0;
    int bestWaste = std::numeric_limits<int>::max();
    for (int first = 8; first <= 16; ++first) {
        const int b = 2 * first - 6;
        const int rings = static_cast<int>(std::ceil((std::sqrt(static_cast<double>(b) * b + 48.0 * n) - b) / 12.0));
        const int waste = rings * (b + kRingGrowth * rings) / 2 - n;
        if (waste < bestWaste) {
            bestWaste = waste;
            bestFirst = first;
            bestRings = rings;
        }
    }
    std::vector<int> capacities;
    for (int ring = 0; ring < bestRings; ++ring) capacities.push_back(bestFirst + kRingGrowth * ring);
    return capacities;
}

void PlaceBox(ZUN_node& node, int x, int y) {
    ZUN_visualAttributes& screen = node.Header().ScreenAttributes();
    screen.centerX = x;
    screen.centerY = y;
    screen.width = kBoxWidth;
    screen.height = kBoxHeight;
}

}  // namespace

int ZUN_network::LayoutLearnedNodes(int classNode) {
    if (!IsValidNodeHandle(classNode)) return ZUN_OUT_OF_RANGE;
    std::vector<int> ringNodes;
    std::vector<int> looseNodes;
    for (size_t h = 0; h < nodes_.size(); ++h) {
        const ZUN_node* node = nodes_[h].get();
        if (node == nullptr || static_cast<int>(h) == classNode) continue;
        const bool connected = node->GetParents().GetSize() > 0 || node->GetChildren().GetSize() > 0;
        (connected ? ringNodes : looseNodes).push_back(static_cast<int>(h));
    }

    // The class node's centre (0, 0) starts the extent of the drawing.
    int smallestX = 0;
    int smallestY = 0;
    const std::vector<int> capacities = RingCapacities(static_cast<int>(ringNodes.size()));
    const int firstRadius = static_cast<int>(42.0 / std::sin(kPi / std::max(capacities.front(), 8)));
    size_t next = 0;
    for (size_t ring = 0; ring < capacities.size() && next < ringNodes.size(); ++ring) {
        const int radius = firstRadius + kRingSpacing * static_cast<int>(ring);
        const size_t onRing = std::min(static_cast<size_t>(capacities[ring]), ringNodes.size() - next);
        for (size_t j = 0; j < onRing; ++j) {
            const double angle = 2.0 * kPi * static_cast<double>(j) / static_cast<double>(onRing);
            // The ring is flattened to the proportions of a box.
            const int x = static_cast<int>(std::cos(angle) * radius);
            const int y = static_cast<int>(std::sin(angle) * radius * kBoxHeight / kBoxWidth);
            PlaceBox(*nodes_[static_cast<size_t>(ringNodes[next + j])], x, y);
            smallestX = std::min(smallestX, x);
            smallestY = std::min(smallestY, y);
        }
        next += onRing;
    }

    ZUN_node& classRecord = *nodes_[static_cast<size_t>(classNode)];
    PlaceBox(classRecord, 0, 0);
    classRecord.Header().ScreenAttributes().color = kClassColor;

    if (!looseNodes.empty()) {
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(looseNodes.size()))));
        for (size_t t = 0; t < looseNodes.size(); ++t) {
            const int column = static_cast<int>(t) % columns;
            const int row = static_cast<int>(t) / columns;
            ZUN_node& node = *nodes_[static_cast<size_t>(looseNodes[t])];
            PlaceBox(node, kGridColumnWidth * column + smallestX,
                     (4032 * row + 4800) / kBoxWidth + kBoxHeight - smallestY);
            node.Header().ScreenAttributes().color = kLooseColor;
        }
    }

    // Shift so that the leftmost and topmost boxes start near the origin.
    const int dx = kBoxWidth / 2 + kGridMargin - smallestX;
    const int dy = kBoxHeight / 2 + kGridMargin - smallestY;
    for (auto& node : nodes_) {
        if (!node) continue;
        ZUN_visualAttributes& screen = node->Header().ScreenAttributes();
        screen.centerX += dx;
        screen.centerY += dy;
    }
    return 0;
}

void ZUN_network::LayoutLearnedNodesInGrid(const ZUN_gridLayoutParams* params) {
    ZUN_gridLayoutParams settings;
    if (params != nullptr) settings = *params;

    // Dense indexes of the used handles, and the arcs between them.
    std::vector<int> handles;
    std::vector<int> dense(nodes_.size(), -1);
    for (size_t h = 0; h < nodes_.size(); ++h) {
        if (!nodes_[h]) continue;
        dense[h] = static_cast<int>(handles.size());
        handles.push_back(static_cast<int>(h));
    }
    std::vector<std::pair<int, int>> arcs;
    for (const int h : handles)
        for (const int child : nodes_[static_cast<size_t>(h)]->GetChildren())
            arcs.emplace_back(dense[static_cast<size_t>(h)], dense[static_cast<size_t>(child)]);
    std::vector<std::pair<int, int>> placement;
    if (!TopologicalOrderFromArcs(static_cast<int>(handles.size()), arcs, placement)) return;

    int largestWidth = settings.width;
    int largestHeight = settings.height;
    if (settings.fixedSize != 0) {
        for (const int h : handles) {
            ZUN_visualAttributes& screen = nodes_[static_cast<size_t>(h)]->Header().ScreenAttributes();
            screen.width = settings.width;
            screen.height = settings.height;
        }
    } else {
        largestWidth = 0;
        largestHeight = 0;
        for (const int h : handles) {
            const ZUN_visualAttributes& screen = nodes_[static_cast<size_t>(h)]->Header().ScreenAttributes();
            largestWidth = std::max(largestWidth, screen.width);
            largestHeight = std::max(largestHeight, screen.height);
        }
    }
    const int cellWidth = largestWidth * (100 + settings.spacing) / 100;
    const int cellHeight = largestHeight * (100 + settings.spacing) / 100;

    for (size_t i = 0; i < handles.size(); ++i) {
        // Layers run across, ranks down, unless the axes are swapped.
        int across = placement[i].first;
        int down = placement[i].second;
        if (settings.swapAxes != 0) std::swap(across, down);
        ZUN_visualAttributes& screen = nodes_[static_cast<size_t>(handles[i])]->Header().ScreenAttributes();
        screen.centerX = across * cellWidth + screen.width / 2 + kGridMargin;
        screen.centerY = down * cellHeight + screen.height / 2 + kGridMargin;
    }
}

bool ZUN_network::TopologicalOrderFromArcs(int n, const std::vector<std::pair<int, int>>& arcs,
                                           std::vector<std::pair<int, int>>& placement) {
    ZUN_layering layering(n);
    for (const auto& arc : arcs)
        if (!layering.AddArc(arc.first, arc.second)) return false;
    if (!layering.Place()) return false;
    placement.assign(static_cast<size_t>(n < 0 ? 0 : n), std::make_pair(-1, -1));
    for (int node = 0; node < n; ++node) placement[static_cast<size_t>(node)] = layering.GetPlacement(node);
    return true;
}
