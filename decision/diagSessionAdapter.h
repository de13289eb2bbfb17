// The only way the ranking engine reads the diagnostic network it ranks for
// and hands its results back.
#pragma once

#include <utility>

#include "core/arrays.h"
#include "decision/diagRecords.h"

class ZUN_network;

class ZUN_diagSessionAdapter {
public:
    virtual ~ZUN_diagSessionAdapter() = default;

    virtual ZUN_network& Network() = 0;
    // GetDescendants of the node in that network; its status.
    virtual int Descendants(int node, ZUN_intArray& out) = 0;
    // The test-group roots (nodes whose "DIAG_TESTGROUPCOST" is "True" and
    // that have a cost child) and their cost descendants, each in cost order.
    virtual void TestGroups(ZUN_intArray& roots, ZUN_intArray& members) = 0;
    virtual const ZUN_intArray& UnperformedObservations() = 0;
    // The only pursued fault index, ZUN_OUT_OF_RANGE unless exactly one.
    virtual int PursuedFault() = 0;
    virtual const ZUN_intArray& PursuedFaults() = 0;
    // (node, outcome) of the fault at the index.
    virtual std::pair<int, int> Fault(int index) = 0;
    virtual bool DSep() = 0;
    // Switches no operation of this system sets.
    virtual bool PerformedObservations() = 0;
    virtual bool NegativeCosts() = 0;
    virtual double Alpha() = 0;
    virtual int ResultDataCount() = 0;
    virtual void AddRecord(const ZUN_diagObservationRecord& record, int flag) = 0;
    virtual void AppendData(const double* values, int count) = 0;
};
