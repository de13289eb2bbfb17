// Binds an equation's tree to a network and an evaluation context: variables
// get the context's slots, text literals compared with a discrete node (by a
// relational operator, as a Switch case or as Choose's selector) become the
// outcome's point value or index, and a discrete node with intervals compared
// that way is read as its state index.
#pragma once

#include <set>
#include <vector>

#include "expr/evalContext.h"

class ZUN_network;
class ZUN_textLiteral;

class ZUN_networkEquationBinder : public ZUN_expressionBinder {
public:
    // collectLiterals: remember every text literal met, for GetInvalidTextLiterals.
    ZUN_networkEquationBinder(ZUN_evalContext& context, const ZUN_network& network, bool collectLiterals);

    void VisitTextLiteral(ZUN_textLiteral& literal) override;
    void VisitFunction(ZUN_function& function) override;
    void VisitOperator(ZUN_operator& op) override;

    // The collected literals that matched no outcome, in the order met.
    void GetInvalidTextLiterals(std::vector<const ZUN_textLiteral*>& out) const;

private:
    // Gives the literal compared with the variable its substitute; with
    // `first`, a node with intervals is also read by its state index.
    bool BindLiteral(ZUN_variable& variable, ZUN_textLiteral& literal, bool first);
    // Makes the variable yield the state index of its discrete node.
    void SubstituteStateIndex(ZUN_variable& variable, int node);

    const ZUN_network& network_;
    bool collect_;
    std::vector<const ZUN_textLiteral*> literals_;
    std::set<const ZUN_textLiteral*> resolved_;
};
