// User-defined functions: a network's set of functions written as
// name(p1, p2, ...) = body, which equations call like library functions. The
// container is the function factory handed to the parser, so calls of its
// names become user-defined call nodes holding a copy of the definition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "expr/expression.h"
#include "expr/parser.h"

class ZUN_extFunctionContainer : public ZUN_extFunctionFactory {
public:
    ZUN_extFunctionContainer() = default;
    // Deep copies.
    ZUN_extFunctionContainer(const ZUN_extFunctionContainer& other);
    explicit ZUN_extFunctionContainer(const std::vector<const ZUN_operatorEQ*>& definitions);
    ZUN_extFunctionContainer& operator=(const ZUN_extFunctionContainer& other);
    ~ZUN_extFunctionContainer() override;

    // A new call node holding a copy of the first definition of that name
    // (letter case ignored), with the prototype's parameter count.
    bool Find(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
              bool& atLeast) const override;

    // Index of the definition of that name (letter case ignored), or -1.
    int IndexOf(const std::string& name) const;
    int GetCount() const { return static_cast<int>(definitions_.size()); }
    // The definition tree: an "=" node over the prototype and the body.
    const ZUN_operatorEQ& GetDefinition(int index) const { return *definitions_[static_cast<std::size_t>(index)]; }
    const char* GetName(int index) const;
    int GetParameterCount(int index) const;
    const ZUN_expression& GetBody(int index) const;

    // Parses, checks and appends one definition. False, with the position and
    // message of the error, when it is refused (the container is unchanged).
    bool AddDefinition(const std::string& text, int& errorPosition, std::string& message);

    // Replaces the whole set by the texts, in order. At the first refused text
    // the previous set is restored and false returned with the text's index,
    // position and message.
    bool SetDefinitions(const std::vector<std::string>& texts, int& errorIndex, int& errorPosition,
                        std::string& message);

    // One text per definition, name(a,b)=body; with `all` false only the
    // functions whose body is deterministic.
    void GetDefinitions(std::vector<std::string>& texts, bool all) const;

    // For each source function whose bit is set, and the functions it calls,
    // the target's function of the same name (if any) must agree in parameter
    // count and determinism. False with the source index of the function
    // that failed (a called one, when it is the one) and the message; on
    // success `index` is the source's function count.
    static bool CheckRedefinitions(const ZUN_extFunctionContainer& target, const ZUN_extFunctionContainer& source,
                                   const std::vector<bool>& bits, int& index, std::string& message);

    // Appends to the target a copy of every source function whose bit is set
    // or that those call (transitively), unless the target holds its name.
    static void MergeFunctions(ZUN_extFunctionContainer& target, const ZUN_extFunctionContainer& source,
                               const std::vector<bool>& bits);

private:
    std::vector<std::unique_ptr<ZUN_operatorEQ>> definitions_;
};
