// The belief-updating drivers of this folder as built-in entries of the
// network's solver table, and the kind of update a network needs.
#pragma once

struct ZUN_engineBuiltins;

// What kind of update a network needs, read from its nodes in handle order.
class ZUN_updateKind {
public:
    enum Kind {
        BAYESIAN_NETWORK,
        EQUATION_NETWORK,
        INFLUENCE_DIAGRAM,
        INFLUENCE_DIAGRAM_WITH_EQUATIONS,
        DYNAMIC_NETWORK,
    };

    // Takes the next node; false when the node ends the visit (a plate node
    // hands the whole update to the temporal structure).
    bool AddNode(int temporalType, int definitionType);
    Kind Get() const;

private:
    bool dynamic_ = false;
    bool hasEquations_ = false;
    bool hasDecisionNodes_ = false;
};

// Puts a driver under every Bayesian algorithm id (ZUN_BN_LIKELIHOOD_WEIGHTING
// and ZUN_BN_LIKELIHOOD_WEIGHTING_2 share one).
void RegisterInferenceDrivers(ZUN_engineBuiltins& builtins);
