#!/usr/bin/env python3
"""Reference model of the engine's pseudo-random generator.

A plain, step-by-step model of the JKISS generator with its seeding hash,
uniform, integer and polar-normal conversions.  It is kept deliberately
independent of the C++ engine code: it advances the state one step at a time
(never by composed constants) and uses Python integers masked to 32 bits.

Running it writes tests/support/random_golden.h, the golden streams that
tests/core/random_test.cpp checks the engine against bit by bit:

    python3 tests/support/random_reference.py [output-path]

Only the standard library is used.
"""

import math
import os
import struct
import sys

MASK32 = 0xFFFFFFFF


def u32(value):
    return value & MASK32


def jenkins_hash(a):
    """Robert Jenkins' 32-bit integer hash."""
    a = u32(a)
    a = u32(u32(a + 0x7ED55D16) + u32(a << 12))
    a = u32((a ^ 0xC761C23C) ^ (a >> 19))
    a = u32(u32(a + 0x165667B1) + u32(a << 5))
    a = u32(u32(a + 0xD3A2646C) ^ u32(a << 9))
    a = u32(u32(a + 0xFD7046C5) + u32(a << 3))
    a = u32((a ^ 0xB55A4F09) ^ (a >> 16))
    return a


class Generator:
    def __init__(self, seed):
        if seed == 0:
            raise ValueError("the model only covers non-zero (repeatable) seeds")
        self.has_spare = False
        self.spare = 0.0
        self.x = 123456789
        self.y = 987654321
        self.z = 43219876
        self.c = 6543217
        k1 = jenkins_hash(seed)
        self.x ^= k1
        k2 = jenkins_hash(k1 ^ 0xA5A5A5A5)
        self.y ^= k2
        k3 = jenkins_hash(k2 ^ 0xFF1122EE)
        self.z ^= k3
        self.skip(7)

    def step(self):
        self.x = u32(314527869 * self.x + 1234567)
        self.y = u32(self.y ^ (self.y << 5))
        self.y = self.y ^ (self.y >> 7)
        self.y = u32(self.y ^ (self.y << 22))
        t = 4294584393 * self.z + self.c
        self.z = t & MASK32
        self.c = (t >> 32) & MASK32
        return u32(self.x + self.y + self.z)

    def skip(self, n):
        for _ in range(max(n, 0)):
            self.step()

    def next_double(self):
        r1 = self.step()
        r2 = self.step()
        a = r1 >> 6
        b = r2 >> 5
        # a * 2^27 + b < 2^53, so the integer converts to a double exactly and
        # the division by 2^53 is exact.
        return float(a * 134217728 + b) / 9007199254740992.0

    def next_double_range(self, a, b):
        return a + self.next_double() * (b - a)

    def next_int(self, n):
        return self.step() % n

    def sample_normal(self, mean, sd):
        if sd < 0:
            return math.nan
        if self.has_spare:
            self.has_spare = False
            return self.spare * sd + mean
        while True:
            p = 2.0 * self.next_double() - 1.0
            q = 2.0 * self.next_double() - 1.0
            w = p * p + q * q
            if 0.0 < w < 1.0:
                break
        f = math.sqrt(-2.0 * math.log(w) / w)
        self.spare = q * f
        self.has_spare = True
        return p * f * sd + mean

    def next_distribution(self, n):
        values = []
        for _ in range(n):
            u = self.next_double()
            while u == 0.0:
                u = self.next_double()
            values.append(u)
        total = 0.0
        for u in values:
            total += u
        return [u / total for u in values]


# ---------------------------------------------------------------------------
# Streams written to the golden header.

SEEDS = [1, 42, 0x9E3779B9, 0xFFFFFFFF]
DRAWS = 1000

INT_BOUNDS = [1, 2, 3, 6, 7, 10, 100, 1000, 65536, 1000003, 2147483647]
NORMAL_MEANS = [0.0, 1.5, -2.25, 10.0, -0.125]
NORMAL_SDS = [1.0, 0.5, 2.0, 0.0, 3.75, -1.0, 1.25]
RANGE_LOWS = [0.0, -1.0, 2.5, -1000.0, 1e-3]
RANGE_HIGHS = [1.0, 1.0, 5.0, 1000.0, 7.0, -3.0]
DISTRIBUTION_SIZES = [1, 2, 3, 4, 5, 6, 7, 9]
DISTRIBUTION_CALLS = 150
SKIP_COUNTS = list(range(0, 21)) + [-1, -5, 31, 64, 100, 999, 1000, 12345]
MIXED_OPS = 1200


def schedule(values, count):
    return [values[k % len(values)] for k in range(count)]


def double_bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


# Operation codes of the mixed stream; kept in step with the test.
OP_NEXT, OP_DOUBLE, OP_INT6, OP_NORMAL_A, OP_NORMAL_B, OP_SKIP3, OP_RANGE = range(7)
MIXED_PATTERN = [OP_NORMAL_A, OP_NEXT, OP_DOUBLE, OP_NORMAL_B, OP_INT6, OP_NORMAL_A,
                 OP_SKIP3, OP_NORMAL_B, OP_RANGE, OP_NORMAL_A, OP_NORMAL_A, OP_NEXT, OP_NORMAL_B]


def mixed_stream(seed, count):
    g = Generator(seed)
    out = []
    for k in range(count):
        op = MIXED_PATTERN[k % len(MIXED_PATTERN)]
        if op == OP_NEXT:
            out.append(g.step())
        elif op == OP_DOUBLE:
            out.append(double_bits(g.next_double()))
        elif op == OP_INT6:
            out.append(g.next_int(6))
        elif op == OP_NORMAL_A:
            out.append(double_bits(g.sample_normal(0.0, 1.0)))
        elif op == OP_NORMAL_B:
            out.append(double_bits(g.sample_normal(3.0, 0.25)))
        elif op == OP_SKIP3:
            g.skip(3)
            out.append(0)
        elif op == OP_RANGE:
            out.append(double_bits(g.next_double_range(-4.0, 4.0)))
    return out


def streams_for_seed(seed):
    g = Generator(seed)
    nexts = [g.step() for _ in range(DRAWS)]

    g = Generator(seed)
    doubles = [double_bits(g.next_double()) for _ in range(DRAWS)]

    g = Generator(seed)
    ints = [g.next_int(n) for n in schedule(INT_BOUNDS, DRAWS)]

    g = Generator(seed)
    means = schedule(NORMAL_MEANS, DRAWS)
    sds = schedule(NORMAL_SDS, DRAWS)
    normals = [double_bits(g.sample_normal(m, s)) for m, s in zip(means, sds)]

    g = Generator(seed)
    ranges = [double_bits(g.next_double_range(a, b))
              for a, b in zip(schedule(RANGE_LOWS, DRAWS), schedule(RANGE_HIGHS, DRAWS))]

    g = Generator(seed)
    distributions = []
    for n in schedule(DISTRIBUTION_SIZES, DISTRIBUTION_CALLS):
        distributions.extend(double_bits(v) for v in g.next_distribution(n))

    skips = []
    for k in SKIP_COUNTS:
        g = Generator(seed)
        g.skip(k)
        skips.append(g.step())

    return {
        "Next": nexts,
        "DoubleBits": doubles,
        "Int": ints,
        "NormalBits": normals,
        "RangeBits": ranges,
        "DistributionBits": distributions,
        "AfterSkip": skips,
        "Mixed": mixed_stream(seed, MIXED_OPS),
    }


# ---------------------------------------------------------------------------
# Header writer.

def c_double(value):
    text = repr(float(value))
    if "e" not in text and "." not in text and "inf" not in text and "nan" not in text:
        text += ".0"
    return text


def format_rows(items, per_line, indent):
    lines = []
    for start in range(0, len(items), per_line):
        lines.append(indent + ", ".join(items[start:start + per_line]) + ",")
    return "\n".join(lines)


def write_list(out, ctype, name, items, per_line):
    out.append("inline constexpr %s %s[%d] = {" % (ctype, name, len(items)))
    out.append(format_rows(items, per_line, "    "))
    out.append("};")
    out.append("")


def write_table(out, ctype, name, rows, formatter, per_line):
    width = len(rows[0])
    out.append("inline constexpr %s %s[kSeedCount][%d] = {" % (ctype, name, width))
    for seed, row in zip(SEEDS, rows):
        out.append("    {  // seed %d" % seed)
        out.append(format_rows([formatter(v) for v in row], per_line, "        "))
        out.append("    },")
    out.append("};")
    out.append("")


def hex32(value):
    return "0x%08xu" % value


def hex64(value):
    return "0x%016xull" % value


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "random_golden.h")

    per_seed = [streams_for_seed(s) for s in SEEDS]

    out = []
    out.append("// GENERATED by tests/support/random_reference.py -- do not edit by hand.")
    out.append("// Regenerate from the repository root with:")
    out.append("//     python3 tests/support/random_reference.py")
    out.append("// Golden streams of the pseudo-random generator for a few non-zero seeds,")
    out.append("// produced by an independent Python model; doubles are stored as their")
    out.append("// IEEE-754 bit patterns so that they can be compared exactly.")
    out.append("#pragma once")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace random_golden {")
    out.append("")
    out.append("inline constexpr int kSeedCount = %d;" % len(SEEDS))
    out.append("inline constexpr int kDraws = %d;" % DRAWS)
    out.append("inline constexpr int kDistributionCalls = %d;" % DISTRIBUTION_CALLS)
    out.append("inline constexpr int kSkipCases = %d;" % len(SKIP_COUNTS))
    out.append("inline constexpr int kMixedOps = %d;" % MIXED_OPS)
    out.append("")
    write_list(out, "std::uint32_t", "kSeeds", [hex32(s) for s in SEEDS], 8)
    out.append("// Arguments of the calls: call i of a stream takes entry i modulo the list length.")
    write_list(out, "int", "kIntBounds", [str(n) for n in INT_BOUNDS], 12)
    write_list(out, "double", "kNormalMeans", [c_double(v) for v in NORMAL_MEANS], 10)
    write_list(out, "double", "kNormalSds", [c_double(v) for v in NORMAL_SDS], 10)
    write_list(out, "double", "kRangeLows", [c_double(v) for v in RANGE_LOWS], 10)
    write_list(out, "double", "kRangeHighs", [c_double(v) for v in RANGE_HIGHS], 10)
    write_list(out, "int", "kDistributionSizes", [str(n) for n in DISTRIBUTION_SIZES], 16)
    write_list(out, "int", "kSkipCounts", [str(k) for k in SKIP_COUNTS], 16)
    out.append("// Mixed stream: operation codes cycle through this pattern.")
    out.append("// 0 Next, 1 NextDouble, 2 NextInt(6), 3 SampleNormal(0, 1),")
    out.append("// 4 SampleNormal(3, 0.25), 5 Skip(3) (recorded as 0), 6 NextDoubleRange(-4, 4).")
    write_list(out, "int", "kMixedPattern", [str(op) for op in MIXED_PATTERN], 16)

    out.append("// Outputs, one row per seed, each row from a freshly seeded generator.")
    write_table(out, "std::uint32_t", "kNext", [s["Next"] for s in per_seed], hex32, 8)
    write_table(out, "std::uint64_t", "kDoubleBits", [s["DoubleBits"] for s in per_seed], hex64, 4)
    write_table(out, "int", "kInt", [s["Int"] for s in per_seed], str, 12)
    write_table(out, "std::uint64_t", "kNormalBits", [s["NormalBits"] for s in per_seed], hex64, 4)
    write_table(out, "std::uint64_t", "kRangeBits", [s["RangeBits"] for s in per_seed], hex64, 4)
    out.append("// NextDistribution outputs of all calls, concatenated.")
    write_table(out, "std::uint64_t", "kDistributionBits",
                [s["DistributionBits"] for s in per_seed], hex64, 4)
    out.append("// First Next() after seeding and Skip(kSkipCounts[i]).")
    write_table(out, "std::uint32_t", "kAfterSkip", [s["AfterSkip"] for s in per_seed], hex32, 8)
    out.append("// Mixed stream: integers as values, doubles as bit patterns.")
    write_table(out, "std::uint64_t", "kMixed", [s["Mixed"] for s in per_seed], hex64, 4)

    out.append("}  // namespace random_golden")
    out.append("")

    with open(path, "w", encoding="ascii", newline="\n") as handle:
        handle.write("\n".join(out))


if __name__ == "__main__":
    main()
