// The temporal equations of one equation plate node: the equations by
// temporal order (the first one, order 0, gives the initial conditions) and
// the nodes they reference, by time delta (0: the same slice). Also the
// checker that validates a list of equation texts and fills such a record.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/arrays.h"
#include "expr/parsedEquation.h"

class ZUN_equation;
class ZUN_equationPatcher;
class ZUN_network;

class ZUN_temporalEquationSet {
public:
    // Equations by order, ascending.
    std::map<int, ZUN_parsedEquation> equations;
    // Time delta -> handles of the nodes referenced with that delta.
    std::map<int, std::set<int>> references;

    // The equation of order slice, else the one of the greatest order below
    // it; null when every order exceeds the slice.
    const ZUN_parsedEquation* ForSlice(int slice) const;
    // The greatest order; -1 when there is no equation.
    int MaxOrder() const;
    std::vector<std::pair<const ZUN_parsedEquation*, int>> WithOrders() const;
    // The subscript variable of the first equation whose left subscript names
    // one; empty when none does.
    std::string TimeVariable() const;
    // The handles referenced with that delta; empty when none.
    std::vector<int> ReferencedAt(int delta) const;
    // Every (delta, handle) pair, ascending.
    std::vector<std::pair<int, int>> AllReferences() const;
    bool IsReferenced(int node) const;
    bool IsReferenced(int node, int delta) const;
    bool IsDeterministic() const;
    void Rename(const std::string& oldName, const std::string& newName);
    void ApplyPatcher(ZUN_equationPatcher& patcher);

    // A temporal arc of that order from parent (id parentId) into the node
    // (id nodeId): the parent joins the order's equation as a further term,
    // or a new equation nodeId{k+t} = parentId{t} of that order is made.
    void AddReference(const std::string& nodeId, int parent, const std::string& parentId, int order);
    // Takes parent's references of that order out of every equation (order
    // < 0: of every order; 0: the same slice, whose set is kept). A set left
    // empty goes, and with the last set every equation goes.
    void RemoveReference(int parent, const std::string& parentId, int order);
};

// Validates the equation texts of the node of definition and fills record
// (emptied first). One text is the node's plain equation (no subscripts);
// several are temporal equations, each with its order. False on the first
// failure, with the failing equation's index (-1 when the whole list is at
// fault), a character position in its text and the message; on success the
// message is empty. nodeName (null: the node's identifier) is the name the
// left sides must carry.
bool CheckTemporalEquations(ZUN_temporalEquationSet& record, ZUN_network& network, const ZUN_equation& definition,
                            const std::vector<std::string>& texts, int& errorIndex, int& errorPosition,
                            std::string& message, const char* nodeName = nullptr);
