#include "network/layering.h"

#include <algorithm>
#include <cstddef>
#include <utility>

ZUN_layering::ZUN_layering(int nodeCount)
    : nodeCount_(nodeCount < 0 ? 0 : nodeCount),
      outgoing_(static_cast<std::size_t>(nodeCount_)),
      incoming_(static_cast<std::size_t>(nodeCount_), 0),
      placement_(static_cast<std::size_t>(nodeCount_), std::make_pair(-1, -1)) {}

bool ZUN_layering::AddArc(int a, int b) {
    if (a < 0 || b < 0 || a >= nodeCount_ || b >= nodeCount_ || a == b) return false;
    const auto low = static_cast<std::uint64_t>(std::min(a, b)), high = static_cast<std::uint64_t>(std::max(a, b));
    if (!pairs_.insert(low << 32 | high).second) return false;
    outgoing_[static_cast<std::size_t>(a)].push_back(b);
    ++incoming_[static_cast<std::size_t>(b)];
    return true;
}

bool ZUN_layering::Place() {
    // A layer is whole before its arcs are released, so a child never joins
    // its parent's layer: the next layer is exactly the nodes whose last
    // incoming arc this layer releases, ranked in node order.
    std::vector<int> layerNodes, nextNodes;
    for (int node = 0; node < nodeCount_; ++node)
        if (incoming_[static_cast<std::size_t>(node)] == 0) layerNodes.push_back(node);
    int remaining = nodeCount_;
    for (int layer = 0; remaining > 0; ++layer) {
        if (layerNodes.empty()) return false;
        nextNodes.clear();
        for (std::size_t rank = 0; rank < layerNodes.size(); ++rank) {
            const int node = layerNodes[rank];
            placement_[static_cast<std::size_t>(node)] = std::make_pair(layer, static_cast<int>(rank));
            for (const int child : outgoing_[static_cast<std::size_t>(node)])
                if (--incoming_[static_cast<std::size_t>(child)] == 0) nextNodes.push_back(child);
        }
        remaining -= static_cast<int>(layerNodes.size());
        std::sort(nextNodes.begin(), nextNodes.end());
        std::swap(layerNodes, nextNodes);
    }
    return true;
}
