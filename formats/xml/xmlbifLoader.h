// XmlBifLoader: the element grammar and handlers that fill a network from an
// XMLBIF 0.3 document. Variables are named in the file by their NAME text,
// which maps to the node made for it; what was added before a failure stays.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/xml/xmlReader.h"

class ZUN_network;

class XmlBifLoader : public XmlReader, public XmlErrorHandler {
public:
    explicit XmlBifLoader(ZUN_network& network);

    // True when the whole document was read.
    bool Load(const char* fileName);
    // The id made from the network's NAME, empty without one; the network
    // takes it once the read is over (see ZUN_networkIdOnRead).
    const std::string& NetworkId() const { return networkId_; }

private:
    void OnBifStart(IXmlReader& reader);
    void OnBifEnd(IXmlReader& reader);
    void OnNetworkEnd(IXmlReader& reader);
    void OnNetworkName(IXmlReader& reader);
    void OnNetworkProperty(IXmlReader& reader);
    void OnVariableStart(IXmlReader& reader);
    void OnVariableName(IXmlReader& reader);
    void OnOutcome(IXmlReader& reader);
    void OnVariableProperty(IXmlReader& reader);
    void OnVariableEnd(IXmlReader& reader);
    void OnFor(IXmlReader& reader);
    void OnGiven(IXmlReader& reader);
    void OnTableStart(IXmlReader& reader);
    void OnTableItem(IXmlReader& reader);
    void OnDefinitionEnd(IXmlReader& reader);
    // Joins the definition's node to the GIVEN parents read so far, once its
    // whole table is known to fit; false (reported) when it would not.
    bool JoinGivenParents(IXmlReader& reader);

    // The outcome ids of the variable read, distinct (see OnVariableEnd).
    bool MakeOutcomeIds(IXmlReader& reader, class ZUN_idArray& ids) const;
    const char* CurrentName() const;

    using Binding = XmlHandler<XmlBifLoader>;
    ZUN_network& network_;
    int node_ = -1;
    std::vector<std::string> outcomes_;  // the OUTCOME texts of the variable read
    std::vector<double> table_;
    std::vector<std::pair<int, std::string>> givens_;  // the GIVEN parents not yet joined: handle, name
    std::unordered_map<std::string, int> names_;
    bool networkNamed_ = false;
    std::string networkId_;

    Binding bif_, networkElement_, networkName_, networkProperty_, variable_, variableName_, outcome_,
        variableProperty_, definition_, for_, given_, tableElement_;
};
