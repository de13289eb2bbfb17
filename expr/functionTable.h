// The table of library functions that equations call by name.
#pragma once

#include <cstdint>
#include <string>

struct ZUN_functionCall;
class ZUN_stdFunction;

// One row of the function table: how a call node evaluates and checks itself.
struct ZUN_functionRow {
    const char* name;
    // Exact argument count, or -n for "at least n".
    std::int32_t parameterCount;
    double (*evaluator)(const ZUN_functionCall& call);
    // Null when every argument list is valid; otherwise false with a message.
    bool (*validator)(const ZUN_stdFunction& node, std::string& message);
    // The function draws random numbers.
    bool random;
};

// The rows, sorted by name in strcasecmp order.
const ZUN_functionRow* GetFunctionTable();
int GetFunctionTableSize();

// Case-insensitive binary search of the table; null when the name is absent.
const ZUN_functionRow* FindFunctionRow(const char* name);
