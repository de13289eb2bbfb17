// Data sets for the structure-learning suites: discrete columns "V0", "V1",
// ... filled from records of state indices, with state names "s0", "s1", ...
// so that the learners see every variable's state count.
#pragma once

#include <string>
#include <vector>

#include "learning/data/dataset.h"

namespace velom_test {

// records[r][v] is the state of variable v in record r; states[v] its state count.
inline ZUN_dataset DiscreteDataset(const std::vector<std::vector<int>>& records, const std::vector<int>& states) {
    ZUN_dataset data;
    for (size_t v = 0; v < states.size(); ++v) {
        data.AddIntVariable("V" + std::to_string(v), -1);
        std::vector<std::string> names;
        for (int s = 0; s < states[v]; ++s) names.push_back("s" + std::to_string(s));
        data.SetStateNames(static_cast<int>(v), names);
    }
    data.SetNumberOfRecords(static_cast<int>(records.size()));
    for (size_t r = 0; r < records.size(); ++r)
        for (size_t v = 0; v < states.size(); ++v)
            data.SetIntValue(static_cast<int>(v), static_cast<int>(r), records[r][v]);
    return data;
}

}  // namespace velom_test
