/*
 * A fast pseudo-random stream built from four 32-bit words: a congruential word, a xorshift word
 * and a multiply-with-carry word with its carry. Each step advances all three recurrences, and the
 * output is their sum modulo 2^32. Seed restores fixed starting words, mixes a chain of hashes of
 * the seed into three of them (the carry keeps its start) and discards seven steps. Every other
 * draw goes through Next, so each one advances the shared state, and SampleNormal also keeps a
 * spare deviate that Seed clears. PickIndex turns one uniform draw into an index by cumulative
 * weights.
 */
#include "core/random.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

namespace {

// Robert Jenkins' 32-bit integer hash (unsigned arithmetic, logical shifts).
std::uint32_t JenkinsHash(std::uint32_t a) {
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Unsigned shifts drop the bits shifted out, and right shifts fill with zeros.
std::uint32_t XorShift(std::uint32_t y) {
    y ^= y << 5;
    y ^= y >> 7;
    y ^= y << 22;
    return y;
}

// A seed for the unrepeatable stream: processor time, wall time and the
// generator's address, so two generators made in the same tick still differ.
std::uint32_t TimeSeed(const void* address) {
    // The address is widened to 64 bits so that the fold below compiles alike on 32- and 64-bit
    // platforms; on 32-bit the high half is 0.
    const auto where = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    const auto low = static_cast<std::uint32_t>(where);
    const auto high = static_cast<std::uint32_t>(where >> 32);
    return static_cast<std::uint32_t>(std::clock()) ^ static_cast<std::uint32_t>(std::time(nullptr)) ^ (low ^ high);
}

constexpr std::uint32_t kCongruentialMultiplier = 314527869u;
constexpr std::uint32_t kCongruentialIncrement = 1234567u;
constexpr std::uint64_t kCarryMultiplier = 4294584393ull;

}  // namespace

ZUN_random::ZUN_random(std::uint32_t seed) { Seed(seed); }

void ZUN_random::Seed(std::uint32_t seed) {
    // Clearing the spare keeps a deviate of the old stream out of the new one.
    hasSpare_ = false;
    spare_ = 0.0;
    x_ = 123456789u;
    y_ = 987654321u;
    z_ = 43219876u;
    c_ = 6543217u;
    if (seed == 0) seed = TimeSeed(this);
    const std::uint32_t k1 = JenkinsHash(seed);
    x_ ^= k1;
    // Each hash is fed from the previous one, so nearby seeds such as 1 and 2 still give unrelated
    // words.
    const std::uint32_t k2 = JenkinsHash(k1 ^ 0xa5a5a5a5u);
    y_ ^= k2;
    const std::uint32_t k3 = JenkinsHash(k2 ^ 0xff1122eeu);
    z_ ^= k3;
    // The first output then already comes from the mixed words, not from the seeded words
    // themselves.
    Skip(7);
}

void ZUN_random::StepOnce() {
    x_ = kCongruentialMultiplier * x_ + kCongruentialIncrement;
    y_ = XorShift(y_);
    // The low half of the 64-bit product plus carry is the new word; the high half is the new
    // carry.
    const std::uint64_t t = kCarryMultiplier * z_ + c_;
    z_ = static_cast<std::uint32_t>(t);
    c_ = static_cast<std::uint32_t>(t >> 32);
}

std::uint32_t ZUN_random::Next() {
    StepOnce();
    return Output();
}

void ZUN_random::Skip(int n) {
    for (; n > 0; --n) StepOnce();
}

double ZUN_random::NextDouble() {
    const std::uint32_t r1 = Next();
    const std::uint32_t r2 = Next();
    // The largest value is (2^26 - 1) * 2^27 + 2^27 - 1 = 2^53 - 1, so the result stays below 1.
    const std::uint64_t high = r1 >> 6;  // 26 bits
    const std::uint64_t low = r2 >> 5;   // 27 bits
    // (high * 2^27 + low) fits in 53 bits, so both the conversion and the
    // scaling by 2^-53 are exact.
    return static_cast<double>(high * 134217728u + low) / 9007199254740992.0;
}

double ZUN_random::NextDoubleRange(double a, double b) { return a + NextDouble() * (b - a); }

int ZUN_random::NextInt(int n) {
    if (n <= 0) return 0;  // outside the contract; answer 0 without drawing
    return static_cast<int>(Next() % static_cast<std::uint32_t>(n));
}

double ZUN_random::SampleNormal(double mean, double sd) {
    // The check comes before any draw, so neither the spare nor the stream moves.
    if (sd < 0) return std::numeric_limits<double>::quiet_NaN();
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_ * sd + mean;
    }
    double p = 0.0;
    double q = 0.0;
    double w = 0.0;
    do {
        p = 2.0 * NextDouble() - 1.0;
        q = 2.0 * NextDouble() - 1.0;
        w = p * p + q * q;
    } while (!(w > 0.0 && w < 1.0));
    const double f = std::sqrt(-2.0 * std::log(w) / w);
    spare_ = q * f;
    hasSpare_ = true;
    return p * f * sd + mean;
}

void ZUN_random::NextDistribution(int n, double* out) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double u = NextDouble();
        while (u == 0.0) u = NextDouble();
        out[i] = u;
        sum += u;
    }
    // For example, draws 0.2 and 0.6 sum to 0.8 and become 0.25 and 0.75.
    for (int i = 0; i < n; ++i) out[i] /= sum;
}

int PickIndex(const double* weights, int n, double u) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += weights[i];
        // The test is strict: with weights {0.5, 0.5} and u = 0.5 the first sum is not greater, so
        // index 1 is returned.
        if (sum > u) return i;
    }
    return n - 1;  // never exceeded, or no weights at all
}
