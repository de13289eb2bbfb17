// What the tests of the text formats share: nodes' tables and states by id, tables of read cases,
// refused writes, damaged texts, a tokenizer apart from the engine's lexer, one network read from two
// formats compared by names, beliefs against an oracle, and writes that fail.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/doubleMatrix.h"
#include "core/logger.h"
#include "core/status.h"
#include "core/stringArrays.h"
#include "formats/text/network_snapshot.h"
#include "formats/text/temp_file.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "support/random_kinds.h"
#include "support/random_networks.h"
#include "support/shared_data.h"

namespace formats_test {

inline ZUN_idArray Ids(std::initializer_list<const char*> ids) {
    ZUN_idArray array;
    for (const char* id : ids) array.Add(id);
    return array;
}

inline std::vector<double> Items(const ZUN_doubleMatrix& matrix) {
    return std::vector<double>(matrix.GetItems(), matrix.GetItems() + matrix.GetSize());
}

// The definition matrix (a noisy node's full table).
inline std::vector<double> TableOf(ZUN_network& network, const char* id) {
    return Items(*network.GetNode(network.FindNode(id))->GetDefinition()->GetDefinition());
}

// The matrix the definition holds (a noisy node's parameters).
inline std::vector<double> ParametersOf(const ZUN_network& network, const char* id) {
    return Items(*network.GetNode(network.FindNode(id))->GetDefinition()->GetTable());
}

inline Strings StatesOf(const ZUN_network& network, const char* id) {
    Strings states;
    const ZUN_idArray& ids = *network.GetNode(network.FindNode(id))->GetDefinition()->GetOutcomeIds();
    for (int i = 0; i < ids.GetSize(); ++i) states.push_back(ids.GetString(i));
    return states;
}

inline void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                       double tolerance = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

struct ReadCase {
    std::string text;  // between the runner's head and tail
    Strings messages;
    std::function<void(ZUN_network&)> check;
    int status = ZUN_OK;
};

inline void CheckReads(const std::vector<ReadCase>& cases, const std::string& extension,
                       const std::string& head = "", const std::string& tail = "") {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TempFile file(head + c.text + tail, extension);
        ZUN_network network;
        EXPECT_EQ(network.ReadFile(file.Path()), c.status);
        EXPECT_EQ(Messages(network), c.messages);
        if (c.check) c.check(network);
    }
}

// A write the format refuses: its status and log, and the file left as it was.
inline void ExpectWriteRefused(ZUN_network& network, const std::string& extension, const Strings& messages) {
    const TempFile old("old", extension);
    EXPECT_EQ(network.WriteFile(old.Path()), ZUN_OUT_OF_RANGE);
    EXPECT_EQ(Messages(network), messages);
    EXPECT_EQ(old.Content(), "old");
}

// The log of a read of a damaged text (see the top of the file); true when some message of the
// reader's own carries a line number.
inline bool ExpectCleanLog(const ZUN_network& network, int status, const std::string& text,
                           const std::set<int>& statuses) {
    EXPECT_TRUE(statuses.count(status) > 0) << status;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                           std::count(text.begin(), text.end(), '\r'));
    bool numbered = false;
    for (int i = 0; i < network.Logger().GetNumberOfErrors(); ++i) {
        const std::string message = network.Logger().GetErrorMessage(i);
        const int code = network.Logger().GetErrorCode(i);
        int line = 0, end = 0;
        if (std::sscanf(message.c_str(), "ERROR: Line %d : UNKNOWN CHARACTER%n", &line, &end) == 1 && end > 0) {
            EXPECT_EQ(code, ZUN_LEXICAL_ERROR) << message;
            EXPECT_EQ(end, static_cast<int>(message.size())) << message;
            EXPECT_LE(line, lines) << message;
        } else if (message.rfind("ERROR: UNEXPECTED END OF FILE. ", 0) == 0) {
            EXPECT_EQ(code, ZUN_UNEXPECTED_EOF) << message;
        } else if (message.rfind("END OF FILE: the file '", 0) == 0) {
            EXPECT_EQ(code, ZUN_END_OF_FILE) << message;
            EXPECT_EQ(text, "") << message;
        } else if (message.rfind("Nodes of type ", 0) != 0) {
            EXPECT_EQ(std::sscanf(message.c_str(), "(line %d) : %n", &line, &end), 1) << code << " " << message;
            EXPECT_GT(end, 0) << message;
            EXPECT_GE(line, 1) << message;
            EXPECT_LE(line, lines) << message;
            numbered = true;
        }
    }
    return numbered;
}

// One read of a damaged text: its log, and what was read writing and reading back with the same
// nodes (a damaged file may give the network the id of one of its nodes, which reads back too);
// unless strict, an empty network is not written.
inline void ExpectCleanRead(const std::string& text, const std::string& extension, const std::set<int>& statuses,
                            bool writes = true, bool strict = false) {
    const TempFile file(text, extension), written("", extension);
    ZUN_network network;
    ExpectCleanLog(network, network.ReadFile(file.Path()), text, statuses);
    if (!writes || (!strict && network.GetNumberOfNodes() == 0)) return;
    ASSERT_EQ(network.WriteFile(written.Path()), ZUN_OK) << network.Logger().GetLastErrorMessage();
    ZUN_network again;
    EXPECT_EQ(again.ReadFile(written.Path()), ZUN_OK);
    EXPECT_EQ(again.GetNumberOfNodes(), network.GetNumberOfNodes()) << testing::PrintToString(Messages(again));
}

// Every truncation of the text when asked, then `flips` seeded damages of one to three bytes each.
inline void ForEachDamage(const std::string& text, unsigned seed, int flips, bool truncations,
                          const std::function<void(const std::string&)>& read) {
    for (size_t length = 0; truncations && length < text.size(); ++length) {
        SCOPED_TRACE("truncated at " + std::to_string(length));
        read(text.substr(0, length));
    }
    std::mt19937 generator(seed);
    std::uniform_int_distribution<size_t> position(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 3);
    for (int damage = 0; damage < flips; ++damage) {
        std::string damaged = text;
        for (int f = count(generator); f > 0; --f) damaged[position(generator)] = static_cast<char>(byte(generator));
        SCOPED_TRACE(damaged);
        read(damaged);
    }
}

inline void CheckDamagedTexts(const std::string& text, const std::string& extension, const std::set<int>& statuses,
                              bool writes = true, int flips = 400) {
    ForEachDamage(text, 20261206u, flips, true,
                  [&](const std::string& damaged) { ExpectCleanRead(damaged, extension, statuses, writes); });
}

// CheckDamagedTexts on the text of a seeded random network of `nodes` nodes of the given kinds.
inline void CheckDamagedRandomNetwork(const std::string& extension, int nodes, std::uint64_t seed,
                                      const std::vector<int>& kinds, const std::set<int>& statuses,
                                      bool writes = true, const std::function<void(ZUN_network&)>& touch = {}) {
    ZUN_network network;
    velom_test::RandomNetworkOptions options;
    options.nodeCount = nodes;
    velom_test::BuildRandomNetwork(network, options, seed);
    if (!kinds.empty()) velom_test::ApplyRandomKinds(network, kinds, seed);
    if (touch) touch(network);
    const TempFile file("", extension);
    ASSERT_EQ(network.WriteFile(file.Path()), ZUN_OK);
    CheckDamagedTexts(file.Content(), extension, statuses, writes);
}

// The "| FOLDER/NAME | nodes / arcs |" rows of the data README, by file name.
inline std::map<std::string, std::pair<int, int>> ReadmeCounts(const std::string& folder) {
    std::map<std::string, std::pair<int, int>> counts;
    std::istringstream readme(Slurp(velom_test::SharedDataPath("README.md")));
    const std::regex row("^\\| " + folder + "/([\\w.]+) \\| (\\d+) / (\\d+) \\|");
    std::smatch m;
    for (std::string line; std::getline(readme, line);)
        if (std::regex_search(line, m, row)) counts[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
    return counts;
}

inline int ArcCount(const ZUN_network& network) {
    int arcs = 0;
    for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h))
        arcs += network.GetNode(h)->GetParents().GetSize();
    return arcs;
}

// A file with carriage returns reads as its copy with line feeds: same status, log and network.
inline void ExpectReadsAsLineFeedCopy(ZUN_network& read, const std::string& text, const std::string& extension,
                                      int status) {
    const TempFile copy(WithLineFeeds(text), extension);
    ZUN_network lineFeeds;
    EXPECT_EQ(lineFeeds.ReadFile(copy.Path()), status);
    EXPECT_EQ(Messages(lineFeeds), Messages(read));
    ExpectSameNetwork(Snapshot(lineFeeds), Snapshot(read), "line feeds");
}

// The entries of the target's folder named "." and the target's name and more: a write's temporary files.
inline Strings TemporariesOf(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string prefix = "." + path.filename().string();
    Strings found;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
}

// The status and then the messages of a write made in a child process whose files may not grow past
// `limit` bytes (a full disk without mounting one); the write fails with EFBIG, not SIGXFSZ.
inline Strings WriteWithFileSizeLimit(ZUN_network& network, const char* path, rlim_t limit) {
    int channel[2];
    if (pipe(channel) != 0) return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        std::string said = setrlimit(RLIMIT_FSIZE, &small) == 0 ? std::to_string(network.WriteFile(path)) : "no limit";
        for (const std::string& message : Messages(network)) said += "\n" + message;
        const ssize_t written = write(channel[1], said.data(), said.size());
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    Strings lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A tokenizer apart from the engine's lexer: words and numbers, quoted strings
// (escapes kept out), single punctuation characters, "//" comments skipped, line numbers counted.
struct ScanToken {
    std::string text;
    int line;
    bool isString = false;
};

inline std::vector<ScanToken> ScanTokens(const std::string& text) {
    std::vector<ScanToken> tokens;
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) i = text.size();
        } else if (c == '"') {
            ScanToken token{"", line, true};
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\n') ++line;
                if (text[i] == '\\' && i + 1 < text.size()) {
                    if (text[i + 1] == '\n') ++line;
                    ++i;
                }
                token.text += text[i];
            }
            ++i;
            tokens.push_back(token);
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
                   ((c == '-' || c == '+') && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            size_t end = i + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                         text[end] == '.' ||
                                         ((text[end] == '-' || text[end] == '+') && (text[end - 1] == 'e' || text[end - 1] == 'E'))))
                ++end;
            tokens.push_back({text.substr(i, end - i), line});
            i = end;
        } else {
            tokens.push_back({std::string(1, c), line});
            ++i;
        }
    }
    return tokens;
}

// One network read from two files of different formats: tables by node and
// state names (parent order may differ).
using NameMap = std::map<std::string, std::string>;

inline std::string Mapped(const NameMap& names, const std::string& id) {
    const auto found = names.find(id);
    return found == names.end() ? id : found->second;
}

// The entry of node's table for its own state given its parents' states (by parent id).
inline double TableEntry(ZUN_network& network, int node, const std::map<std::string, int>& parentStates, int state,
                         bool normalised) {
    const ZUN_node& n = *network.GetNode(node);
    const ZUN_doubleMatrix& table = *network.GetNode(node)->GetDefinition()->GetDefinition();
    const int states = table.GetSizeOfDimension(table.GetNumberOfDimensions() - 1);
    int row = 0;
    for (int p = 0; p < n.GetParents().GetSize(); ++p) {
        const int parent = n.GetParents()[p];
        row = row * table.GetSizeOfDimension(p) + parentStates.at(network.GetNode(parent)->GetId());
    }
    double sum = 0.0;
    for (int s = 0; s < states; ++s) sum += table[row * states + s];
    return normalised ? table[row * states + state] / sum : table[row * states + state];
}

// The largest difference between a table entry of a and the entry of b for
// the same node, parent states and state under the name map (state i with
// state i), b's rows normalised when asked. Structure that differs fails the test.
inline double MaxTableDifference(ZUN_network& a, ZUN_network& b, const NameMap& names, bool normaliseB) {
    double largest = 0.0;
    EXPECT_EQ(a.GetNumberOfNodes(), b.GetNumberOfNodes());
    for (int h = a.GetFirstNode(); h >= 0; h = a.GetNextNode(h)) {
        const ZUN_node& node = *a.GetNode(h);
        const int other = b.FindNode(Mapped(names, node.GetId()).c_str());
        if (other < 0 || b.GetNode(other)->GetParents().GetSize() != node.GetParents().GetSize()) {
            ADD_FAILURE() << node.GetId() << " differs in its parents or is missing";
            continue;
        }
        const ZUN_doubleMatrix& table = *a.GetNode(h)->GetDefinition()->GetDefinition();
        const int dimensions = table.GetNumberOfDimensions();
        const int states = table.GetSizeOfDimension(dimensions - 1);
        if (b.GetNode(other)->GetDefinition()->GetNumberOfOutcomes() != states) {
            ADD_FAILURE() << node.GetId() << " differs in its states";
            continue;
        }
        for (int row = 0; row < table.GetSize() / states; ++row) {
            std::map<std::string, int> inB;
            for (int p = dimensions - 2, rest = row; p >= 0; --p) {
                const int size = table.GetSizeOfDimension(p);
                const std::string parent = a.GetNode(node.GetParents()[p])->GetId();
                inB[Mapped(names, parent)] = rest % size;
                rest /= size;
            }
            for (int s = 0; s < states; ++s)
                largest = std::max(largest,
                                   std::fabs(table[row * states + s] - TableEntry(b, other, inB, s, normaliseB)));
        }
    }
    return largest;
}

}  // namespace formats_test
