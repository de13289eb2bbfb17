#!/usr/bin/env python3
"""Reference model of logic sampling and likelihood weighting.

A plain model, written apart from the engine, of the two forward samplers of
belief updating over the generator model of random_reference.py: the split
of a network without targets into connected components (a component of one
node keeps its exact table), the evidence-first order of logic sampling and
the parents-first order of likelihood weighting, the draw rule (the first
outcome whose running sum is strictly greater than u, else the last), the
interleaving of components sample by sample on one stream, the rejection at
the first contradicting node and the early end of a sample of weight 0.

The two networks below are chosen so that no other step of the relevance
reduction changes them (no targets, observed nodes without children, no
evidence forced through a deterministic table); the model checks the last
point and refuses a network where it would apply.

Running it writes tests/support/sampling_golden.h, the networks and the
beliefs the engine must reproduce bit for bit:

    python3 tests/support/sampling_reference.py [output-path]
"""

import collections
import itertools
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from random_reference import Generator  # noqa: E402


# nodes: list of (states, parents, table), the table row-major, parents
# first, own states last; evidence: {node: state}.
Net = collections.namedtuple("Net", "name seed samples nodes evidence")


def children(net, i):
    return [c for c, (_, parents, _) in enumerate(net.nodes) if i in parents]


# A: root -> deterministic row -> observed leaf; an isolated root; a second
# component whose observed node comes after an unobserved one in handle order.
NET_A = Net("kTwoComponents", 20261206, 3000, [
    (2, [], [0.3, 0.7]),
    (3, [0], [1.0, 0.0, 0.0, 0.2, 0.5, 0.3]),
    (2, [1], [0.6, 0.4, 0.1, 0.9, 0.5, 0.5]),
    (3, [], [0.2, 0.3, 0.5]),
    (2, [], [0.45, 0.55]),
    (2, [4], [0.9, 0.1, 0.35, 0.65]),
    (3, [4], [0.2, 0.2, 0.6, 0.7, 0.2, 0.1]),
], {2: 1, 6: 1})

# B: one loopy component with two observed nodes of different zero shares;
# a family configuration gives the observed node m3 probability 0.
NET_B = Net("kLoopyComponent", 7, 4000, [
    (2, [], [0.4, 0.6]),
    (2, [0], [0.7, 0.3, 0.25, 0.75]),
    (3, [0], [0.5, 0.5, 0.0, 0.1, 0.3, 0.6]),
    (2, [1, 2], [1.0, 0.0, 0.6, 0.4, 0.2, 0.8, 0.3, 0.7, 0.0, 1.0, 0.5, 0.5]),
    (2, [1], [0.8, 0.2, 0.3, 0.7]),
    (2, [2], [0.15, 0.85, 0.55, 0.45, 0.95, 0.05]),
], {3: 1, 4: 0})


def column(net, i, states):
    size, parents, table = net.nodes[i]
    index = 0
    for p in parents:
        index = index * net.nodes[p][0] + states[p]
    return table[index * size:(index + 1) * size]


def check_no_forcing(net):
    """Evidence forced into a child or a parent would change the network."""
    for e, s in net.evidence.items():
        assert not children(net, e), "observed nodes must be leaves"
        size, parents, table = net.nodes[e]
        configurations = itertools.product(*(range(net.nodes[q][0]) for q in parents))
        possible = [digits for c, digits in enumerate(configurations) if table[c * size + s] != 0.0]
        for k in range(len(parents)):
            assert len({digits[k] for digits in possible}) > 1, "evidence would force a parent"


def components(net):
    mark = [0] * len(net.nodes)
    for seed in range(len(net.nodes)):
        if mark[seed]:
            continue
        pending, mark[seed] = [seed], max(mark) + 1
        while pending:
            i = pending.pop()
            for j in net.nodes[i][1] + children(net, i):
                if not mark[j]:
                    mark[j] = mark[seed]
                    pending.append(j)
    return [[i for i in range(len(mark)) if mark[i] == k] for k in range(1, max(mark, default=0) + 1)]


def parents_first(net, visit_order):
    placed, out = set(), []

    def visit(i):
        if i in placed:
            return
        for p in net.nodes[i][1]:
            visit(p)
        placed.add(i)
        out.append(i)

    for i in visit_order:
        visit(i)
    return out


def zero_share(net, i):
    table = net.nodes[i][2]
    return sum(1 for v in table if v == 0.0) / len(table)


def evidence_first(net, members):
    order = list(members)
    shares = []
    placed = 0
    for i in range(len(order)):
        node = order[i]
        if node not in net.evidence:
            continue
        order[i] = order[placed]
        own = zero_share(net, node)
        position = placed
        while position > 0 and shares[position - 1] > own:
            order[position] = order[position - 1]
            position -= 1
        order[position] = node
        shares.insert(position, own)
        placed += 1
    return parents_first(net, order)


def draw(probabilities, u):
    total = 0.0
    for k, p in enumerate(probabilities):
        total += p
        if total > u:
            return k
    return len(probabilities) - 1


def run(net, logic):
    check_no_forcing(net)
    beliefs = {}
    sampled = []
    for members in components(net):
        if len(members) == 1:
            beliefs[members[0]] = list(net.nodes[members[0]][2])
            continue
        order = evidence_first(net, members) if logic else parents_first(net, members)
        sums = {i: [0.0] * net.nodes[i][0] for i in order}
        sampled.append({"order": order, "sums": sums, "total": 0.0})
    g = Generator(net.seed)
    states = [0] * len(net.nodes)
    for _ in range(net.samples):
        for comp in sampled:
            weight = 1.0
            ended = False
            for i in comp["order"]:
                probabilities = column(net, i, states)
                if logic:
                    states[i] = draw(probabilities, g.next_double())
                    if i in net.evidence and states[i] != net.evidence[i]:
                        ended = True
                        break
                elif i in net.evidence:
                    states[i] = net.evidence[i]
                    weight *= probabilities[states[i]]
                    if weight == 0.0:
                        ended = True
                        break
                else:
                    states[i] = draw(probabilities, g.next_double())
            if ended:
                continue
            if logic:
                comp["total"] += 1
                for i in comp["order"]:
                    comp["sums"][i][states[i]] += 1
            else:
                comp["total"] += weight
                for i in comp["order"]:
                    comp["sums"][i][states[i]] += weight
    for comp in sampled:
        assert comp["total"] != 0
        for i, sums in comp["sums"].items():
            if logic:
                beliefs[i] = [int(v) / int(comp["total"]) for v in sums]
            else:
                beliefs[i] = [v / comp["total"] for v in sums]
    return [beliefs[i] for i in range(len(net.nodes))]


def write_net(out, net):
    out.append("inline const GoldenNetwork %s = {" % net.name)
    out.append("    %du, %d," % (net.seed, net.samples))
    out.append("    {")
    for states, parents, table in net.nodes:
        out.append("        {%d, {%s}, {%s}}," % (states, ", ".join(map(str, parents)),
                                                  ", ".join(repr(v) for v in table)))
    out.append("    },")
    out.append("    {%s}," % ", ".join("{%d, %d}" % kv for kv in sorted(net.evidence.items())))
    for logic in (True, False):
        out.append("    // %s" % ("logic sampling" if logic else "likelihood weighting"))
        out.append("    {")
        for row in run(net, logic):
            out.append("        {%s}," % ", ".join(v.hex() for v in row))
        out.append("    },")
    out.append("};")
    out.append("")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "sampling_golden.h")
    out = [
        "// GENERATED by tests/support/sampling_reference.py -- do not edit by hand.",
        "// Regenerate from the repository root with:",
        "//     python3 tests/support/sampling_reference.py",
        "// Two small networks, their evidence, seed and sample count, and the beliefs",
        "// of logic sampling and likelihood weighting computed by the Python model,",
        "// as exact hexadecimal doubles.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "#include <map>",
        "#include <vector>",
        "",
        "namespace sampling_golden {",
        "",
        "struct GoldenNode {",
        "    int states;",
        "    std::vector<int> parents;",
        "    std::vector<double> table;",
        "};",
        "",
        "struct GoldenNetwork {",
        "    std::uint32_t seed;",
        "    int samples;",
        "    std::vector<GoldenNode> nodes;",
        "    std::map<int, int> evidence;",
        "    std::vector<std::vector<double>> logicSampling;",
        "    std::vector<std::vector<double>> likelihoodWeighting;",
        "};",
        "",
    ]
    for net in (NET_A, NET_B):
        write_net(out, net)
    out.append("}  // namespace sampling_golden")
    out.append("")
    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(out))


if __name__ == "__main__":
    main()
