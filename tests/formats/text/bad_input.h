// Damaged files of a format: every truncation of a text and seeded byte
// flips. Each read must end with a status a read can have, every message of
// the reader must carry a line number within the file (the lexer's and the
// network's own messages excepted), and what was read must write and read
// back with the same nodes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "core/logger.h"
#include "core/status.h"
#include "formats/text/temp_file.h"
#include "network/network.h"

namespace formats_test {

inline void ExpectCleanRead(const std::string& text, const std::string& extension, const std::set<int>& statuses,
                            bool writes = true) {
    const TempFile file(text, extension), written("", extension);
    ZUN_network network;
    const int status = network.ReadFile(file.Path());
    EXPECT_TRUE(statuses.count(status) > 0) << status;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                           std::count(text.begin(), text.end(), '\r'));
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i) {
        const std::string message = network.Logger().GetErrorMessage(i);
        int line = 0, end = 0;
        if (std::sscanf(message.c_str(), "ERROR: Line %d : UNKNOWN CHARACTER%n", &line, &end) == 1 ||
            message.rfind("ERROR: UNEXPECTED END OF FILE. ", 0) == 0 || message.rfind("Nodes of type ", 0) == 0) {
            EXPECT_LE(line, lines) << message;
            continue;
        }
        ASSERT_EQ(std::sscanf(message.c_str(), "(line %d) : %n", &line, &end), 1) << message;
        EXPECT_TRUE(end > 0 && line >= 1 && line <= lines) << message;
    }
    if (!writes || network.GetNumberOfNodes() == 0) return;
    ASSERT_EQ(network.WriteFile(written.Path()), ZUN_OK) << network.Logger().GetLastErrorMessage();
    // What was read writes and reads back: all of it, unless a damaged file gave the network an
    // identifier one of its nodes also has, which the read-back reports.
    ZUN_network again;
    EXPECT_EQ(again.ReadFile(written.Path()), ZUN_OK);
    if (again.Logger().GetNumberOfErrors() == 0) {
        EXPECT_EQ(again.GetNumberOfNodes(), network.GetNumberOfNodes());
    } else {
        EXPECT_NE(std::string(again.Logger().GetErrorMessage(0)).find("Couldn't Create Node"), std::string::npos);
    }
}

// Every truncation of the text, then `flips` seeded damages of one to three bytes each.
inline void CheckDamagedTexts(const std::string& text, const std::string& extension, const std::set<int>& statuses,
                              int flips = 400, bool writes = true) {
    for (size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE("truncated at " + std::to_string(length));
        ExpectCleanRead(text.substr(0, length), extension, statuses, writes);
    }
    std::mt19937 generator(20261206u);
    std::uniform_int_distribution<size_t> position(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 3);
    for (int mutant = 0; mutant < flips; ++mutant) {
        std::string damaged = text;
        for (int f = count(generator); f > 0; --f) damaged[position(generator)] = static_cast<char>(byte(generator));
        SCOPED_TRACE(damaged);
        ExpectCleanRead(damaged, extension, statuses, writes);
    }
}

}  // namespace formats_test
