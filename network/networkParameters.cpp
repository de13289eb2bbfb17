// Bulk changes of the nodes' parameters (random or uniform tables) and the
// replacement of the network's user-defined functions.
#include <memory>

#include "core/random.h"
#include "core/status.h"
#include "expr/userFunctions.h"
#include "network/changeGuard.h"
#include "network/network.h"
#include "network/node.h"
#include "network/nodeDef.h"
#include "network/nodeVal.h"
#include "network/temporalStructure.h"

namespace {

// One parameter change applied to a node's definition; for a plate node also
// to its temporal definitions, whose status is then the result.
class Mutator {
public:
    virtual ~Mutator() = default;
    virtual int Apply(ZUN_nodeDef& definition, bool isPlate) = 0;
};

class Randomizator : public Mutator {
public:
    explicit Randomizator(ZUN_random* generator) : generator_(generator) {}
    int Apply(ZUN_nodeDef& definition, bool isPlate) override {
        const int status = definition.Randomize(*generator_);
        if (!isPlate) return status;
        return definition.GetNetwork()->TemporalStructure().RandomizeTemporalDefinitions(definition.GetHandle(),
                                                                                          *generator_);
    }

private:
    ZUN_random* generator_;
};

class Uniformizator : public Mutator {
public:
    int Apply(ZUN_nodeDef& definition, bool isPlate) override {
        const int status = definition.MakeUniform();
        if (!isPlate) return status;
        return definition.GetNetwork()->TemporalStructure().UniformizeTemporalDefinitions(definition.GetHandle());
    }
};

void MutateNode(ZUN_node& node, Mutator& mutator) {
    // The mutators' statuses are not looked at: a definition without
    // parameters to change simply keeps what it has.
    mutator.Apply(*node.GetDefinition(), node.GetTemporalType() == ZUN_TEMPORAL_PLATE);
    ZUN_nodeVal& value = *node.GetValue();
    if (value.HasFlags(ZUN_VALUE_PROPAGATED)) value.ClearPropagatedEvidence();
}

// Every node in handle order, or the listed handles up to the first bad one,
// in one change batch with relevance reasoning off.
void MutateParameters(ZUN_network& network, Mutator& mutator, const std::vector<int>* nodes) {
    ZUN_changeGuard guard(network, true);
    ZUN_flagGuard relevanceOff(network);
    if (nodes == nullptr) {
        for (int h = network.GetFirstNode(); h >= 0; h = network.GetNextNode(h)) MutateNode(*network.GetNode(h), mutator);
        return;
    }
    for (int h : *nodes) {
        if (!network.IsValidNodeHandle(h)) return;
        MutateNode(*network.GetNode(h), mutator);
    }
}

bool IsDecisionOrUtilityType(int type) { return type == ZUN_TABLE || type == ZUN_LIST || type == ZUN_MAU; }

}  // namespace

int ZUN_network::RandomizeParameters(ZUN_random* generator, const std::vector<int>* nodes) {
    Randomizator randomizator(generator != nullptr ? generator : &GetRandomGenerator());
    MutateParameters(*this, randomizator, nodes);
    return 0;
}

int ZUN_network::UniformizeParameters(const std::vector<int>* nodes) {
    Uniformizator uniformizator;
    MutateParameters(*this, uniformizator, nodes);
    return 0;
}

bool ZUN_network::HasDecisionOrUtilityNodes() const {
    for (const auto& node : nodes_)
        if (node && IsDecisionOrUtilityType(node->GetDefinition()->GetType())) return true;
    return false;
}

void ZUN_network::GetExtFunctionList(std::vector<std::string>& out, bool all) const {
    out.clear();
    if (extFunctions_) extFunctions_->GetDefinitions(out, all);
}

int ZUN_network::SetExtFunctions(const std::vector<std::string>& definitions, int& functionIndex, int& position,
                                 std::string& message) {
    auto functions = std::make_unique<ZUN_extFunctionContainer>();
    if (!functions->SetDefinitions(definitions, functionIndex, position, message)) return ZUN_INVALID_VALUE;
    for (auto& node : nodes_) {
        if (!node || node->GetDefinition()->CheckExtFunctions(*functions, functionIndex, message) == 0) continue;
        position = 0;
        message += " in node ";
        message += node->GetId();
        return ZUN_INVALID_VALUE;
    }
    for (auto& node : nodes_)
        if (node) node->GetDefinition()->RebindExtFunctions(*functions);
    extFunctions_ = std::move(functions);
    ClearMatrixCache();
    InvalidateValuesWithoutEvidence();
    return 0;
}
