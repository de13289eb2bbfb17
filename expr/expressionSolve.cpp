// One step of isolating a variable: the node stands for (node = other side);
// the step moves the node's operation onto the other side as its inverse and
// leaves the operand that holds the variable as the remaining side.
#include <cstring>
#include <strings.h>

#include "expr/expression.h"
#include "expr/visitors.h"

namespace {

// Which operand of a two-operand node holds the variable: the left one when
// the name occurs there at all.
bool InLeft(const ZUN_binaryOperator& node, const std::string& name) {
    return CountVariableOccurrences(*node.GetLeft(), name) > 0;
}

// Stores the new sides and deletes the solved node (its reused operands are
// detached by the caller). The step rewrites by the operation alone: the
// node's own sign is not carried to the other side (callers fold first, which
// moves the sign of a top-level operator into its operands).
bool Finish(ZUN_expression* node, ZUN_expression** remaining, ZUN_expression* newRemaining, ZUN_expression** other,
            ZUN_expression* newOther) {
    *other = newOther;
    *remaining = newRemaining;
    delete node;
    return true;
}

// A one-argument call of the library function `name` over `argument`.
ZUN_expression* MakeCall(const char* name, ZUN_expression* argument) {
    std::unique_ptr<ZUN_expression> owned(argument);
    std::unique_ptr<ZUN_stdFunction> call = LookupStdFunction(name);
    if (!call) return nullptr;
    call->AddParameter(owned.release());
    return call.release();
}

// The inverse library function of a one-argument function, or null.
const char* InverseOf(const char* name) {
    static const char* const kPairs[][2] = {{"Sin", "Asin"}, {"Cos", "Acos"}, {"Tan", "Atan"},
                                            {"Exp", "Ln"},   {"Sqr", "Sqrt"}, {"Pow10", "Log10"}};
    for (const auto& pair : kPairs) {
        if (strcasecmp(name, pair[0]) == 0) return pair[1];
        if (strcasecmp(name, pair[1]) == 0) return pair[0];
    }
    return nullptr;
}

}  // namespace

bool ZUN_operatorPlus::SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) {
    ZUN_expression* old = *other;
    if (InLeft(*this, name)) {  // L = O - R
        ZUN_expression* r = DetachRight();
        return Finish(this, remaining, DetachLeft(), other, new ZUN_operatorMinus(old, r));
    }
    ZUN_expression* l = DetachLeft();  // R = O - L
    return Finish(this, remaining, DetachRight(), other, new ZUN_operatorMinus(old, l));
}

bool ZUN_operatorMinus::SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) {
    ZUN_expression* old = *other;
    if (InLeft(*this, name)) {  // L = O + R
        ZUN_expression* r = DetachRight();
        return Finish(this, remaining, DetachLeft(), other, new ZUN_operatorPlus(old, r));
    }
    ZUN_expression* l = DetachLeft();  // R = L - O
    return Finish(this, remaining, DetachRight(), other, new ZUN_operatorMinus(l, old));
}

bool ZUN_operatorMultiply::SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) {
    ZUN_expression* old = *other;
    if (InLeft(*this, name)) {  // L = O / R
        ZUN_expression* r = DetachRight();
        return Finish(this, remaining, DetachLeft(), other, new ZUN_operatorDivide(old, r));
    }
    ZUN_expression* l = DetachLeft();  // R = O / L
    return Finish(this, remaining, DetachRight(), other, new ZUN_operatorDivide(old, l));
}

bool ZUN_operatorDivide::SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) {
    ZUN_expression* old = *other;
    if (InLeft(*this, name)) {  // L = O * R
        ZUN_expression* r = DetachRight();
        return Finish(this, remaining, DetachLeft(), other, new ZUN_operatorMultiply(old, r));
    }
    ZUN_expression* l = DetachLeft();  // R = L / O
    return Finish(this, remaining, DetachRight(), other, new ZUN_operatorDivide(l, old));
}

bool ZUN_operatorExp::SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) {
    ZUN_expression* old = *other;
    if (InLeft(*this, name)) {  // L = O ^ (1 / R)
        ZUN_expression* r = DetachRight();
        ZUN_expression* exponent = new ZUN_operatorDivide(new ZUN_constant(1.0), r);
        return Finish(this, remaining, DetachLeft(), other, new ZUN_operatorExp(old, exponent));
    }
    // R = Ln(O) / Ln(L)
    if (FindFunctionRow("Ln") == nullptr) return false;
    ZUN_expression* l = DetachLeft();
    ZUN_expression* quotient = new ZUN_operatorDivide(MakeCall("Ln", old), MakeCall("Ln", l));
    return Finish(this, remaining, DetachRight(), other, quotient);
}

bool ZUN_stdFunction::SolveStep(const std::string& name, ZUN_expression** remaining, ZUN_expression** other) {
    const int count = GetArgumentCount();
    if (count == 1) {
        const char* inverse = InverseOf(row_->name);
        if (inverse == nullptr || FindFunctionRow(inverse) == nullptr) return false;
        ZUN_expression* argument = GetArgument(0)->Clone();
        ZUN_expression* old = *other;
        return Finish(this, remaining, argument, other, MakeCall(inverse, old));
    }
    if (count == 2 && strcasecmp(row_->name, "Log") == 0) {
        // Log(A, B) = ln A / ln B.
        ZUN_expression* a = GetArgument(0);
        ZUN_expression* b = GetArgument(1);
        ZUN_expression* old = *other;
        if (CountVariableOccurrences(*a, name) > 0)  // A = B ^ O
            return Finish(this, remaining, a->Clone(), other, new ZUN_operatorExp(b->Clone(), old));
        // B = A ^ (1 / O)
        ZUN_expression* exponent = new ZUN_operatorDivide(new ZUN_constant(1.0), old);
        return Finish(this, remaining, b->Clone(), other, new ZUN_operatorExp(a->Clone(), exponent));
    }
    return false;
}
