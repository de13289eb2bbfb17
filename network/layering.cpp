#include "network/layering.h"

#include <cstddef>
#include <utility>

ZUN_layering::ZUN_layering(int nodeCount)
    : nodeCount_(nodeCount < 0 ? 0 : nodeCount),
      pairFlags_(static_cast<std::size_t>(nodeCount_) * static_cast<std::size_t>(nodeCount_ > 0 ? nodeCount_ - 1 : 0) / 2, 0),
      incoming_(static_cast<std::size_t>(nodeCount_), 0),
      placement_(static_cast<std::size_t>(nodeCount_), std::make_pair(-1, -1)),
      placed_(static_cast<std::size_t>(nodeCount_), 0) {}

std::size_t ZUN_layering::PairIndex(int a, int b) const {
    if (a < b) std::swap(a, b);
    // Row a (> b) of the strictly lower triangle starts after a (a - 1) / 2 flags.
    return static_cast<std::size_t>(a) * static_cast<std::size_t>(a - 1) / 2 + static_cast<std::size_t>(b);
}

bool ZUN_layering::AddArc(int a, int b) {
    if (a < 0 || b < 0 || a >= nodeCount_ || b >= nodeCount_ || a == b) return false;
    unsigned char& flag = pairFlags_[PairIndex(a, b)];
    if (flag != 0) return false;
    flag = 1;
    ++incoming_[static_cast<std::size_t>(b)];
    return true;
}

void ZUN_layering::ReleaseArcsOf(int node) {
    for (int other = 0; other < nodeCount_; ++other) {
        if (other == node) continue;
        unsigned char& flag = pairFlags_[PairIndex(node, other)];
        if (flag == 0) continue;
        flag = 0;
        --incoming_[static_cast<std::size_t>(other)];
    }
}

bool ZUN_layering::Place() {
    int remaining = nodeCount_;
    std::vector<int> layerNodes;
    layerNodes.reserve(static_cast<std::size_t>(nodeCount_));
    for (int layer = 0; remaining > 0; ++layer) {
        // The whole layer is chosen before any of its arcs is released, so
        // that a child never joins its parent's layer.
        layerNodes.clear();
        for (int node = 0; node < nodeCount_; ++node)
            if (placed_[static_cast<std::size_t>(node)] == 0 && incoming_[static_cast<std::size_t>(node)] == 0)
                layerNodes.push_back(node);
        if (layerNodes.empty()) return false;
        for (std::size_t rank = 0; rank < layerNodes.size(); ++rank) {
            const int node = layerNodes[rank];
            placed_[static_cast<std::size_t>(node)] = 1;
            placement_[static_cast<std::size_t>(node)] = std::make_pair(layer, static_cast<int>(rank));
            ReleaseArcsOf(node);
        }
        remaining -= static_cast<int>(layerNodes.size());
    }
    return true;
}
