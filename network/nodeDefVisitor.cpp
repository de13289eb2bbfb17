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
#include "network/nodeDef.h"

void ZUN_nodeDefVisitor::VisitDefinition(ZUN_nodeDef&) {}
void ZUN_nodeDefVisitor::VisitCpt(ZUN_cpt& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitTruthTable(ZUN_truthTable& definition) { VisitCpt(definition); }
void ZUN_nodeDefVisitor::VisitNoisyMAX(ZUN_noisyMAX& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitNoisyAdder(ZUN_noisyAdder& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitCast(ZUN_cast& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitDemorgan(ZUN_demorgan& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitDecision(ZUN_decision& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitUtility(ZUN_utility& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitEquation(ZUN_equation& definition) { VisitDefinition(definition); }
void ZUN_nodeDefVisitor::VisitMau(ZUN_mau& definition) { VisitDefinition(definition); }

void ZUN_nodeDefVisitor::Visit(ZUN_nodeDef& definition) {
    switch (definition.GetType()) {
        case ZUN_CPT: return VisitCpt(static_cast<ZUN_cpt&>(definition));
        case ZUN_TRUTHTABLE: return VisitTruthTable(static_cast<ZUN_truthTable&>(definition));
        case ZUN_NOISY_MAX: return VisitNoisyMAX(static_cast<ZUN_noisyMAX&>(definition));
        case ZUN_NOISY_ADDER: return VisitNoisyAdder(static_cast<ZUN_noisyAdder&>(definition));
        case ZUN_CAST: return VisitCast(static_cast<ZUN_cast&>(definition));
        case ZUN_DEMORGAN: return VisitDemorgan(static_cast<ZUN_demorgan&>(definition));
        case ZUN_LIST: return VisitDecision(static_cast<ZUN_decision&>(definition));
        case ZUN_TABLE: return VisitUtility(static_cast<ZUN_utility&>(definition));
        case ZUN_EQUATION: return VisitEquation(static_cast<ZUN_equation&>(definition));
        case ZUN_MAU: return VisitMau(static_cast<ZUN_mau&>(definition));
        default: return;  // a code of no definition class
    }
}
