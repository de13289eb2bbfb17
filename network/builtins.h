// The engine's built-in entries of the tables the network consults: the
// speaker of every file format, the definition class of every type code and
// the solver of every algorithm id. The folders that own those classes sit
// above the network, so the network only declares RegisterEngineBuiltins; the
// engine library defines it (engine/builtins.cpp), calling each folder's own
// registration. The entries are filled once, on first use, and never change
// after; the tables made from them (ZUN_speakerFactory, ZUN_solverTable) copy
// them and may then be changed.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "network/algorithmIds.h"
#include "network/solverTable.h"
#include "network/speakerFactory.h"

class ZUN_network;
class ZUN_nodeDef;
class ZUN_nodeDefParts;

// The two makers of one definition class.
struct ZUN_definitionMakers {
    // The class in its initial state for (network, handle); id is the node's id.
    using NewMaker = std::unique_ptr<ZUN_nodeDef> (*)(ZUN_network* network, int handle, const char* id);
    // The class built from the reusable parts of a definition of another type;
    // null when the parts do not fit the class.
    using FromPartsMaker = std::unique_ptr<ZUN_nodeDef> (*)(const ZUN_nodeDefParts& parts);

    NewMaker makeNew = nullptr;
    FromPartsMaker makeFromParts = nullptr;
};

struct ZUN_engineBuiltins {
    // Speakers by format id; entry 0 unused.
    std::array<ZUN_speakerFactory::SpeakerMaker, ZUN_FORMAT_LAST + 1> speakers;
    // The speaker of XML text.
    ZUN_speakerFactory::StringSpeakerMaker stringSpeaker;
    // Definition classes by type code.
    std::map<int, ZUN_definitionMakers> definitions;
    // Solvers by algorithm id; null where none is registered.
    std::array<ZUN_networkSolver, ZUN_BN_ALGORITHM_COUNT> bayesianSolvers{};
    std::array<ZUN_networkSolver, ZUN_ID_ALGORITHM_COUNT> influenceDiagramSolvers{};

    // The makers of the type code's class; null when no class has the code.
    const ZUN_definitionMakers* FindDefinition(int typeCode) const;
};

// The engine's entries, filled by RegisterEngineBuiltins on the first call
// (once, also when several threads make the first call together).
const ZUN_engineBuiltins& EngineBuiltins();

// Fills builtins with the entries of every engine folder. Defined by the
// engine library, above every folder whose entries it gathers.
void RegisterEngineBuiltins(ZUN_engineBuiltins& builtins);
