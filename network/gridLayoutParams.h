// How LayoutLearnedNodesInGrid places the nodes of a network in a grid.
#pragma once

struct ZUN_gridLayoutParams {
    // 0: layers run left to right; nonzero: layers run top to bottom.
    int swapAxes = 0;
    // Gap between cells, in percent of the cell's box.
    int spacing = 30;
    // 0: boxes keep their size and the cell follows the largest box;
    // nonzero: every box gets width x height.
    int fixedSize = 0;
    int width = 0;
    // Read only with fixedSize set; SetDefaults leaves it alone.
    int height = 0;

    // swapAxes 0, spacing 30, fixedSize 0, width 0.
    void SetDefaults() {
        const int keptHeight = height;
        *this = ZUN_gridLayoutParams();
        height = keptHeight;
    }
};
