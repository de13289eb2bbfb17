// Gives the nodes of a random CPT network (BuildRandomNetwork) other
// definition kinds, drawn per node from a list, so that writers and readers
// of formats that hold those kinds can be checked on random networks.
#pragma once

#include <cstdint>
#include <vector>

class ZUN_network;

namespace velom_test {

// Each node in handle order takes a type code drawn from `types` (CPT 18,
// truth table 20, noisy-MAX 146, noisy-adder 274, CAST 50, decision 17,
// utility 8);
// a node keeps its CPT when the drawn type does not fit it: a utility node
// must have no children and no utility parent, and noisy nodes and decisions
// need at least two states (every random node has them), and a CAST node
// stays a CPT where the type change is refused. Noisy and CAST parameters
// and utilities are random, drawn from `seed` alone (the same seed gives the
// same network on every run); a truth table keeps the largest entry of each
// CPT column. Throws std::runtime_error naming the engine call that failed.
void ApplyRandomKinds(ZUN_network& network, const std::vector<int>& types, std::uint64_t seed);

}  // namespace velom_test
