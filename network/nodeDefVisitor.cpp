#include "network/nodeDefVisitor.h"

#include "network/nodeDef.h"

void ZUN_nodeDef::Accept(ZUN_nodeDefVisitor& visitor) { visitor.VisitDefinition(*this); }

void ZUN_nodeDefVisitor::Visit(ZUN_nodeDef& definition) {
    // A definition whose type code is none of the ten is left alone.
    if (IsValidNodeType(definition.GetType())) definition.Accept(*this);
}
