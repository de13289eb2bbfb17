// The rewrites the temporal structure applies to equations when temporal
// arcs, plates or slices change: subscripts added, removed or made constant,
// references to a removed parent taken out, identifiers replaced by those of
// slice copies. Each patcher is made on the stack and applied through
// ZUN_parsedEquation::ApplyPatcher, which hands Patch both side pointers.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "expr/expression.h"
#include "expr/visitors.h"

class ZUN_network;
class ZUN_parsedEquation;

// Both sides become clones of the source's sides.
class ZUN_patchReplaceEquation : public ZUN_equationPatcher {
public:
    explicit ZUN_patchReplaceEquation(const ZUN_parsedEquation& source) : source_(source) {}
    void Patch(ZUN_expression** left, ZUN_expression** right) override;

private:
    const ZUN_parsedEquation& source_;
};

// Takes one node's references of one order out of the right side: when such
// a reference occurs, the right side becomes the plain sum of the distinct
// remaining references (the constant 0 when none is left); otherwise the
// equation stays as it is. A negative order means every order; order 0 the
// references without subscript or with the left side's offset; order k > 0
// the subscripted references whose offset is k below the left side's.
class ZUN_patchRemoveVariable : public ZUN_equationPatcher {
public:
    ZUN_patchRemoveVariable(std::string name, int order) : name_(std::move(name)), order_(order) {}
    void VisitVariable(ZUN_variable& variable) override;
    void Patch(ZUN_expression** left, ZUN_expression** right) override;

private:
    // (name, offset or -1, subscript variable, has a subscript), ordered by
    // name, offset, then subscript variable.
    using Reference = std::tuple<std::string, int, std::string, bool>;
    std::string name_;
    int order_;
    const ZUN_subscript* leftSubscript_ = nullptr;
    bool found_ = false;
    std::set<Reference> kept_;
};

// The slice-0 form of a node's own equation: the left side and every
// reference to a plate node of the network get the constant subscript 0.
class ZUN_patchZeroOrder : public ZUN_equationPatcher {
public:
    explicit ZUN_patchZeroOrder(const ZUN_network& network) : network_(network) {}
    void VisitVariable(ZUN_variable& variable) override;
    void Patch(ZUN_expression** left, ZUN_expression** right) override;

private:
    const ZUN_network& network_;
};

// A parent that moved into the plate: its references take the left side's
// subscript (when the left side has one).
class ZUN_patchAfterParentMovedIntoPlate : public ZUN_equationPatcher {
public:
    explicit ZUN_patchAfterParentMovedIntoPlate(std::string name) : name_(std::move(name)) {}
    void VisitVariable(ZUN_variable& variable) override;
    void Patch(ZUN_expression** left, ZUN_expression** right) override;

private:
    std::string name_;
    const ZUN_subscript* subscript_ = nullptr;
};

// A new plate parent of an equation in subscripted form: its references get
// the constant subscript 0.
class ZUN_patchZeroOrderParent : public ZUN_equationPatcher {
public:
    explicit ZUN_patchZeroOrderParent(std::string name) : name_(std::move(name)) {}
    void VisitVariable(ZUN_variable& variable) override;
    void Patch(ZUN_expression** left, ZUN_expression** right) override;

private:
    std::string name_;
};

// The equation of one slice made concrete: every reference to a plate node
// of the owner, k slices from the left side's offset, takes the id of the
// node's copy in slice k - leftK + slice (its unroll-map entry) and loses
// its subscript; other references keep their names.
class ZUN_patchSliceEquation : public ZUN_equationPatcher {
public:
    // map: entry s*plateCount+i is plate node i's copy in slice s; entries
    // 0 .. plateCount-1 are the plate nodes themselves, ascending.
    ZUN_patchSliceEquation(int slice, const ZUN_network& owner, const ZUN_network& unrolled,
                           const std::vector<int>& map, int plateCount)
        : slice_(slice), owner_(owner), unrolled_(unrolled), map_(map), plateCount_(plateCount) {}
    void VisitVariable(ZUN_variable& variable) override;
    void Patch(ZUN_expression** left, ZUN_expression** right) override;

private:
    int slice_;
    const ZUN_network& owner_;
    const ZUN_network& unrolled_;
    const std::vector<int>& map_;
    int plateCount_;
    int leftOffset_ = 0;
};

// Every subscript goes, on both sides.
class ZUN_patchRemoveSubscript : public ZUN_equationPatcher {
public:
    void VisitVariable(ZUN_variable& variable) override { variable.ClearSubscript(); }
    void Patch(ZUN_expression** left, ZUN_expression** right) override;
};
