// XmlNetworkSaver: writes one network in the program's own XML format. The
// document and network-level elements are written by WriteDocument; each
// node is written by the visit of its definition class (xmlNodeWriter.cpp).
#pragma once

#include <string>

#include "core/arrays.h"
#include "core/stringArrays.h"
#include "formats/xml/xmlWriter.h"
#include "network/nodeDefVisitor.h"

class ZUN_network;
class ZUN_nodeDef;
class ZUN_node;
class IXmlWriterExtension;

class ZUN_logger;

// The outcome ids the XML network format writes for a node: its own, or,
// where its reader would refuse an empty one (unless every id is empty and
// interval bounds stand for them, outside a truth table, whose resulting
// states name its outcomes), all of them repaired as the text formats write
// them (OutcomeIdsToWrite), into repaired; the repair is noted on log when
// given. Null for a definition without outcome ids.
const ZUN_idArray* XmlOutcomeIdsToWrite(const ZUN_node& node, ZUN_logger* log, ZUN_idArray& repaired);

class XmlNetworkSaver : public XmlWriter, public ZUN_nodeDefVisitor {
public:
    XmlNetworkSaver(ZUN_network& network, IXmlWriterExtension* extension);

    // The whole document after the declaration line.
    void WriteDocument();

    void VisitCpt(ZUN_cpt& definition) override;
    void VisitTruthTable(ZUN_truthTable& definition) override;
    void VisitNoisyMAX(ZUN_noisyMAX& definition) override;
    void VisitNoisyAdder(ZUN_noisyAdder& definition) override;
    void VisitCast(ZUN_cast& definition) override;
    void VisitDemorgan(ZUN_demorgan& definition) override;
    void VisitEquation(ZUN_equation& definition) override;
    void VisitDecision(ZUN_decision& definition) override;
    void VisitUtility(ZUN_utility& definition) override;
    void VisitMau(ZUN_mau& definition) override;

private:
    void WriteRoot();
    void WriteProperties();
    void WriteAlgorithmParameters();
    void WriteFunctions();
    void WriteNodes();
    void WriteDynamic();
    void WriteTemporalEquations(ZUN_node& node);
    void WriteObservationCosts();
    void WriteCases();
    void WriteNodeProperties(int handle);

    // The common part of a node element, left open (nodeElement_ closes it).
    void WriteNode(ZUN_nodeDef& definition, const char* element, const char* tableElement, bool writeStates);
    void WriteNodeAttributes(int handle);
    void WriteStates(ZUN_nodeDef& definition, int handle);
    void WriteIdList(const char* element, const ZUN_intArray& handles);
    void WriteIntList(const char* element, const int* values, int count);
    void WriteShortNumber(const char* element, double value);
    int Handle(const ZUN_nodeDef& definition) const;

    ZUN_network& network_;
    IXmlWriterExtension* extension_;
    std::string nodeElement_;
    bool temporal_ = false;
    const ZUN_intArray* temporalParents_ = nullptr;
    ZUN_nodeDef* plateDefinition_ = nullptr;
};

// Writes the network to the file (when fileName is set) or appends it to
// *out. extension: null the default front-end extension, kNoXmlExtension
// none, else the IXmlWriterExtension to write. False when the file cannot be
// opened (nothing is logged).
bool WriteXmlNetwork(const char* fileName, std::string* out, ZUN_network& network, void* extension);
