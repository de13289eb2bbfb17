// The visitors of the expression language and the free operations that run them.
#include "expr/visitors.h"

#include <algorithm>

#include "core/numbers.h"
#include "expr/expression.h"
#include "expr/userFunctions.h"

// Double dispatch: the node calls back the overload for its own call class.
void ZUN_functionVisitor::VisitFunction(ZUN_function& node) { node.AcceptFunction(*this); }

void ZUN_constFunctionVisitor::VisitFunction(const ZUN_function& node) { node.AcceptFunction(*this); }

namespace {

class RenamingVisitor : public ZUN_expressionVisitor {
public:
    RenamingVisitor(const std::string& oldName, const std::string& newName) : oldName_(oldName), newName_(newName) {}
    void VisitVariable(ZUN_variable& variable) override {
        if (variable.GetName() == oldName_) variable.SetName(newName_);
    }

private:
    // References to the caller's strings, valid only while RenameVariable runs.
    const std::string& oldName_;
    const std::string& newName_;
};

class AssigningVisitor : public ZUN_expressionVisitor {
public:
    AssigningVisitor(const std::string& name, double value) : name_(name), value_(value) {}
    void VisitVariable(ZUN_variable& variable) override {
        if (variable.GetName() != name_) return;
        variable.SetValue(value_);
        // Slot -1 unbinds the variable from any context, so its own assigned value is the one
        // used.
        variable.SetSlot(-1);
    }

private:
    const std::string& name_;
    double value_;
};

class CountingVisitor : public ZUN_constExpressionVisitor {
public:
    explicit CountingVisitor(const std::string& name) : name_(name) {}
    void VisitVariable(const ZUN_variable& variable) override {
        if (variable.GetName() == name_) ++count_;
    }
    int GetCount() const { return count_; }

private:
    const std::string& name_;
    int count_ = 0;
};

class GetVarsVisitor : public ZUN_constExpressionVisitor {
public:
    explicit GetVarsVisitor(std::vector<std::string>& names) : names_(names) {}
    void VisitVariable(const ZUN_variable& variable) override {
        // A linear search keeps first-seen order without duplicates, at a cost quadratic in the
        // number of distinct names.
        if (std::find(names_.begin(), names_.end(), variable.GetName()) == names_.end())
            names_.push_back(variable.GetName());
    }

private:
    std::vector<std::string>& names_;
};

class FindVarVisitor : public ZUN_expressionVisitor {
public:
    explicit FindVarVisitor(const std::string& name) : name_(name) {}
    void VisitVariable(ZUN_variable& variable) override {
        // Only the first match in walk order is kept; later matches are ignored.
        if (found_ == nullptr && variable.GetName() == name_) found_ = &variable;
    }
    ZUN_variable* GetFound() const { return found_; }

private:
    const std::string& name_;
    ZUN_variable* found_ = nullptr;
};

class VarToConstVisitor : public ZUN_mutatingExpressionVisitor {
public:
    explicit VarToConstVisitor(const std::vector<std::pair<std::string, double>>& values) : values_(values) {}
    // Follows the replace protocol: the constant is built and stored into *holder while the
    // variable still exists, and only then is the variable deleted. The immediate return keeps the
    // deleted node from being touched again.
    void VisitVariable(ZUN_variable& variable, ZUN_expression** holder) override {
        for (const auto& entry : values_) {
            if (entry.first != variable.GetName()) continue;
            auto* constant = new ZUN_constant(entry.second);
            // The variable's sign carries over, so a negated variable becomes a negated constant.
            constant->SetSign(variable.GetSign());
            *holder = constant;
            delete &variable;
            return;
        }
    }

private:
    const std::vector<std::pair<std::string, double>>& values_;
};

class CompatCheckVisitor : public ZUN_constFunctionVisitor {
public:
    CompatCheckVisitor(const ZUN_extFunctionContainer& container, bool randomAllowed)
        : container_(container), randomAllowed_(randomAllowed) {}

    void VisitExtFunction(const ZUN_extFunction& call) override {
        // A non-empty message marks a failure and skips every later call, so the first failure in
        // walk order is the one reported.
        if (!message_.empty()) return;
        const std::string name = call.GetName();
        const int index = container_.IndexOf(name);
        if (index < 0) {
            // -1 marks a name the container lacks, since there is no definition index to report.
            errorIndex_ = -1;
            message_ = name + ": function not found";
            return;
        }
        const int parameterCount = container_.GetParameterCount(index);
        // Example: with f(a,b) defined, the call f(1) gives "f: expected parameter count is 2".
        if (parameterCount != call.GetArgumentCount()) {
            errorIndex_ = index;
            message_ = name + ": expected parameter count is ";
            AppendInt(message_, parameterCount);
            return;
        }
        if (!randomAllowed_ && !container_.GetBody(index).IsDeterministic()) {
            errorIndex_ = index;
            message_ = name + ": random number generators not allowed";
        }
    }

    int GetErrorIndex() const { return errorIndex_; }
    const std::string& GetMessage() const { return message_; }

private:
    const ZUN_extFunctionContainer& container_;
    bool randomAllowed_;
    // Read only after a failure, and every failure path sets it first.
    int errorIndex_ = 0;
    std::string message_;
};

class PatchingVisitor : public ZUN_functionVisitor {
public:
    explicit PatchingVisitor(const ZUN_extFunctionContainer& container) : container_(container) {}
    void VisitExtFunction(ZUN_extFunction& call) override {
        const int index = container_.IndexOf(call.GetName());
        // A call whose name the container lacks keeps the definition it already holds.
        if (index >= 0) call.SetDefinition(container_.GetDefinition(index));
    }

private:
    const ZUN_extFunctionContainer& container_;
};

class DependencyVisitor : public ZUN_constFunctionVisitor {
public:
    DependencyVisitor(const ZUN_extFunctionContainer& container, std::vector<bool>& bits, bool recurse)
        : container_(container), bits_(bits), recurse_(recurse) {}
    void VisitExtFunction(const ZUN_extFunction& call) override {
        const int index = container_.IndexOf(call.GetName());
        // Indices outside `bits` are ignored, so the vector's size bounds which functions can be
        // recorded.
        if (index < 0 || static_cast<std::size_t>(index) >= bits_.size()) return;
        // A body is walked only when its bit goes from clear to set. Recursive and mutually
        // recursive functions therefore terminate, and a function whose bit the caller had already
        // set is not walked.
        const bool isNew = !bits_[static_cast<std::size_t>(index)];
        bits_[static_cast<std::size_t>(index)] = true;
        if (isNew && recurse_) container_.GetBody(index).Walk(*this);
    }

private:
    const ZUN_extFunctionContainer& container_;
    std::vector<bool>& bits_;
    bool recurse_;
};

}  // namespace

void RenameVariable(ZUN_expression& tree, const std::string& oldName, const std::string& newName) {
    RenamingVisitor visitor(oldName, newName);
    tree.Walk(visitor);
}

void SetVariableValue(ZUN_expression& tree, const std::string& name, double value) {
    AssigningVisitor visitor(name, value);
    tree.Walk(visitor);
}

int CountVariableOccurrences(const ZUN_expression& tree, const std::string& name) {
    CountingVisitor visitor(name);
    tree.Walk(visitor);
    return visitor.GetCount();
}

void GetVariableNames(const ZUN_expression& tree, std::vector<std::string>& names) {
    names.clear();
    GetVarsVisitor visitor(names);
    tree.Walk(visitor);
}

ZUN_variable* FindVariableNode(ZUN_expression& tree, const std::string& name) {
    FindVarVisitor visitor(name);
    tree.Walk(visitor);
    return visitor.GetFound();
}

void ReplaceVariablesByConstants(ZUN_expression** holder, const std::vector<std::pair<std::string, double>>& values) {
    VarToConstVisitor visitor(values);
    (*holder)->Walk(visitor, holder);
}

bool CheckFunctionCompatibility(const ZUN_extFunctionContainer& container, const ZUN_expression& tree,
                                bool randomAllowed, int& errorIndex, std::string& message) {
    CompatCheckVisitor visitor(container, randomAllowed);
    tree.Walk(visitor);
    // An empty message means every call passed.
    if (visitor.GetMessage().empty()) return true;
    errorIndex = visitor.GetErrorIndex();
    message = visitor.GetMessage();
    return false;
}

void PatchFunctionReferences(const ZUN_extFunctionContainer& container, ZUN_expression& tree) {
    PatchingVisitor visitor(container);
    tree.Walk(visitor);
}

void CollectFunctionDependencies(const ZUN_extFunctionContainer& container, const ZUN_expression& tree,
                                 std::vector<bool>& bits, bool recurse) {
    DependencyVisitor visitor(container, bits, recurse);
    tree.Walk(visitor);
}
