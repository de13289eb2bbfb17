// The default operations of the definition visitor: each forwards to the
// operation of the class's base, which needs the class hierarchy of this folder.
#include "network/nodeDefVisitor.h"

#include "defs/cast.h"
#include "defs/cpt.h"
#include "defs/decision.h"
#include "defs/demorgan.h"
#include "defs/equation.h"
#include "defs/mau.h"
#include "defs/noisyAdder.h"
#include "defs/noisyMax.h"
#include "defs/truthTable.h"
#include "defs/utilityTable.h"

// The root of the chain does nothing, so a visitor that overrides no operation passes over every
// definition. Overriding this one alone catches every kind whose own operation is left at its
// default.
void ZUN_nodeDefVisitor::VisitDefinition(ZUN_nodeDef&) {}
// Truth tables reach this too, through VisitTruthTable.
void ZUN_nodeDefVisitor::VisitCpt(ZUN_cpt& definition) { VisitDefinition(definition); }
// A truth table goes through VisitCpt before VisitDefinition. A visitor that overrides only
// VisitCpt therefore handles truth tables with the same code.
void ZUN_nodeDefVisitor::VisitTruthTable(ZUN_truthTable& definition) { VisitCpt(definition); }
// Like the other kinds below, noisy-MAX has no intermediate base and goes straight to
// VisitDefinition.
void ZUN_nodeDefVisitor::VisitNoisyMAX(ZUN_noisyMAX& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitNoisyAdder(ZUN_noisyAdder& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitCast(ZUN_cast& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitDemorgan(ZUN_demorgan& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitDecision(ZUN_decision& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitUtility(ZUN_utility& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitEquation(ZUN_equation& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitMau(ZUN_mau& definition) { VisitDefinition(definition); }
