// The XML network reader: the loader's grammar, the document and
// network-level elements, list items, and the entry ReadXmlNetwork.
#include "formats/xml/xmlNetLoader.h"

#include <string>

#include "core/logger.h"
#include "defs/noisyAdder.h"
#include "formats/text/networkIdOnRead.h"
#include "formats/xml/xmlNarvoLoader.h"
#include "formats/xml/xmlNumbers.h"
#include "formats/xml/xmlWriterExtension.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/networkParams.h"
#include "network/nodeDef.h"

namespace {

// Short names for the multiplicity flags passed to AddChild throughout BuildGrammar.
constexpr unsigned kOptional = XmlBinding::kOptional, kRequired = XmlBinding::kRequired,
                   kAny = XmlBinding::kRepeatable, kOneOrMore = XmlBinding::kOneOrMore;

}  // namespace

// The comparison is numeric through atof, so "1.0" against "1.0" passes and "1.1" fails. Text that
// is not a number, including an empty string, reads as 0 and passes.
bool CheckXmlVersion(IXmlReader& reader, const std::string& version, const char* supported) {
    if (std::atof(version.c_str()) <= std::atof(supported)) return true;
    reader.ReportError(("Invalid version number '" + version + "', expected " + supported +
                        "\nPlease download most recent version of VELOM/Narvo from:\n" + kXmlDownloadAddress)
                           .c_str());
    return false;
}

// A node element has no start step of its own; opening it creates the node of the type the binding
// was built with.
void XmlNetLoader::NodeBinding::OnStart(IXmlReader& reader) { loader_->CreateNode(reader, type_); }

// The base OnEnd carries the end step given at construction, so a definition's apply step runs
// only after CompleteNode succeeded.
void XmlNetLoader::NodeBinding::OnEnd(IXmlReader& reader) {
    if (loader_->CompleteNode(reader, hasStates_)) Binding::OnEnd(reader);
}

XmlNetLoader::XmlNetLoader(ZUN_network& network, const char* source) : network_(network), source_(source) {
    // Errors of this read go to the network's own logger, tagged with source.
    Init(source, &network.Logger());
}

XmlNetLoader::~XmlNetLoader() = default;

// bindings_ owns every binding through unique_ptr. The returned raw pointer keeps working while
// the loader lives, because growing the vector moves the pointers, not the bindings.
XmlNetLoader::Binding* XmlNetLoader::Make(const char* name, Step start, Step end, Step item, unsigned flags) {
    bindings_.push_back(std::make_unique<Binding>(this, name, start, end, item, flags));
    return bindings_.back().get();
}

void XmlNetLoader::ReportErrorWithDetail(IXmlReader& reader, const char* message, const std::string& detail) {
    // Gives "message: 'detail'". For example, an unknown adder function "max" reports Invalid
    // noisy adder function: 'max'.
    reader.ReportError((std::string(message) + ": '" + detail + "'").c_str());
}

void XmlNetLoader::ReadDoubleItem(IXmlReader& reader, std::vector<double>& list) {
    double value = 0.0;
    // The whole text must be one number. On failure the list is left unchanged and the error
    // counts from 1, so a bad third item, met with two already stored, is reported as element 3.
    if (!ParseWholeDouble(reader.GetText(), value)) {
        reader.ReportError(
            ("Can't read list of doubles, failed at element " + std::to_string(list.size() + 1)).c_str());
        return;
    }
    list.push_back(value);
}

void XmlNetLoader::ReadIntItem(IXmlReader& reader, std::vector<int>& list) {
    int value = 0;
    // The current size goes to ReadIntListItem for its own error text; the value is appended only
    // when it reports success.
    if (ReadIntListItem(reader, list.size(), value)) list.push_back(value);
}

bool XmlNetLoader::ReadAdderFunction(IXmlReader& reader) {
    std::string function;
    reader.GetAttribute("function", function);
    // An absent attribute reads as empty and is taken as "average". On an invalid value
    // adderFunction_ keeps whatever it held.
    if (function.empty() || function == "average") {
        adderFunction_ = 0;
    } else if (function == "singlefault") {
        adderFunction_ = 1;
    } else {
        ReportErrorWithDetail(reader, "Invalid noisy adder function", function);
        return false;
    }
    return true;
}

// Clears every buffer a node element fills, so one node's states, parents or numbers never carry
// into the next. baseline_, priorBelief_ and defaultState_ go back to -1.
void XmlNetLoader::ResetNodeData() {
    stateIds_.clear();
    stateIdSet_.clear();
    stateLabels_.clear();
    parents_.clear();
    numbers_.clear();
    intervals_.clear();
    pointValues_.clear();
    resultingIds_.clear();
    resultingStates_.clear();
    positiveWeights_.clear();
    negativeWeights_.clear();
    baseline_ = -1.0;
    deMorganWeights_.clear();
    parentTypes_.clear();
    priorBelief_ = -1.0;
    strengths_.clear();
    ciParameters_.clear();
    distinguishedStates_.clear();
    adderWeights_.clear();
    texts_.clear();
    discIntervals_.clear();
    defaultState_ = -1;
    faultStates_.clear();
}

// Every node element requires "id", accepts five optional attributes and an optional parents list,
// and may repeat "property". Stateful kinds add at least one "state" plus optional intervals and
// point values. It reads nodes_, parentsBinding_, state_, intervalsBinding_, pointValuesBinding_
// and nodeProperty_, so BuildGrammar must create those first.
XmlNetLoader::NodeBinding* XmlNetLoader::AddNodeDefinition(const char* name, int type, Step end, Binding* child,
                                                            bool hasStates) {
    auto binding = std::make_unique<NodeBinding>(this, name, type, hasStates, end);
    NodeBinding* node = binding.get();
    // Ownership moves into bindings_; the raw pointer kept in node stays the one returned to the
    // caller.
    bindings_.push_back(std::move(binding));
    for (const char* attribute : {"target", "diagtype", "dynamic", "ranked", "mandatory"})
        node->AddAttribute(attribute, false);
    node->AddAttribute("id", true);
    node->AddChild(parentsBinding_, kOptional);
    if (hasStates) {
        node->AddChild(state_, kOneOrMore);
        node->AddChild(intervalsBinding_, kOptional);
        node->AddChild(pointValuesBinding_, kOptional);
    }
    // The definition's own content element, when there is one, is mandatory.
    if (child != nullptr) node->AddChild(child, kRequired);
    nodes_->AddChild(node, kAny);
    node->AddChild(nodeProperty_, kAny);
    return node;
}

// Unlike static nodes, a temporal definition requires both "order" and a parents list. It is
// attached to dynamic_, which must already exist.
XmlNetLoader::Binding* XmlNetLoader::AddTemporalDefinition(const char* name, Step end, Binding* child) {
    Binding* binding = Make(name, &XmlNetLoader::OnTemporalStart, end);
    binding->AddAttribute("id", true);
    binding->AddAttribute("order", true);
    binding->AddChild(parentsBinding_, kRequired);
    if (child != nullptr) binding->AddChild(child, kRequired);
    dynamic_->AddChild(binding, kAny);
    return binding;
}

// Shared bindings such as parents, state, probabilities, strengths and parameters are attached
// under several parents, so the same step handles them in static and temporal elements. Must run
// before Read, which starts from root_.
void XmlNetLoader::BuildGrammar(XmlBinding* extension) {
    using L = XmlNetLoader;
    // The root and the extensions element pass 0 as flags where the others take the kInherit
    // default.
    root_ = Make("velom", &L::OnRootStart, nullptr, nullptr, 0);
    for (const char* attribute : {"version", "id"}) root_->AddAttribute(attribute, true);
    for (const char* attribute : {"numsamples", "randseed", "discsamples", "discavoidzero", "rejectoutliers",
                                  "enablenoisydecomp", "noisydecomplimit"})
        root_->AddAttribute(attribute, false);

    Binding* algparams = Make("algparams");
    Binding* epis = Make("epis", &L::OnEpisStart);
    for (const char* attribute : {"proplen", "numstates1", "numstates2", "numstates3", "eps1", "eps2", "eps3", "eps4"})
        epis->AddAttribute(attribute, true);
    algparams->AddChild(epis, kOptional);
    Binding* properties = Make("properties");
    Binding* property = Make("property", &L::OnPropertyName, &L::OnNetworkProperty);
    property->AddAttribute("id", true);
    properties->AddChild(property, kAny);
    Binding* functions = Make("functions", nullptr, &L::OnFunctions);
    functions->AddChild(Make("function", nullptr, &L::OnFunction), kAny);
    // Created here because every AddNodeDefinition call below attaches its node element to it.
    nodes_ = Make("nodes");

    // Children shared by the node elements.
    parentsBinding_ = Make("parents", nullptr, nullptr, &L::OnParent);
    state_ = Make("state", &L::OnState);
    state_->AddAttribute("id", true);
    for (const char* attribute : {"label", "default", "fault"}) state_->AddAttribute(attribute, false);
    intervalsBinding_ = Make("intervals", nullptr, nullptr, &L::OnInterval);
    pointValuesBinding_ = Make("pointvalues", nullptr, nullptr, &L::OnPointValue);
    nodeProperty_ = Make("property", &L::OnPropertyName, &L::OnNodeProperty);
    nodeProperty_->AddAttribute("id", true);

    // The table is reserved when the element opens and then filled one number per item. The same
    // binding serves both cpt and temporal cpt.
    Binding* probabilities = Make("probabilities", &L::OnReserveTable, nullptr, &L::OnNumber);
    Binding* resulting = Make("resultingstates", nullptr, nullptr, &L::OnResultingState);
    Binding* strengths = Make("strengths", nullptr, nullptr, &L::OnStrength);
    Binding* parameters = Make("parameters", nullptr, nullptr, &L::OnParameter);
    Binding* dstates = Make("dstates", nullptr, nullptr, &L::OnDistinguishedState);
    Binding* adderWeights = Make("weights", nullptr, nullptr, &L::OnAdderWeight);
    Binding* priorBelief = Make("priorbelief", nullptr, &L::OnPriorBelief);
    // Three different "weights" bindings exist (adder, De Morgan, MAU); which one handles an
    // element depends on its parent.
    Binding* deMorganWeights = Make("weights", nullptr, nullptr, &L::OnDeMorganWeight);
    Binding* types = Make("types", nullptr, nullptr, &L::OnParentType);

    AddNodeDefinition("cpt", ZUN_CPT, &L::EndCpt, probabilities, true);
    AddNodeDefinition("deterministic", ZUN_TRUTHTABLE, &L::EndDeterministic, resulting, true);
    AddNodeDefinition("decision", ZUN_LIST, nullptr, nullptr, true);
    AddNodeDefinition("utility", ZUN_TABLE, &L::EndUtility,
                      Make("utilities", &L::OnReserveTable, nullptr, &L::OnNumber), false);
    AddNodeDefinition("mau", ZUN_MAU, &L::EndMau, Make("weights", &L::OnReserveTable, nullptr, &L::OnNumber), false);
    // Built with no required child; instead it requires one or more "expression" elements, each
    // handled by OnExpression.
    NodeBinding* maux = AddNodeDefinition("maux", ZUN_MAU, &L::EndMauExpressions, nullptr, false);
    maux->AddChild(Make("expression", nullptr, &L::OnExpression), kOneOrMore);
    // The bounds and nominal attributes are read when the definition opens; the expression text is
    // handled at its end.
    Binding* definition = Make("definition", &L::OnEquationDefinitionStart, &L::OnExpression);
    for (const char* attribute : {"lower", "upper", "default", "lowernominal", "uppernominal"})
        definition->AddAttribute(attribute, false);
    NodeBinding* equation = AddNodeDefinition("equation", ZUN_EQUATION, &L::EndEquation, definition, false);
    Binding* discretization = Make("discretization");
    Binding* interval = Make("interval", &L::OnDiscInterval);
    interval->AddAttribute("label", false);
    interval->AddAttribute("upper", true);
    discretization->AddChild(interval, kOneOrMore);
    // Discretization is optional and needs at least one interval, each with a required upper
    // bound.
    equation->AddChild(discretization, kOptional);
    NodeBinding* cast = AddNodeDefinition("cast", ZUN_CAST, &L::EndCast, Make("baseline", nullptr, &L::OnBaseline), false);
    cast->AddChild(Make("pweights", nullptr, nullptr, &L::OnPositiveWeight), kOptional);
    cast->AddChild(Make("nweights", nullptr, nullptr, &L::OnNegativeWeight), kOptional);
    NodeBinding* demorgan = AddNodeDefinition("demorgan", ZUN_DEMORGAN, &L::EndDeMorgan, priorBelief, false);
    demorgan->AddChild(deMorganWeights, kOptional);
    demorgan->AddChild(types, kOptional);
    NodeBinding* noisymax = AddNodeDefinition("noisymax", ZUN_NOISY_MAX, &L::EndNoisyMax, nullptr, true);
    noisymax->AddChild(strengths, kOptional);
    noisymax->AddChild(parameters, kOptional);
    NodeBinding* noisyadder = AddNodeDefinition("noisyadder", ZUN_NOISY_ADDER, &L::EndNoisyAdder, nullptr, true);
    noisyadder->AddAttribute("function", false);
    noisyadder->AddChild(dstates, kOptional);
    noisyadder->AddChild(adderWeights, kOptional);
    noisyadder->AddChild(parameters, kOptional);

    Binding* observationCost = Make("observationcost");
    // Cost nodes refer to existing nodes by id and may carry their own parents list before the
    // required cost items.
    Binding* costNode = Make("node", &L::OnCostNodeStart, &L::OnCostNodeEnd);
    costNode->AddAttribute("id", true);
    costNode->AddChild(parentsBinding_, kOptional);
    costNode->AddChild(Make("cost", nullptr, nullptr, &L::OnCostItem), kRequired);
    observationCost->AddChild(costNode, kAny);

    extensions_ = Make("extensions", nullptr, nullptr, nullptr, 0);
    // Without an extension the "extensions" element accepts no children.
    if (extension != nullptr) extensions_->AddChild(extension, kRequired);

    // Must exist before the AddTemporalDefinition calls below, which attach to it.
    dynamic_ = Make("dynamic", &L::OnDynamicStart, &L::OnDynamicEnd);
    dynamic_->AddAttribute("numslices", true);
    AddTemporalDefinition("cpt", &L::EndTemporalCpt, probabilities);
    AddTemporalDefinition("deterministic", &L::EndTemporalDeterministic, resulting);
    Binding* temporalDeMorgan = AddTemporalDefinition("demorgan", &L::EndTemporalDeMorgan, priorBelief);
    temporalDeMorgan->AddChild(deMorganWeights, kOptional);
    temporalDeMorgan->AddChild(types, kOptional);
    Binding* temporalMax = AddTemporalDefinition("noisymax", &L::EndTemporalNoisyMax, nullptr);
    temporalMax->AddChild(strengths, kOptional);
    temporalMax->AddChild(parameters, kOptional);
    Binding* temporalAdder = AddTemporalDefinition("noisyadder", &L::EndTemporalNoisyAdder, nullptr);
    temporalAdder->AddAttribute("function", false);
    temporalAdder->AddChild(dstates, kOptional);
    temporalAdder->AddChild(adderWeights, kOptional);
    temporalAdder->AddChild(parameters, kOptional);
    // Temporal equations are attached directly, without AddTemporalDefinition: they need one or
    // more "definition" elements, each with an "order".
    Binding* temporalEquation = Make("equation", &L::OnTemporalEquationStart, &L::OnTemporalEquationsEnd);
    temporalEquation->AddAttribute("id", true);
    Binding* temporalText = Make("definition", nullptr, &L::OnExpression);
    temporalText->AddAttribute("order", true);
    temporalEquation->AddChild(temporalText, kOneOrMore);
    dynamic_->AddChild(temporalEquation, kAny);

    Binding* cases = Make("cases");
    // Each case needs a name. It may hold any number of evidence, virtual or soft evidence and
    // target elements, in any combination.
    Binding* oneCase = Make("case", &L::OnCaseStart);
    oneCase->AddAttribute("name", true);
    for (const char* attribute : {"category", "created", "modified"}) oneCase->AddAttribute(attribute, false);
    oneCase->AddChild(Make("description", nullptr, &L::OnCaseDescription), kOptional);
    Binding* evidence = Make("evidence", &L::OnCaseEvidence);
    evidence->AddAttribute("node", true);
    for (const char* attribute : {"slice", "state", "value"}) evidence->AddAttribute(attribute, false);
    oneCase->AddChild(evidence, kAny);
    // Virtual and soft evidence share their steps. The numbers are collected by OnNumber between
    // start and end; only virtual evidence takes a "slice".
    Binding* virtualEvidence = Make("virtevidence", &L::OnCaseVirtualStart, &L::OnCaseVirtualEnd, &L::OnNumber);
    virtualEvidence->AddAttribute("node", true);
    virtualEvidence->AddAttribute("slice", false);
    oneCase->AddChild(virtualEvidence, kAny);
    Binding* softEvidence = Make("softevidence", &L::OnCaseVirtualStart, &L::OnCaseVirtualEnd, &L::OnNumber);
    softEvidence->AddAttribute("node", true);
    oneCase->AddChild(softEvidence, kAny);
    Binding* target = Make("target", &L::OnCaseTarget);
    target->AddAttribute("node", true);
    oneCase->AddChild(target, kAny);
    cases->AddChild(oneCase, kAny);

    // These are the only elements allowed directly under the root, and all are optional.
    root_->AddChild(algparams, kOptional);
    root_->AddChild(properties, kOptional);
    root_->AddChild(functions, kOptional);
    root_->AddChild(nodes_, kOptional);
    root_->AddChild(observationCost, kOptional);
    root_->AddChild(extensions_, kOptional);
    root_->AddChild(dynamic_, kOptional);
    root_->AddChild(cases, kOptional);
}

bool XmlNetLoader::Read(const char* fileName, const char* text) {
    // A file name takes precedence; text is read only when fileName is null.
    const bool read = fileName != nullptr ? ReadFile(fileName, root_, this) : ReadString(text, root_, this);
    // Ignored-content reporting runs only after a successful read.
    if (read) ReportIgnored();
    return read;
}

void XmlNetLoader::OnRootStart(IXmlReader& reader) {
    std::string text;
    reader.GetAttribute("id", text);
    // The placeholder id of a network without a valid one is written as it is and taken back.
    if (text == ZUN_networkIdOnRead::kPlaceholder)
        network_.Header().SetIdUnchecked(text.c_str());
    else
        network_.Header().SetId(text.c_str());
    // text is reused for the version. When the check fails, none of the settings below is applied.
    reader.GetAttribute("version", text);
    if (!CheckXmlVersion(reader, text, "1.0")) return;
    int number = 0;
    bool flag = false;
    // Each getter takes a default for an absent attribute, so a missing numsamples sets 1000. A
    // false return stops the step, and later settings keep the network's current values.
    if (!reader.GetIntAttribute("numsamples", number, 1000)) return;
    network_.SetNumberOfSamples(number);
    if (!reader.GetIntAttribute("discsamples", number, 10000)) return;
    network_.SetNumberOfDiscretizationSamples(number);
    if (!reader.GetIntAttribute("randseed", number, 0)) return;
    network_.SetRandomSeed(number);
    if (!reader.GetBoolAttribute("discavoidzero", flag, true)) return;
    network_.EnableZeroAvoidance(flag);
    if (!reader.GetBoolAttribute("rejectoutliers", flag, false)) return;
    network_.EnableOutlierRejection(flag);
    if (!reader.GetBoolAttribute("enablenoisydecomp", flag, false)) return;
    network_.EnableNoisyDecomp(flag);
    if (!reader.GetIntAttribute("noisydecomplimit", number, 4)) return;
    network_.SetNoisyDecompLimit(number);
}

void XmlNetLoader::OnEpisStart(IXmlReader& reader) {
    ZUN_episParams epis;
    // Starts from the defaults and passes each field as its own default. The && chain stops at the
    // first attribute that fails, and then nothing is applied.
    epis.SetDefaults();
    const bool read = reader.GetIntAttribute("proplen", epis.proplen, epis.proplen) &&
                      reader.GetIntAttribute("numstates1", epis.numstates1, epis.numstates1) &&
                      reader.GetIntAttribute("numstates2", epis.numstates2, epis.numstates2) &&
                      reader.GetIntAttribute("numstates3", epis.numstates3, epis.numstates3) &&
                      reader.GetDoubleAttribute("eps1", epis.eps1, epis.eps1) &&
                      reader.GetDoubleAttribute("eps2", epis.eps2, epis.eps2) &&
                      reader.GetDoubleAttribute("eps3", epis.eps3, epis.eps3) &&
                      reader.GetDoubleAttribute("eps4", epis.eps4, epis.eps4);
    if (read && network_.SetEpisParams(epis) != 0) reader.ReportError("Invalid EPIS parameters");
}

// The id is kept from the start of either property element until its end step, which uses it as
// the property name.
void XmlNetLoader::OnPropertyName(IXmlReader& reader) { reader.GetAttribute("id", propertyName_); }

void XmlNetLoader::OnNetworkProperty(IXmlReader& reader) {
    std::string value;
    reader.GetUnescapedText(value);
    if (network_.Properties().SetProperty(propertyName_.c_str(), value.c_str()) != 0)
        ReportErrorWithDetail(reader, "Can't add network property", propertyName_);
}

// Collects each function's text; the whole list is applied at once when "functions" closes.
void XmlNetLoader::OnFunction(IXmlReader& reader) { texts_.push_back(reader.GetText()); }

void XmlNetLoader::OnFunctions(IXmlReader& reader) {
    int index = -1, position = -1;
    std::string message;
    // texts_ is cleared on both paths, so buffers used later for expressions start empty.
    if (network_.SetExtFunctions(texts_, index, position, message) == 0) {
        texts_.clear();
        return;
    }
    std::string text = message;
    // index names the failing text and position is appended when known. For example, index 1 and
    // position 7 quote the second function and end with "at position 7".
    if (index >= 0) {
        text = "Invalid function defintion: '" + texts_[static_cast<size_t>(index)] + "': " + message;
        if (position >= 0) text += " at position " + std::to_string(position);
    }
    texts_.clear();
    reader.ReportError(text.c_str());
}

// A null extension creates the default front-end reader, tied to this loader and its node id map.
// kNoXmlExtension gives no extension binding, and any other value is used as the caller's binding.
// frontEnd is declared after loader, so it is destroyed first.
bool ReadXmlNetwork(const char* fileName, const char* text, ZUN_network& network, void* extension) {
    XmlNetLoader loader(network, fileName);
    std::unique_ptr<IXmlNarvoLoader> frontEnd;
    XmlBinding* binding = nullptr;
    if (extension == nullptr) {
        frontEnd = std::make_unique<XmlNarvoLoader>(loader, network, loader.NodeIds());
        binding = frontEnd->GetBinding();
    } else if (extension != kNoXmlExtension) {
        binding = static_cast<XmlBinding*>(extension);
    }
    loader.BuildGrammar(binding);
    // The network read into has no evidence, so each new arc has none to
    // propagate: relevance reasoning is off while the nodes are made.
    const ZUN_flagGuard noRelevance(network);
    return loader.Read(fileName, text);
}
