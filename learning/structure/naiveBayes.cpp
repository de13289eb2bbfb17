/*
 * Learns a naive Bayes network from a data set. CheckData rejects unsuitable data. Learn then
 * finds the class column and builds one node per column from a copy of the data. It draws an arc
 * from the class node to every other node, matches the copy's columns to the nodes and fills the
 * tables. When no cell is missing, the tables are counted directly; if any cell is missing, EM is
 * used instead.
 */
#include "learning/structure/naiveBayes.h"

#include <string>
#include <vector>

#include "core/logger.h"
#include "core/status.h"
#include "learning/data/dataMatch.h"
#include "learning/data/dataset.h"
#include "learning/data/em.h"
#include "learning/data/estimateCpt.h"
#include "network/network.h"

int ZUN_naiveBayes::CheckData(ZUN_network& net, const ZUN_dataset& data) const {
    ZUN_logger& log = net.Logger();
    if (data.GetNumberOfVisibleRecords() < 3)
        return log.LogError(ZUN_GENERAL_ERROR, "NaiveBayes: too few data points (at least 3 needed)", nullptr);
    if (data.GetNumberOfVariables() < 2)
        return log.LogError(ZUN_GENERAL_ERROR, "NaiveBayes: too few variables (at least 2 needed)", nullptr);
    // These flags record which kinds of column have been seen among the non-constant columns. The
    // error names the first column that makes both flags true. For example, with columns discrete
    // then continuous, column 1 is named.
    bool discrete = false;
    bool continuous = false;
    for (int v = 0; v < data.GetNumberOfVariables(); ++v) {
        const char* message = nullptr;
        // Missing values are not rejected here; Learn handles them with EM.
        if (data.IsConstant(v)) {
            message = "constant variables are not allowed";
        } else {
            (data.IsDiscrete(v) ? discrete : continuous) = true;
            if (discrete && continuous) message = "mixture of discrete and continuous variables is not allowed";
        }
        if (message) {
            const std::string text = std::string("Naive Bayes: ") + message + "; variable: " + data.GetVariableId(v);
            return log.LogError(ZUN_GENERAL_ERROR, text.c_str(), nullptr);
        }
    }
    return ZUN_OK;
}

int ZUN_naiveBayes::Learn(const ZUN_dataset& data, ZUN_network& net, ZUN_progress* progress,
                          double* logLikelihood) const {
    // CheckData has already logged its message, so the status is passed on without logging again.
    const int checked = CheckData(net, data);
    if (checked != ZUN_OK) return checked;
    ZUN_logger& log = net.Logger();
    const int classColumn = data.FindVariable(classVariableId);
    if (classColumn < 0) {
        const std::string text = "NaiveBayes: class variable not found: " + classVariableId;
        return log.LogError(ZUN_OUT_OF_RANGE, text.c_str(), nullptr);
    }
    // All-continuous data pass the checks, but the nodes are made from discrete columns.
    if (!data.IsDiscrete(0))
        return log.LogError(ZUN_GENERAL_ERROR, "NaiveBayes: continuous variables are not allowed", nullptr);
    ZUN_dataset copy(data);
    // Node creation replaces the network's log: look it up afresh below.
    copy.CreateNetworkNodes(net);
    // The node is looked up by the column's id. If node creation changed that id, the lookup
    // fails.
    const int classNode = net.FindNode(data.GetVariableId(classColumn).c_str());
    if (classNode < 0)
        return net.Logger().LogError(ZUN_OUT_OF_RANGE, "NaiveBayes: could not find specified class node in dataset", nullptr);
    // Every node of the network except the class node gets the class node as a parent.
    for (int h = net.GetFirstNode(); h >= 0; h = net.GetNextNode(h))
        if (h != classNode) net.AddArc(classNode, h);
    std::vector<ZUN_dataMatch> matching;
    std::string errorText;
    const int matched = copy.MatchNetwork(net, matching, errorText);
    if (matched != ZUN_OK) return net.Logger().LogError(matched, errorText.c_str(), nullptr);
    bool missing = false;
    // The scan stops calling HasMissingValues once a missing cell has been found, because of
    // short-circuit evaluation.
    for (int v = 0; v < copy.GetNumberOfVariables(); ++v) missing = missing || copy.HasMissingValues(v);
    int status = ZUN_OK;
    if (missing) {
        // EM from uniform tables with one pseudo-record of weight.
        ZUN_em em;
        em.SetUniformizeParameters(true);
        status = em.Learn(copy, net, matching, logLikelihood, progress);
    } else {
        status = EstimateCptParameters(net, copy, matching, logLikelihood, 0.0);
    }
    // Nodes are laid out around the class node only after the tables were learned successfully.
    if (status == ZUN_OK) net.LayoutLearnedNodes(classNode);
    return status;
}
