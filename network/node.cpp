/*
 * Implements the per-node record of a network. Renaming asks the owning network first and notifies
 * it afterwards. A record is built either from the definition factory or by copying a record into
 * another network. The cost layer is created lazily: a cost arc is recorded in the parent's
 * cost-children list and the child's cost-parents list, and it adds one dimension to the child's
 * cost matrix. Outcome changes of a node are replayed on the cost matrices of its cost children.
 * Helpers quote node ids for message texts.
 */
#include "network/node.h"

#include <string>
#include <utility>

#include "core/logger.h"
#include "core/status.h"
#include "core/textRoutines.h"
#include "network/network.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/submodels.h"

namespace {

// New nodes start as auxiliary in the diagnostic-type bits, with ranked and mandatory cleared.
constexpr int kDefaultNodeFlags = ZUN_DIAG_AUXILIARY;
// Bit positions match the shifts in IsRanked and IsMandatory.
constexpr int kRankedBit = 2;
constexpr int kMandatoryBit = 3;

std::unique_ptr<char[]> CopyText(const char* text) { return std::unique_ptr<char[]>(DuplicateString(text)); }

// Built once on first call and shared by every node without cost data, so GetCost never allocates
// for such nodes.
const ZUN_doubleMatrix& ZeroCostMatrix() {
    static const ZUN_doubleMatrix zero = [] {
        ZUN_doubleMatrix m;
        m.SetSize(1);
        m[0] = 0.0;
        return m;
    }();
    return zero;
}

}  // namespace

// ---- ZUN_nodeHeader ----

ZUN_nodeHeader::ZUN_nodeHeader(ZUN_node* owner, const char* id) : ZUN_header(id), owner_(owner) {}

// The copy takes the header texts, screen attributes and properties, but points at the new owner
// rather than at other's.
ZUN_nodeHeader::ZUN_nodeHeader(const ZUN_nodeHeader& other, ZUN_node* owner, bool copyDocumentation)
    : ZUN_header(other), owner_(owner), screen_(other.screen_), properties_(other.properties_) {
    if (copyDocumentation && other.documentation_)
        documentation_ = std::make_unique<ZUN_documentation>(*other.documentation_);
}

ZUN_nodeHeader::~ZUN_nodeHeader() = default;

// Calling this non-const overload allocates the documentation on a node that had none.
ZUN_documentation& ZUN_nodeHeader::Documentation() {
    if (!documentation_) documentation_ = std::make_unique<ZUN_documentation>();
    return *documentation_;
}

// Returns a shared empty object without allocating.
const ZUN_documentation& ZUN_nodeHeader::Documentation() const {
    static const ZUN_documentation none;
    return documentation_ ? *documentation_ : none;
}

int ZUN_nodeHeader::SetId(const char* newId) {
    // A non-zero status from the network leaves the id untouched.
    const int status = owner_->GetNetwork()->OnNodeIdChanging(owner_->GetHandle(), GetId(), newId);
    if (status != 0) return status;
    // The old text is copied before SetIdUnchecked replaces the stored id, so the change notice
    // can still report it; hadId keeps a null id apart from an empty one.
    const std::string oldId = GetId() != nullptr ? GetId() : "";
    const bool hadId = GetId() != nullptr;
    SetIdUnchecked(newId);
    owner_->GetNetwork()->OnNodeIdChanged(owner_->GetHandle(), hadId ? oldId.c_str() : nullptr, GetId());
    return 0;
}

// ---- ZUN_nodeCost ----

ZUN_nodeCost::ZUN_nodeCost() {
    // A node without cost parents has a single cost entry, starting at 0.0.
    costs.SetSize(1);
    costs[0] = 0.0;
}

// ---- ZUN_node ----

ZUN_node::ZUN_node(int definitionType, int handle, const char* id, ZUN_network* network)
    : network_(network),
      handle_(handle),
      target_(0),
      temporalType_(ZUN_TEMPORAL_NORMAL),
      submodel_(ZUN_ROOT_SUBMODEL),
      flags_(kDefaultNodeFlags),
      marks_(0),
      header_(this, id) {
    definition_ = ZUN_nodeDef::CreateDefinition(definitionType, network, handle, id);
    // When the factory refuses the type, value and screen defaults are skipped as well.
    if (!definition_) return;
    value_ = definition_->CreateValue();
    // Only attributes still unset take the submodel table's node defaults.
    header_.ScreenAttributes().FillUnset(network->Submodels().NodeDefaults());
}

ZUN_node::ZUN_node(const ZUN_node& other, ZUN_network* network, int options)
    : network_(network),
      handle_(other.handle_),
      target_(other.target_),
      temporalType_((options & ZUN_network::COPY_NO_TEMPORAL) ? ZUN_TEMPORAL_NORMAL : other.temporalType_),
      submodel_(other.submodel_),
      flags_(other.flags_),
      question_((options & ZUN_network::COPY_NO_DOCUMENTATION) ? nullptr : CopyText(other.question_.get())),
      marks_(other.marks_),
      parents_(other.parents_),
      children_(other.children_),
      header_(other.header_, this, (options & ZUN_network::COPY_NO_DOCUMENTATION) == 0) {
    // Definition and value are cloned against the target network; missing ones stay missing.
    if (other.definition_) definition_ = other.definition_->Clone(network);
    if (other.value_) value_ = other.value_->Clone(network);
    if (other.cost_) cost_ = std::make_unique<ZUN_nodeCost>(*other.cost_);
}

ZUN_node::~ZUN_node() {
    definition_.reset();
    value_.reset();
    cost_.reset();
    question_.reset();
}

void ZUN_node::ReplaceDefinition(std::unique_ptr<ZUN_nodeDef> definition) { definition_ = std::move(definition); }

int ZUN_node::SetSubmodel(int handle) {
    if (!network_->Submodels().IsValidHandle(handle)) return ZUN_OUT_OF_RANGE;
    submodel_ = handle;
    return 0;
}

int ZUN_node::SetSubmodelById(const char* id) {
    // A null id is refused without logging, while an unknown id is logged.
    if (id == nullptr) return ZUN_OUT_OF_RANGE;
    const int handle = network_->Submodels().FindSubmodel(id);
    if (handle < 0) return network_->Logger().LogError(ZUN_ILLEGAL_IDENTIFIER, "Unknown submodel", nullptr);
    if (!network_->Submodels().IsValidHandle(handle)) return ZUN_OUT_OF_RANGE;
    submodel_ = handle;
    return 0;
}

int ZUN_node::SetQuestion(const char* text) {
    question_ = CopyText(text);
    return 0;
}

int ZUN_node::SetDiagType(int type) {
    // Only the low two bits of type are kept, so 5 becomes 1 (observation); the ranked and
    // mandatory bits survive.
    flags_ = (flags_ & ~3) | (type & 3);
    return 0;
}

// With on as 0 or 1, the bit is cleared and then added back; flags 2 with SetRanked(1) become 6.
void ZUN_node::SetRanked(int on) { flags_ = (flags_ & ~(1 << kRankedBit)) + (on << kRankedBit); }

void ZUN_node::SetMandatory(int on) { flags_ = (flags_ & ~(1 << kMandatoryBit)) + (on << kMandatoryBit); }

int ZUN_node::ChangeTypeByName(const char* name) { return ChangeType(NodeTypeFromName(name)); }

// ---- Cost layer ----

const ZUN_intArray& ZUN_node::GetCostParents() const {
    static const ZUN_intArray empty;
    return cost_ ? cost_->costParents : empty;
}

const ZUN_intArray& ZUN_node::GetCostChildren() const {
    static const ZUN_intArray empty;
    return cost_ ? cost_->costChildren : empty;
}

const ZUN_doubleMatrix& ZUN_node::GetCost() const { return cost_ ? cost_->costs : ZeroCostMatrix(); }

ZUN_nodeCost& ZUN_node::EnsureCostData() {
    if (!cost_) cost_ = std::make_unique<ZUN_nodeCost>();
    return *cost_;
}

// Anything other than exactly one value gives ZUN_OUT_OF_RANGE. {0.0} returns 0 and creates no
// data, while {2.5} creates the data and stores 2.5.
int ZUN_node::SetCostWithoutData(int count, const double* values) {
    if (count != 1) return ZUN_OUT_OF_RANGE;
    if (values[0] != 0.0) EnsureCostData().costs[0] = values[0];
    return 0;
}

int ZUN_node::SetCost(const ZUN_doubleArray& values) {
    if (!cost_) return SetCostWithoutData(values.GetSize(), values.Items());
    // Once cost data exists, the matrix's own SetData decides what is accepted.
    return cost_->costs.SetData(values);
}

int ZUN_node::SetCost(const std::vector<double>& values) {
    if (!cost_) return SetCostWithoutData(static_cast<int>(values.size()), values.data());
    return cost_->costs.SetData(values);
}

int ZUN_node::SetCost(const ZUN_doubleMatrix& values) {
    if (!cost_) return SetCostWithoutData(values.GetSize(), values.GetItems());
    return cost_->costs.CopyValues(values);
}

// h is dereferenced unchecked. Both nodes gain cost data, and an existing arc is not looked for.
// The new dimension goes at index parents-1, ahead of the trailing size-1 dimension: a first
// parent with 3 outcomes turns [1] into 3 x 1.
int ZUN_node::AddCostParent(int h) {
    ZUN_node& parent = *network_->GetNode(h);
    ZUN_nodeCost& own = EnsureCostData();
    ZUN_nodeCost& parentCost = parent.EnsureCostData();
    parentCost.costChildren.Add(handle_);
    own.costParents.Add(h);
    return own.costs.InsertDimension(own.costParents.GetSize() - 1, parent.GetDefinition()->GetNumberOfOutcomes());
}

int ZUN_node::RemoveCostParent(int h) {
    // The parent's cost-children list is cleaned before this node's own list and matrix are
    // changed.
    if (!cost_) return ZUN_OUT_OF_RANGE;
    ZUN_node* parent = network_->GetNode(h);
    if (parent != nullptr && parent->cost_) {
        ZUN_intArray& siblings = parent->cost_->costChildren;
        const int k = siblings.IndexOf(handle_);
        if (k >= 0) siblings.RemoveAt(k);
    }
    const int position = cost_->costParents.IndexOf(h);
    if (position < 0) return cost_->costs.RemoveDimension(-2);
    cost_->costParents.RemoveAt(position);
    return cost_->costs.RemoveDimension(position);
}

int ZUN_node::CostParentPosition(const ZUN_node& child) const { return child.GetCostParents().IndexOf(handle_); }

// Every child is visited even after a failure; result keeps only the first non-zero status.
template <typename Edit>
int ZUN_node::EditCostChildren(Edit edit) {
    if (!cost_) return 0;
    int result = 0;
    for (int childHandle : cost_->costChildren) {
        ZUN_node* child = network_->GetNode(childHandle);
        if (child == nullptr || !child->cost_) continue;
        const int status = edit(child->cost_->costs, CostParentPosition(*child));
        if (result == 0) result = status;
    }
    return result;
}

int ZUN_node::OnOutcomeInserted(int pos) {
    return EditCostChildren([pos](ZUN_doubleMatrix& costs, int k) {
        const int status = costs.AddState(k);
        // InsertState runs only when AddState succeeded, giving the new state cost 0.0 at pos in
        // dimension k.
        return status != 0 ? status : costs.InsertState(k, pos, 0.0);
    });
}

int ZUN_node::OnOutcomeDeleted(int pos) {
    return EditCostChildren([pos](ZUN_doubleMatrix& costs, int k) {
        const int status = costs.DeleteState(k, pos);
        // RemoveState runs only when DeleteState succeeded.
        return status != 0 ? status : costs.RemoveState(k);
    });
}

int ZUN_node::OnOutcomesReordered(const ZUN_intArray& order) {
    return EditCostChildren([&order](ZUN_doubleMatrix& costs, int k) { return costs.ReorderStates(k, order); });
}

std::string QuotedId(const ZUN_node& node) {
    const char* id = node.GetId();
    // A null id gives "''".
    return "'" + std::string(id == nullptr ? "" : id) + "'";
}

std::string QuotedNode(const ZUN_network& network, int handle) {
    const ZUN_node* node = network.GetNode(handle);
    // A handle without a node is printed bare, for example "12".
    return node == nullptr ? std::to_string(handle) : QuotedId(*node);
}

// For example, a node with id A gives "Node 'A' is not in the plate".
std::string NotInPlateText(const ZUN_network& network, int handle) {
    return "Node " + QuotedNode(network, handle) + " is not in the plate";
}
