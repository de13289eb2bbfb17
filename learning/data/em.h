// ZUN_em: parameter learning by expectation maximisation. The object is its
// option record; Learn checks the request and hands it to the discrete
// algorithm (emDiscrete.cpp) or to the continuous one (emContinuous.cpp).
// Learning changes only the learnable nodes: every node but the fixed ones.
// All messages go to the network's error log.
#pragma once

#include <vector>

#include "learning/data/dataMatch.h"

class ZUN_dataset;
class ZUN_doubleMatrix;
class ZUN_network;
class ZUN_progress;

class ZUN_em {
public:
    // ZUN_INVALID_VALUE (nothing changed) while uniformize or randomize is set.
    int SetEqSampleSize(float size);
    float GetEqSampleSize() const { return equivalentSampleSize_; }
    // Switching either on clears the other and sets the sample size to 1.0.
    void SetRandomizeParameters(bool on);
    bool GetRandomizeParameters() const { return randomize_; }
    void SetUniformizeParameters(bool on);
    bool GetUniformizeParameters() const { return uniformize_; }

    // 0 draws the seed from the clock.
    int seed = 0;
    // Relevance reasoning of the working copy that runs the inference.
    bool relevance = false;
    // For dynamic networks, the slice count from each record's data.
    bool autoSlices = true;
    // Exponent of the step size of LearnWithRate, and the step count an
    // update must exceed.
    float learningRate = 0.6f;
    int updateThreshold = 1;

    // 0, or the status of the first failed check or of the algorithm; the
    // score (log-likelihood of the data) is written at convergence. Entry
    // failures change nothing.
    int Learn(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
              const std::vector<int>& fixedNodes, double* score, ZUN_progress* progress) const;
    int Learn(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
              double* score, ZUN_progress* progress) const;

    // 0, or ZUN_OUT_OF_RANGE (logged) naming the index of the first fixed handle that names no node.
    static int CheckFixedNodes(ZUN_network& network, const std::vector<int>& fixedNodes);
    // One flag per handle up to the last: set for every node, cleared for the fixed ones.
    static std::vector<bool> GetLearnableNodes(const ZUN_network& network, const std::vector<int>& fixedNodes);

    // The discrete algorithm (checks done).
    int LearnDiscrete(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                      const std::vector<int>& fixedNodes, double* score, ZUN_progress* progress) const;

    // The continuous algorithm (checks done): ZUN_INVALID_VALUE "EM: missing values not
    // allowed for continuous case\n" for a missing cell anywhere; else each
    // learnable matched node gets its least-squares equation (emContinuous.h),
    // and the score 0.0.
    static int LearnContinuous(const ZUN_dataset& data, ZUN_network& network,
                               const std::vector<ZUN_dataMatch>& matching, const std::vector<int>& fixedNodes,
                               double* score);

    // One pass over the records: after each record's expectation pass, once
    // the step count k (the record's position plus the truncated sample
    // size) is above the update threshold, every learnable table moves to
    // (1 - k^-a) x itself + k^-a x the expected counts since the last update
    // (a the learning rate, 0.5 < a <= 1) and is written into the network.
    // The score receives 0.0 after every record. Checks as Learn's, except
    // that there is no empty-matching check and unsupported node types end
    // with the mix message (ZUN_INVALID_VALUE).
    int LearnWithRate(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                      const std::vector<int>& fixedNodes, double* score, ZUN_progress* progress) const;
    int LearnWithRate(const ZUN_dataset& data, ZUN_network& network, const std::vector<ZUN_dataMatch>& matching,
                      double* score, ZUN_progress* progress) const;
    int LearnDiscreteWithRate(const ZUN_dataset& data, ZUN_network& network,
                              const std::vector<ZUN_dataMatch>& matching, const std::vector<int>& fixedNodes,
                              double* score, ZUN_progress* progress) const;

    // One expectation pass over the network's present evidence: each node's
    // expected family counts added into counts[h][0] (a table laid out like
    // its CPT). relevance only chooses the ZUN_IMPOSSIBLE_EVIDENCE message. 0, ZUN_GENERAL_ERROR, ZUN_OUT_OF_MEMORY or ZUN_IMPOSSIBLE_EVIDENCE.
    static int UpdateCounts(ZUN_network& network, bool relevance,
                            const std::vector<std::vector<ZUN_doubleMatrix*>>& counts);

private:
    // Start parameters over the learnable nodes (all nodes without fixed ones).
    void SetStartParameters(ZUN_network& network, const std::vector<int>& fixedNodes) const;

    float equivalentSampleSize_ = 0.0f;
    bool uniformize_ = false;
    bool randomize_ = true;
};
