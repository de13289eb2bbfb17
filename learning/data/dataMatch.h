// One pairing of a data set column with a network node: the node's handle,
// the time slice (0 for an ordinary node and for the plain id of a plate
// node, t >= 1 for a column named for slice t), and the column's index.
// Matchings travel as ordered vectors; each column occurs at most once.
#pragma once

#include <string>

struct ZUN_dataMatch {
    int node = -1;
    int slice = 0;
    int column = -1;
};

// The slice t that a column id "<plate id>_<t>" names for a plate node: the
// rest after the '_' read wholly as a decimal number by strtol, with
// 0 < t < slice count; 0 when the id names no slice of that node.
int SliceOfColumn(const std::string& column, const char* plate, int sliceCount);
