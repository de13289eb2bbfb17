#!/usr/bin/env python3
"""Reference model of the forward and importance samplers.

A plain model, written apart from the engine, of the two forward samplers of
belief updating over the generator model of random_reference.py: the split
of a network without targets into connected components (a component of one
node keeps its exact table), the evidence-first order of logic sampling and
the parents-first order of likelihood weighting, the draw rule (the first
outcome whose running sum is strictly greater than u, else the last), the
interleaving of components sample by sample on one stream, the rejection at
the first contradicting node and the early end of a sample of weight 0.

It also models the two importance samplers on the same set-up: adaptive
importance sampling (importance tables that start as the conditional tables
and are re-estimated every 100 samples as the mean of the normalised learned
table and the conditional table, the learned table keeping its normalised
values; weights e * P/Q; samples outer, components inner) and evidence
importance sampling (the backward walk from every observed node with parents
that draws its unassigned parents from its normalised likelihood, then the
forward pass; components outer, samples inner).

The two networks below are chosen so that no other step of the relevance
reduction changes them (no targets, observed nodes without children, no
evidence forced through a deterministic table); the model checks the last
point and refuses a network where it would apply.

Running it writes tests/support/sampling_golden.h, the networks and the
beliefs the engine must reproduce bit for bit:

    python3 tests/support/sampling_reference.py [output-path]

Its samplers also run on a network read from an XMLBIF file with a bnlearn
evidence file (see sampling_study.py).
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

# C: extreme tables in three components. Near-deterministic rows; the
# evidence on n2 and n3 has probability below 1e-10; n2 and n3 are two
# observed children of one parent, so the second walk finds the parent drawn;
# n6 is impossible in one configuration of its two parents; n7 stands alone.
NET_C = Net("kExtremeTables", 99, 3000, [
    (3, [], [0.999999, 5e-07, 5e-07]),
    (2, [0], [1.0 - 1e-09, 1e-09, 0.5, 0.5, 1e-12, 1.0 - 1e-12]),
    (2, [1], [1.0 - 2e-06, 2e-06, 0.9999, 0.0001]),
    (2, [1], [0.99999, 1e-05, 0.999, 0.001]),
    (2, [], [0.01, 0.99]),
    (2, [], [0.5, 0.5]),
    (3, [4, 5], [0.5, 0.5, 0.0, 0.2, 0.7, 0.1, 1e-07, 0.3, 0.7 - 1e-07, 0.0, 1e-08, 1.0 - 1e-08]),
    (4, [], [0.1, 0.2, 0.3, 0.4]),
], {2: 1, 3: 1, 6: 2})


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


def column_index(net, i, states):
    size, parents, _ = net.nodes[i]
    index = 0
    for p in parents:
        index = index * net.nodes[p][0] + states[p]
    return index * size


def normalise_columns(table, size):
    """Each column of `size` entries, as the table normalisation does it:
    kept when it sums to exactly 1, uniform when it sums to 0, else every
    entry multiplied by the reciprocal of the sum."""
    for start in range(0, len(table), size):
        total = 0.0
        for k in range(start, start + size):
            total += table[k]
        if total == 1.0:
            continue
        scale = 1.0 / total if total != 0.0 else 0.0
        for k in range(start, start + size):
            table[k] = 1.0 / size if total == 0.0 else table[k] * scale


def sampled_components(net, check=True):
    """The components of more than one node in parents-first order; the
    single-node ones keep their exact table."""
    if check:
        check_no_forcing(net)
    beliefs, sampled = {}, []
    for members in components(net):
        if len(members) == 1:
            beliefs[members[0]] = list(net.nodes[members[0]][2])
            continue
        order = parents_first(net, members)
        sampled.append({"order": order, "sums": {i: [0.0] * net.nodes[i][0] for i in order}, "total": 0.0,
                        "squares": 0.0})
    return beliefs, sampled


def finish(net, beliefs, sampled, sizes=None):
    """The beliefs of every node; `sizes`, when given, receives each sampled
    component's effective sample size (sum of weights squared over the sum
    of squared weights)."""
    for comp in sampled:
        if sizes is not None:
            sizes.append(comp["total"] ** 2 / comp["squares"] if comp["squares"] else 0.0)
        assert comp["total"] != 0
        for i, sums in comp["sums"].items():
            beliefs[i] = [v / comp["total"] for v in sums]
    return [beliefs[i] for i in range(len(net.nodes))]


def adaptive_importance(net, samples=None, generator=None, check=True, sizes=None):
    beliefs, sampled = sampled_components(net, check)
    importance = {i: list(net.nodes[i][2]) for comp in sampled for i in comp["order"]}
    learned = {i: [0.0] * len(net.nodes[i][2]) for comp in sampled for i in comp["order"]}
    g = generator or Generator(net.seed)
    states = [0] * len(net.nodes)
    for n in range(net.samples if samples is None else samples):
        reestimate = n != 0 and n % 100 == 0
        for comp in sampled:
            e, r, ended = 1.0, 1.0, False
            for i in comp["order"]:
                size, _, table = net.nodes[i]
                c = column_index(net, i, states)
                if i in net.evidence:
                    states[i] = net.evidence[i]
                    e *= table[c + states[i]]
                    if e == 0.0:
                        ended = True
                        break
                    continue
                q = importance[i]
                states[i] = draw(q[c:c + size], g.next_double())
                if q[c + states[i]] != 0.0:
                    r *= table[c + states[i]] / q[c + states[i]]
                if r == 0.0:
                    ended = True
                    break
            if ended:
                continue
            w = e * r
            comp["total"] += w
            comp["squares"] += w * w
            for i in comp["order"]:
                comp["sums"][i][states[i]] += w
                learned[i][column_index(net, i, states) + states[i]] += w
            if reestimate:
                for i in comp["order"]:
                    size, _, table = net.nodes[i]
                    normalise_columns(learned[i], size)
                    importance[i] = [a + b for a, b in zip(learned[i], table)]
                    normalise_columns(importance[i], size)
    return finish(net, beliefs, sampled, sizes)


def walk_weighted(net, j, states, marks, g, weight):
    """The walk from the observed node j; the weight times each walked
    node's likelihood sum, 0.0 when the sample must be dropped."""
    x = j
    while True:
        size, parents, table = net.nodes[x]
        # The walk also ends at a node left without a state (only a draw whose
        # running sum never passed u, through rounding, leaves one).
        if marks[x] == 20 or not parents or states[x] < 0:
            return weight
        unassigned = [k for k, p in enumerate(parents) if states[p] < 0]
        if unassigned:
            marks[x] = 20
            # The slice at x's state and the assigned parents' states, over
            # the unassigned parents in parent order, the last one fastest.
            dims = [net.nodes[parents[k]][0] for k in unassigned]
            sub = []
            for digits in itertools.product(*(range(d) for d in dims)):
                config = [states[p] for p in parents]
                for k, digit in zip(unassigned, digits):
                    config[k] = digit
                index = 0
                for p, value in zip(parents, config):
                    index = index * net.nodes[p][0] + value
                sub.append(table[index * size + states[x]])
            total = 0.0
            for v in sub:
                total += v
            if total != 0.0:
                sub = [v / total for v in sub]
            weight *= total
            if weight == 0.0:
                return 0.0
            u = g.next_double()
            running = 0.0
            for f, v in enumerate(sub):
                running += v
                if running > u:
                    for k, d in zip(reversed(unassigned), reversed(dims)):
                        states[parents[k]] = f % d
                        f //= d
                    break
        x = parents[0]


def evidence_importance(net, samples=None, generator=None, check=True, sizes=None):
    beliefs, sampled = sampled_components(net, check)
    g = generator or Generator(net.seed)
    states = [0] * len(net.nodes)
    marks = [0] * len(net.nodes)
    for comp in sampled:
        for _ in range(net.samples if samples is None else samples):
            for i in comp["order"]:
                states[i] = net.evidence.get(i, -1)
                marks[i] = 0
            weight = 1.0
            for j in comp["order"]:
                if j in net.evidence and net.nodes[j][1]:
                    weight = walk_weighted(net, j, states, marks, g, weight)
                    if weight == 0.0:
                        break
            if weight == 0.0:
                continue
            for i in comp["order"]:
                size, _, table = net.nodes[i]
                c = column_index(net, i, states)
                if states[i] < 0:
                    states[i] = draw(table[c:c + size], g.next_double())
                elif marks[i] != 20:
                    weight *= table[c + states[i]]
                    if weight == 0.0:
                        break
            if weight == 0.0:
                continue
            comp["total"] += weight
            comp["squares"] += weight * weight
            for i in comp["order"]:
                comp["sums"][i][states[i]] += weight
    return finish(net, beliefs, sampled, sizes)


NO_LOGIC_SAMPLING = {"kExtremeTables"}


def write_net(out, net):
    out.append("inline const GoldenNetwork %s = {" % net.name)
    out.append("    %du, %d," % (net.seed, net.samples))
    out.append("    {")
    for states, parents, table in net.nodes:
        out.append("        {%d, {%s}, {%s}}," % (states, ", ".join(map(str, parents)),
                                                  ", ".join(repr(v) for v in table)))
    out.append("    },")
    out.append("    {%s}," % ", ".join("{%d, %d}" % kv for kv in sorted(net.evidence.items())))
    samplers = [("logic sampling", lambda: run(net, True)), ("likelihood weighting", lambda: run(net, False)),
                ("adaptive importance sampling", lambda: adaptive_importance(net)),
                ("evidence importance sampling", lambda: evidence_importance(net))]
    for name, sampler in samplers:
        out.append("    // %s" % name)
        if name == "logic sampling" and net.name in NO_LOGIC_SAMPLING:
            out.append("    {},  // evidence too unlikely for any sample to be accepted")
            continue
        out.append("    {")
        for row in sampler():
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
        "// Three small networks, their evidence, seed and sample count, and the",
        "// beliefs of logic sampling, likelihood weighting, adaptive importance",
        "// sampling and evidence importance sampling computed by the Python model,",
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
        "    std::vector<std::vector<double>> adaptiveImportance;",
        "    std::vector<std::vector<double>> evidenceImportance;",
        "};",
        "",
    ]
    for net in (NET_A, NET_B, NET_C):
        write_net(out, net)
    out.append("}  // namespace sampling_golden")
    out.append("")
    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(out))


if __name__ == "__main__":
    main()
