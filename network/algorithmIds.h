#pragma once

// The algorithm ids a network keeps for its belief updates
// (SetDefaultBNAlgorithm, SetDefaultIDAlgorithm) and the update dispatch
// reads. The values are part of the public contract (the Java binding passes
// them) and never change.

// Bayesian-network algorithms.
enum ZUN_bayesianAlgorithm : int {
    ZUN_BN_CLUSTERING = 0,                  // join tree per relevant component
    ZUN_BN_LOGIC_SAMPLING = 1,              // forward sampling, samples against the evidence dropped
    ZUN_BN_POLYTREE = 2,                    // message passing on singly connected networks
    ZUN_BN_LIKELIHOOD_WEIGHTING = 3,        // evidence not drawn, samples weighted by its likelihood
    ZUN_BN_ADAPTIVE_IMPORTANCE = 4,         // importance tables re-estimated from the samples
    ZUN_BN_LIKELIHOOD_WEIGHTING_2 = 5,      // a second id of likelihood weighting
    ZUN_BN_EVIDENCE_IMPORTANCE = 6,         // proposal built from the evidence below each node
    ZUN_BN_LEARNED_IMPORTANCE = 7,          // importance tables learned in a first phase
    ZUN_BN_PROPAGATED_IMPORTANCE = 8,       // importance sampling after an evidence pre-propagation
    ZUN_BN_PROPAGATED_IMPORTANCE_2 = 9,     // the evidence pre-propagation alone
    ZUN_BN_CLIQUE_TREE = 10,                // the second join-tree algorithm
    ZUN_BN_RELEVANCE_DECOMPOSITION = 11,    // batches of targets solved by clustering
    ZUN_BN_RELEVANCE_DECOMPOSITION_2 = 12,  // the variant of relevance decomposition
    ZUN_BN_ALGORITHM_COUNT = 13,
};

// Influence-diagram algorithms.
enum ZUN_influenceDiagramAlgorithm : int {
    ZUN_ID_POLICY_EVALUATION = 0,  // Cooper's policy evaluation
    ZUN_ID_BEST_POLICY = 1,        // Shachter's best policy
    ZUN_ID_ALGORITHM_COUNT = 2,
};
