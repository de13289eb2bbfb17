// The belief-updating drivers: one entry per Bayesian-network algorithm and
// the clustering computation of the probability of evidence.
//
// Each driver computes the posteriors of the network's nodes (respecting
// targets, evidence and virtual evidence), writes them into the value
// matrices, marks those values valid and returns 0, or a negative status with
// its own message logged. The algorithm dispatch of the network calls them
// with the matrix cache already emptied.
#pragma once

class ZUN_network;

int UpdateBeliefsClustering(ZUN_network& network);
int UpdateBeliefsLogicSampling(ZUN_network& network);
int UpdateBeliefsPolytree(ZUN_network& network);
// Serves algorithm ids 3 and 5.
int UpdateBeliefsLikelihoodWeighting(ZUN_network& network);
int UpdateBeliefsAdaptiveImportance(ZUN_network& network);
int UpdateBeliefsEvidenceImportance(ZUN_network& network);
int UpdateBeliefsLearnedImportance(ZUN_network& network);
int UpdateBeliefsPropagatedImportance(ZUN_network& network);
// Loopy propagation of the evidence alone, without sampling (id 9).
int UpdateBeliefsPropagationOnly(ZUN_network& network);
int UpdateBeliefsCliqueTree(ZUN_network& network);
int UpdateBeliefsRelevanceDecomposition(ZUN_network& network);
int UpdateBeliefsRelevanceDecomposition2(ZUN_network& network);

// The probability of the current evidence by join trees over the relevant
// part of the network (the caller sets the targets); -1.0 on failure, which
// makes ProbEvidence fall back to the chain rule.
double ProbEvidenceClustering(ZUN_network& network);
