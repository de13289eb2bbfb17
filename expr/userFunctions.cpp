// The container of user-defined functions: parsing and checking definitions,
// replacing the set with roll-back, and the checks that keep formulas valid.
#include "expr/userFunctions.h"

#include <strings.h>

#include <algorithm>

#include "core/numbers.h"
#include "expr/evalContext.h"
#include "expr/visitors.h"

namespace {

// Parses name(p1, ...) = body: the first call met that is neither a library
// nor an already defined function becomes the prototype; a library or defined
// function met before it would be redefined.
class ExtFunctionParser : public ZUN_expressionParser {
protected:
    // The base parser's lookup, which also covers the functions already defined in this container,
    // is tried first. The first other name becomes a placeholder call node that accepts any number
    // of arguments (at least zero), so the prototype's parameter list always parses. After that,
    // unknown names return false here. In f(x)=g(x) with g undefined, f becomes the prototype and
    // g is not resolved.
    bool FindFunction(const std::string& name, std::unique_ptr<ZUN_function>& node, int& parameterCount,
                      bool& atLeast) override {
        if (ZUN_expressionParser::FindFunction(name, node, parameterCount, atLeast)) return true;
        if (prototype_ != nullptr) return false;
        auto prototype = std::make_unique<ZUN_unknownFunction>(name);
        prototype_ = prototype.get();
        node = std::move(prototype);
        parameterCount = 0;
        atLeast = true;
        return true;
    }

    // Runs once a call node is complete. A node finished before any prototype exists is a library
    // or defined function standing where the prototype belongs, as in sin(x)=x, so it is refused.
    // Once a prototype is set, every call passes through unchanged, the prototype included.
    std::unique_ptr<ZUN_expression> FinishFunction(std::unique_ptr<ZUN_function> node,
                                                   std::string& message) override {
        if (prototype_ == nullptr) {
            message = std::string("Cannot redefine function ") + node->GetName();
            return nullptr;
        }
        return node;
    }

private:
    // Non-owning pointer to the node handed to the parser in FindFunction. It is null until the
    // first unknown name, and once it is set no other unknown name is accepted.
    const ZUN_function* prototype_ = nullptr;  // owned by the tree being parsed
};

// Parser position of a node, or 0 when the map did not record it.
int PositionOf(const ZUN_positionMap& positions, const ZUN_expression* node) {
    const auto found = positions.find(node);
    return found == positions.end() ? 0 : found->second;
}

// Relies on the left side being a function node, which AddDefinition checks before it stores a
// definition.
const ZUN_function& PrototypeOf(const ZUN_operatorEQ& definition) {
    return static_cast<const ZUN_function&>(*definition.GetLeft());
}

// "Function f is already defined ..." when the target's function of the same
// name disagrees with the source's; the functions the source function calls
// are checked the same way. `failed` receives the source index of the
// function whose test failed.
bool CheckOneRedefinition(const ZUN_extFunctionContainer& target, const ZUN_extFunctionContainer& source,
                          int index, std::vector<bool>& checked, int& failed, std::string& message) {
    // Each source index is visited once. A function reached through several callers, or through a
    // cycle of calls, is therefore tested once, and the recursion ends.
    if (checked[static_cast<std::size_t>(index)]) return true;
    checked[static_cast<std::size_t>(index)] = true;
    const std::string name = source.GetName(index);
    // A name the target lacks needs no agreement; only the functions it calls are still checked.
    const int existing = target.IndexOf(name);
    if (existing >= 0) {
        const int targetCount = target.GetParameterCount(existing);
        const int sourceCount = source.GetParameterCount(index);
        // Example: the target's g takes 2 parameters and the source's g takes 1, giving "Function
        // g is already defined and has 2 parameter(s) - expected 1." with failed set to g's source
        // index.
        if (targetCount != sourceCount) {
            message = "Function " + name + " is already defined and has ";
            AppendInt(message, targetCount);
            message += " parameter(s) - expected ";
            AppendInt(message, sourceCount);
            message += ".";
            failed = index;
            return false;
        }
        const bool targetDeterministic = target.GetBody(existing).IsDeterministic();
        const bool sourceDeterministic = source.GetBody(index).IsDeterministic();
        // Example: a deterministic target body against a random source body gives "... already
        // defined as deterministic - expected nondeterministic function."
        if (targetDeterministic != sourceDeterministic) {
            message = "Function " + name + " is already defined as " + (targetDeterministic ? "" : "non") +
                      "deterministic - expected " + (targetDeterministic ? "non" : "") + "deterministic function.";
            failed = index;
            return false;
        }
    }
    // Only direct calls are collected here (recurse false). The recursive calls below reach deeper
    // callees, so `failed` names the callee itself, not its caller, when a callee disagrees.
    std::vector<bool> called(static_cast<std::size_t>(source.GetCount()), false);
    CollectFunctionDependencies(source, source.GetBody(index), called, false);
    for (int i = 0; i < source.GetCount(); ++i)
        if (called[static_cast<std::size_t>(i)] && !CheckOneRedefinition(target, source, i, checked, failed, message))
            return false;
    return true;
}

}  // namespace

ZUN_extFunctionContainer::ZUN_extFunctionContainer(const ZUN_extFunctionContainer& other)
    : ZUN_extFunctionFactory(other) {
    // Each definition is cloned, so the copy owns its own trees.
    definitions_.reserve(other.definitions_.size());
    for (const auto& definition : other.definitions_)
        definitions_.emplace_back(static_cast<ZUN_operatorEQ*>(definition->Clone()));
}

// Clones the given trees; the caller keeps its originals.
ZUN_extFunctionContainer::ZUN_extFunctionContainer(const std::vector<const ZUN_operatorEQ*>& definitions) {
    definitions_.reserve(definitions.size());
    for (const ZUN_operatorEQ* definition : definitions)
        definitions_.emplace_back(static_cast<ZUN_operatorEQ*>(definition->Clone()));
}

// Copy-and-swap: the clones are built before anything changes, so if cloning throws, this
// container keeps its old definitions. The old trees are freed when `copy` leaves scope.
ZUN_extFunctionContainer& ZUN_extFunctionContainer::operator=(const ZUN_extFunctionContainer& other) {
    if (this != &other) {
        ZUN_extFunctionContainer copy(other);
        definitions_.swap(copy.definitions_);
    }
    return *this;
}

ZUN_extFunctionContainer::~ZUN_extFunctionContainer() = default;

bool ZUN_extFunctionContainer::Find(const std::string& name, std::unique_ptr<ZUN_function>& node,
                                    int& parameterCount, bool& atLeast) const {
    const int index = IndexOf(name);
    if (index < 0) return false;
    // Each lookup builds a new call node from the current definition. atLeast false means a call
    // must pass exactly the prototype's parameter count.
    node = std::make_unique<ZUN_extFunction>(GetDefinition(index));
    parameterCount = GetParameterCount(index);
    atLeast = false;
    return true;
}

// Linear scan comparing names with strcasecmp, where the first match wins; with Foo and foo both
// stored, the earlier one is returned.
int ZUN_extFunctionContainer::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < definitions_.size(); ++i)
        if (strcasecmp(PrototypeOf(*definitions_[i]).GetName(), name.c_str()) == 0) return static_cast<int>(i);
    return -1;
}

const char* ZUN_extFunctionContainer::GetName(int index) const { return PrototypeOf(GetDefinition(index)).GetName(); }

int ZUN_extFunctionContainer::GetParameterCount(int index) const {
    return PrototypeOf(GetDefinition(index)).GetArgumentCount();
}

const ZUN_expression& ZUN_extFunctionContainer::GetBody(int index) const { return *GetDefinition(index).GetRight(); }

bool ZUN_extFunctionContainer::AddDefinition(const std::string& text, int& errorPosition, std::string& message) {
    ExtFunctionParser parser;
    ZUN_positionMap positions;
    // Passing `this` as the factory lets the body call functions already defined here and makes
    // redefining one of them a parse error.
    std::unique_ptr<ZUN_expression> tree = parser.Parse(text.c_str(), &message, &errorPosition, &positions, this);
    if (!tree) return false;
    // A text that parses without a top-level "=", such as f(x), is refused at position 0.
    if (tree->GetType() != ZUN_EXPR_EQ) {
        errorPosition = 0;
        message = "Missing toplevel =";
        return false;
    }
    auto& definition = static_cast<ZUN_operatorEQ&>(*tree);
    if (definition.GetLeft()->GetType() != ZUN_EXPR_FUNCTION) {
        errorPosition = 0;
        message = "Function name required on the LHS";
        return false;
    }
    const ZUN_function& prototype = PrototypeOf(definition);
    ZUN_expression& body = *definition.GetRight();

    // bodyNames lists each distinct body variable once. The context acts as the set of parameters
    // declared so far, and later as what the body is bound to.
    std::vector<std::string> bodyNames;
    GetVariableNames(body, bodyNames);
    ZUN_evalContext context(16);
    // Each parameter must be a plain variable, distinct from the others and used in the body. f(x,
    // x) = x fails at the second x as a duplicate, and f(x, y) = x fails on y.
    for (const ZUN_expression* parameter : prototype.GetArguments()) {
        if (parameter->GetType() != ZUN_EXPR_VARIABLE) {
            errorPosition = PositionOf(positions, parameter);
            message = "Parameter name required";
            return false;
        }
        const std::string& name = static_cast<const ZUN_variable*>(parameter)->GetName();
        if (context.FindVariable(name) >= 0) {
            errorPosition = PositionOf(positions, parameter);
            message = name + ": duplicate parameter name";
            return false;
        }
        if (std::find(bodyNames.begin(), bodyNames.end(), name) == bodyNames.end()) {
            errorPosition = PositionOf(positions, parameter);
            message = name + ": parameter not found in function body";
            return false;
        }
        context.AddVariable(name);
    }
    // The reverse check: every body variable must be a parameter. For f(x) = x + z, the error
    // points at the first z node.
    for (const std::string& name : bodyNames) {
        if (context.FindVariable(name) >= 0) continue;
        errorPosition = PositionOf(positions, FindVariableNode(body, name));
        message = name + ": not a function parameter";
        return false;
    }
    // Binding happens only after every check passes. A refused text leaves its tree unbound, and
    // the tree is freed with `tree` on return.
    BindExpression(body, context);
    // Ownership moves into definitions_ only here, so every earlier return leaves the container
    // unchanged.
    definitions_.emplace_back(static_cast<ZUN_operatorEQ*>(tree.release()));
    return true;
}

bool ZUN_extFunctionContainer::SetDefinitions(const std::vector<std::string>& texts, int& errorIndex,
                                              int& errorPosition, std::string& message) {
    std::vector<std::unique_ptr<ZUN_operatorEQ>> previous;
    // The current set is moved aside, so each text is parsed against the definitions added before
    // it in this call; a text can call names defined earlier in the list, not later ones.
    previous.swap(definitions_);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (AddDefinition(texts[i], errorPosition, message)) continue;
        errorIndex = static_cast<int>(i);
        definitions_.swap(previous);  // the partial set goes away with `previous`
        return false;
    }
    // On success, the old definitions are freed when `previous` leaves scope.
    return true;
}

void ZUN_extFunctionContainer::GetDefinitions(std::vector<std::string>& texts, bool all) const {
    texts.clear();
    for (const auto& definition : definitions_) {
        if (!all && !definition->GetRight()->IsDeterministic()) continue;
        std::string text;
        // The whole "=" tree is written, prototype included.
        WriteExpression(*definition, text);
        texts.push_back(std::move(text));
    }
}

bool ZUN_extFunctionContainer::CheckRedefinitions(const ZUN_extFunctionContainer& target,
                                                  const ZUN_extFunctionContainer& source,
                                                  const std::vector<bool>& bits, int& index, std::string& message) {
    // Shared across all selected functions, so a function reached from several set bits is tested
    // only once.
    std::vector<bool> checked(static_cast<std::size_t>(source.GetCount()), false);
    for (int i = 0; i < source.GetCount(); ++i) {
        // Positions past the end of `bits` count as clear.
        if (static_cast<std::size_t>(i) >= bits.size() || !bits[static_cast<std::size_t>(i)]) continue;
        if (!CheckOneRedefinition(target, source, i, checked, index, message)) return false;
    }
    // Success is reported as one past the last source index.
    index = source.GetCount();
    return true;
}

void ZUN_extFunctionContainer::MergeFunctions(ZUN_extFunctionContainer& target, const ZUN_extFunctionContainer& source,
                                              const std::vector<bool>& bits) {
    const auto count = static_cast<std::size_t>(source.GetCount());
    std::vector<bool> needed(count, false);
    // needed collects the selected functions and, because recurse is true, everything they call
    // transitively; if f is selected, f calls g and g calls h, then f, g and h are all marked.
    for (std::size_t i = 0; i < count && i < bits.size(); ++i) {
        if (!bits[i]) continue;
        needed[i] = true;
        CollectFunctionDependencies(source, source.GetBody(static_cast<int>(i)), needed, true);
    }
    for (std::size_t i = 0; i < count; ++i) {
        // When the target already holds the name, its own definition is kept and the two are not
        // compared here.
        if (!needed[i] || target.IndexOf(source.GetName(static_cast<int>(i))) >= 0) continue;
        // Appended in source order, so a dependency may land before or after its caller.
        target.definitions_.emplace_back(static_cast<ZUN_operatorEQ*>(source.definitions_[i]->Clone()));
    }
}
