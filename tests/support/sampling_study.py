#!/usr/bin/env python3
"""The importance samplers of sampling_reference.py on a public network.

Reads an XMLBIF network and its bnlearn evidence file itself, removes the
arcs that leave observed nodes (each child's table taken at the observed
state), as relevance reduction does before sampling, and runs likelihood
weighting, adaptive importance sampling and evidence importance sampling of
the reference model at the given sample counts. Each result is compared with
exact posteriors read from a file of "node<TAB>p0<TAB>p1..." lines (written by
`scripts/bench sampling --exact NAME`): the largest and the mean absolute
error over the unobserved states.

    python3 tests/support/sampling_study.py NETWORK.xml NETWORK.evid EXACT.tsv
        [--samples N...] [--seeds S...] [--algorithms 3 4 6]

The other steps of relevance reduction (absorbing roots, pushing evidence
through deterministic tables) are left out: they change which draws a
sample makes, not what the estimators converge to.
"""

import argparse
import os
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sampling_reference as model  # noqa: E402
from random_reference import Generator  # noqa: E402


def read_xmlbif(path):
    root = ElementTree.parse(path).getroot().find("NETWORK")
    names, outcomes = [], {}
    for variable in root.findall("VARIABLE"):
        name = variable.find("NAME").text.strip()
        names.append(name)
        outcomes[name] = [o.text.strip() for o in variable.findall("OUTCOME")]
    index = {name: i for i, name in enumerate(names)}
    parents, tables = [[] for _ in names], [None] * len(names)
    for definition in root.findall("DEFINITION"):
        i = index[definition.find("FOR").text.strip()]
        parents[i] = [index[g.text.strip()] for g in definition.findall("GIVEN")]
        tables[i] = [float(v) for v in definition.find("TABLE").text.split()]
    return names, outcomes, parents, tables


def read_evidence(path, names, outcomes):
    evidence = {}
    index = {name: i for i, name in enumerate(names)}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\r\n")
        if not line or line.startswith("#"):
            continue
        node, state = line.split("\t")
        evidence[index[node]] = outcomes[node].index(state)
    return evidence


def without_arcs_from_evidence(names, outcomes, parents, tables, evidence):
    """Each child of an observed node keeps the slice of its table at the
    observed state and loses that parent."""
    nodes = []
    for i, name in enumerate(names):
        size = len(outcomes[name])
        ps, table = list(parents[i]), list(tables[i])
        for k in reversed(range(len(ps))):
            if ps[k] not in evidence:
                continue
            sizes = [len(outcomes[names[p]]) for p in ps] + [size]
            inner = 1
            for d in sizes[k + 1:]:
                inner *= d
            outer = len(table) // (inner * sizes[k])
            state = evidence[ps[k]]
            table = [table[(o * sizes[k] + state) * inner + r] for o in range(outer) for r in range(inner)]
            del ps[k]
        nodes.append((size, ps, table))
    return nodes


def read_exact(path, names):
    index = {name: i for i, name in enumerate(names)}
    exact = {}
    for line in open(path, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if fields[0] in index:
            exact[index[fields[0]]] = [float(v) for v in fields[1:]]
    return exact


def errors(exact, beliefs):
    """The largest and the mean absolute error, and (node, state) of the largest."""
    largest, total, count, worst = 0.0, 0.0, 0, (0, 0)
    for i, values in exact.items():
        for k, (a, b) in enumerate(zip(values, beliefs[i])):
            if abs(a - b) > largest:
                largest, worst = abs(a - b), (i, k)
            total += abs(a - b)
            count += 1
    return largest, total / max(count, 1), worst


def likelihood_weighting(net, samples, generator, sizes):
    beliefs, sampled = model.sampled_components(net, False)
    states = [0] * len(net.nodes)
    for _ in range(samples):
        for comp in sampled:
            weight = 1.0
            for i in comp["order"]:
                size, _, table = net.nodes[i]
                c = model.column_index(net, i, states)
                if i in net.evidence:
                    states[i] = net.evidence[i]
                    weight *= table[c + states[i]]
                    if weight == 0.0:
                        break
                else:
                    states[i] = model.draw(table[c:c + size], generator.next_double())
            if weight == 0.0:
                continue
            comp["total"] += weight
            comp["squares"] += weight * weight
            for i in comp["order"]:
                comp["sums"][i][states[i]] += weight
    return model.finish(net, beliefs, sampled, sizes)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("network")
    parser.add_argument("evidence")
    parser.add_argument("exact")
    parser.add_argument("--samples", type=int, nargs="+", default=[10000, 100000])
    parser.add_argument("--seeds", type=int, nargs="+", default=[1])
    parser.add_argument("--algorithms", nargs="+", default=["3", "4", "6"], choices=["3", "4", "6"],
                        help="3 likelihood weighting, 4 adaptive importance, 6 evidence importance")
    args = parser.parse_args()
    names, outcomes, parents, tables = read_xmlbif(args.network)
    evidence = read_evidence(args.evidence, names, outcomes)
    exact = read_exact(args.exact, names)
    net = model.Net(os.path.basename(args.network), 1, 0,
                    without_arcs_from_evidence(names, outcomes, parents, tables, evidence), evidence)
    samplers = {"3": likelihood_weighting,
                "4": lambda n, s, g, sizes: model.adaptive_importance(n, s, g, False, sizes),
                "6": lambda n, s, g, sizes: model.evidence_importance(n, s, g, False, sizes)}
    for algorithm in args.algorithms:
        for samples in args.samples:
            for seed in args.seeds:
                started = time.time()
                sizes = []
                beliefs = samplers[algorithm](net, samples, Generator(seed), sizes)
                largest, mean, (node, state) = errors(exact, beliefs)
                print("id %s %8d samples seed %d  max %.4f  mean %.5f  worst %s state %d: %.4f, exact %.4f; "
                      "smallest effective sample size %.1f  (%.0f s)"
                      % (algorithm, samples, seed, largest, mean, names[node], state, beliefs[node][state],
                         exact[node][state], min(sizes, default=0.0), time.time() - started), flush=True)


if __name__ == "__main__":
    main()
