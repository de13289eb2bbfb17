// ZUN_nodeDefVisitor: one operation per definition class, chosen by Visit
// through the definition's own Accept, so that code outside the definition
// classes (the XML network writer) does one thing per class without type
// tests. Each operation forwards to the more general one by default: a truth
// table to VisitCpt, everything else to VisitDefinition, which does nothing.
// The defaults are defined with the definition classes (defs/), since each
// forwards from a class to its base.
#pragma once

class ZUN_nodeDef;
class ZUN_cpt;
class ZUN_truthTable;
class ZUN_noisyMAX;
class ZUN_noisyAdder;
class ZUN_cast;
class ZUN_demorgan;
class ZUN_equation;
class ZUN_decision;
class ZUN_utility;
class ZUN_mau;

class ZUN_nodeDefVisitor {
public:
    virtual void VisitDefinition(ZUN_nodeDef& definition);
    virtual void VisitCpt(ZUN_cpt& definition);
    virtual void VisitTruthTable(ZUN_truthTable& definition);
    virtual void VisitNoisyMAX(ZUN_noisyMAX& definition);
    virtual void VisitNoisyAdder(ZUN_noisyAdder& definition);
    virtual void VisitCast(ZUN_cast& definition);
    virtual void VisitDemorgan(ZUN_demorgan& definition);
    virtual void VisitEquation(ZUN_equation& definition);
    virtual void VisitDecision(ZUN_decision& definition);
    virtual void VisitUtility(ZUN_utility& definition);
    virtual void VisitMau(ZUN_mau& definition);

    // Calls the one operation of the definition's class (its Accept);
    // nothing for a type code outside the ten.
    void Visit(ZUN_nodeDef& definition);

protected:
    // Visitors are bases of objects never deleted through this type.
    ~ZUN_nodeDefVisitor() = default;
};
