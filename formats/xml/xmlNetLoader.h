// XmlNetLoader: reads a document of the program's own XML network format
// into a network. It declares the grammar as a tree of bindings whose steps
// apply what they read to the network at once, in document order: settings,
// properties and functions, then each node (created when its element opens,
// completed with arcs, outcomes and parameters when it closes), observation
// costs, the front-end extension, the dynamic part and the saved cases.
// Every failure is reported with its position (code ZUN_FILE_IO_FAILED) and stops the read;
// what was applied before it stays.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/xml/xmlReader.h"

class ZUN_network;
class ZUN_networkIdOnRead;
class ZUN_nodeDef;
class ZUN_case;

// Compares node ids as texts.
struct XmlIdLess {
    bool operator()(const std::string& a, const std::string& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};
using XmlNodeIdMap = std::map<std::string, int, XmlIdLess>;

class XmlNetLoader : public XmlReader, public XmlErrorHandler {
public:
    using Step = void (XmlNetLoader::*)(IXmlReader&);

    // One element of the grammar; owned by the loader.
    class Binding : public XmlHandler<XmlNetLoader> {
    public:
        Binding(XmlNetLoader* loader, const char* name, Step start, Step end, Step item, unsigned flags)
            : XmlHandler<XmlNetLoader>(loader, name, flags, start, end, item) {}
    };
    // A node element: creation when it opens, completion and then its own
    // end step when it closes.
    class NodeBinding : public Binding {
    public:
        NodeBinding(XmlNetLoader* loader, const char* name, int type, bool hasStates, Step end)
            : Binding(loader, name, nullptr, end, nullptr, XmlBinding::kInherit),
              loader_(loader), type_(type), hasStates_(hasStates) {}
        void OnStart(IXmlReader& reader) override;
        void OnEnd(IXmlReader& reader) override;

    private:
        XmlNetLoader* loader_;
        int type_;
        bool hasStates_;
    };

    // networkId keeps the id the document gives the network, which the
    // network takes once the read is over (see ZUN_networkIdOnRead).
    XmlNetLoader(ZUN_network& network, ZUN_networkIdOnRead& networkId, const char* source);
    ~XmlNetLoader();

    // The grammar with the extension binding (null: none) under "extensions".
    void BuildGrammar(XmlBinding* extension);
    bool Read(const char* fileName, const char* text);
    XmlNodeIdMap& NodeIds() { return nodeIds_; }

private:
    Binding* Make(const char* name, Step start = nullptr, Step end = nullptr, Step item = nullptr,
                  unsigned flags = XmlBinding::kInherit);
    NodeBinding* AddNodeDefinition(const char* name, int type, Step end, Binding* child, bool hasStates);
    Binding* AddTemporalDefinition(const char* name, Step end, Binding* child);
    void ReportErrorWithDetail(IXmlReader& reader, const char* message, const std::string& detail);
    // A value the current node's definition refused and the read passes over
    // (the read goes on): a note "Node '<id>': <given> refused", followed by
    // ": " and the definition's reason when it gives one, logged with
    // ZUN_FILE_READ_ERROR (-100).
    void NoteRefusal(const std::string& given, const std::string& reason = std::string());
    // "attribute 'a' = '<text>'", or "attributes 'a' = '<text>' and 'b' = '<text>'",
    // for those of the two that the element being started carries (the loader
    // is the reader of its own parse).
    std::string GivenAttributes(const char* first, const char* second) const;
    void ReadDoubleItem(IXmlReader& reader, std::vector<double>& list);
    void ReadIntItem(IXmlReader& reader, std::vector<int>& list);
    void ResetNodeData();
    // The "function" attribute of a Noisy Adder element: absent or "average"
    // is 0, "singlefault" 1; anything else is reported and false returned.
    bool ReadAdderFunction(IXmlReader& reader);

    // Document and network level (xmlNetLoader.cpp).
    void OnRootStart(IXmlReader& reader);
    void OnEpisStart(IXmlReader& reader);
    void OnPropertyName(IXmlReader& reader);
    void OnNetworkProperty(IXmlReader& reader);
    void OnFunction(IXmlReader& reader);
    void OnFunctions(IXmlReader& reader);

    // Nodes and definitions (xmlNetLoaderNodes.cpp).
    void CreateNode(IXmlReader& reader, int type);
    // False when the outcome step failed: the definition's step does not run.
    bool CompleteNode(IXmlReader& reader, bool hasStates);
    bool ApplyOutcomes(IXmlReader& reader);
    void OnParent(IXmlReader& reader);
    void OnState(IXmlReader& reader);
    void OnInterval(IXmlReader& reader);
    void OnPointValue(IXmlReader& reader);
    void OnNodeProperty(IXmlReader& reader);
    void OnReserveTable(IXmlReader& reader);
    void OnNumber(IXmlReader& reader);
    void OnResultingState(IXmlReader& reader);
    void OnExpression(IXmlReader& reader);
    void OnBaseline(IXmlReader& reader);
    void OnPriorBelief(IXmlReader& reader);
    void OnPositiveWeight(IXmlReader& reader);
    void OnNegativeWeight(IXmlReader& reader);
    void OnDeMorganWeight(IXmlReader& reader);
    void OnParentType(IXmlReader& reader);
    void OnStrength(IXmlReader& reader);
    void OnParameter(IXmlReader& reader);
    void OnDistinguishedState(IXmlReader& reader);
    void OnAdderWeight(IXmlReader& reader);
    void EndCpt(IXmlReader& reader);
    void EndUtility(IXmlReader& reader);
    void EndMau(IXmlReader& reader);
    void EndMauExpressions(IXmlReader& reader);
    // Parses text with the network's user functions; a failure is reported
    // ("Expression parse error") and gives false. The tree goes to tree when set.
    bool ParseExpressionText(IXmlReader& reader, const std::string& text, std::unique_ptr<class ZUN_expression>* tree);
    void OnEquationDefinitionStart(IXmlReader& reader);
    void OnDiscInterval(IXmlReader& reader);
    void EndEquation(IXmlReader& reader);
    void EndDeterministic(IXmlReader& reader);
    void EndCast(IXmlReader& reader);
    void EndDeMorgan(IXmlReader& reader);
    void EndNoisyMax(IXmlReader& reader);
    void EndNoisyAdder(IXmlReader& reader);
    void SetTable(IXmlReader& reader, const char* message);

    // Costs, the dynamic part and cases (xmlNetLoaderCases.cpp).
    void OnCostNodeStart(IXmlReader& reader);
    void OnCostNodeEnd(IXmlReader& reader);
    void OnCostItem(IXmlReader& reader);
    void OnDynamicStart(IXmlReader& reader);
    void OnDynamicEnd(IXmlReader& reader);
    void OnTemporalStart(IXmlReader& reader);
    void OnTemporalEquationStart(IXmlReader& reader);
    void OnTemporalEquationsEnd(IXmlReader& reader);
    // elementType: the definition type the element's apply step works on,
    // or -1 for the table that every definition type takes.
    bool PrepareTemporalDefinition(IXmlReader& reader, int elementType);
    void EndTemporalCpt(IXmlReader& reader);
    void EndTemporalDeterministic(IXmlReader& reader);
    void EndTemporalDeMorgan(IXmlReader& reader);
    void EndTemporalNoisyMax(IXmlReader& reader);
    void EndTemporalNoisyAdder(IXmlReader& reader);
    void OnCaseStart(IXmlReader& reader);
    void OnCaseDescription(IXmlReader& reader);
    void OnCaseEvidence(IXmlReader& reader);
    void OnCaseVirtualStart(IXmlReader& reader);
    void OnCaseVirtualEnd(IXmlReader& reader);
    void OnCaseTarget(IXmlReader& reader);
    int FindNodeOrFail(IXmlReader& reader, const std::string& id, const char* message);

    ZUN_network& network_;
    ZUN_networkIdOnRead& networkId_;
    const char* source_;
    int node_ = -1;
    int temporalOrder_ = 0;
    ZUN_nodeDef* definition_ = nullptr;
    ZUN_case* case_ = nullptr;
    int virtualSlice_ = -1;
    int virtualNode_ = -1;
    std::vector<std::string> stateIds_, stateLabels_;
    std::unordered_set<std::string> stateIdSet_;  // the non-empty ids of stateIds_
    std::vector<int> parents_;
    std::vector<double> numbers_, intervals_, pointValues_;
    std::string propertyName_;
    std::map<std::string, int> resultingIds_;
    std::vector<int> resultingStates_;
    std::vector<double> positiveWeights_, negativeWeights_;
    double baseline_ = -1.0;
    std::vector<double> deMorganWeights_;
    std::vector<int> parentTypes_;
    double priorBelief_ = -1.0;
    std::vector<int> strengths_;
    std::vector<double> ciParameters_;
    std::vector<int> distinguishedStates_;
    std::vector<double> adderWeights_;
    int adderFunction_ = 0;
    std::vector<std::string> texts_;
    std::vector<std::pair<std::string, double>> discIntervals_;
    int sliceCount_ = 0;
    int defaultState_ = -1;
    std::vector<int> faultStates_;
    std::vector<std::unique_ptr<Binding>> bindings_;
    XmlNodeIdMap nodeIds_;
    Binding* root_ = nullptr;
    Binding* extensions_ = nullptr;
    Binding* parentsBinding_ = nullptr;
    Binding* state_ = nullptr;
    Binding* intervalsBinding_ = nullptr;
    Binding* pointValuesBinding_ = nullptr;
    Binding* nodeProperty_ = nullptr;
    Binding* nodes_ = nullptr;
    Binding* dynamic_ = nullptr;
};

// The version test of a root element: false (reported) when the document's
// version, read as a number, is greater than the supported one.
bool CheckXmlVersion(IXmlReader& reader, const std::string& version, const char* supported);

// Reads the document named by fileName, or when it is null the text, into
// network; the id the document gives the network goes to networkId.
// extension: null the default front-end reader, kNoXmlExtension none, else
// the caller's XmlBinding for the extension element.
bool ReadXmlNetwork(const char* fileName, const char* text, ZUN_network& network, ZUN_networkIdOnRead& networkId,
                    void* extension);
