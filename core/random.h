// The engine's pseudo-random generator: a JKISS generator (a KISS variant of
// David Jones) with a hashed seeding, 53-bit uniform doubles and polar-method
// normal deviates. A non-zero seed gives the same stream on every platform;
// every seeded result of the engine depends on it, so the recurrence, the
// seeding and the conversions are fixed bit for bit.
#pragma once

#include <cstdint>

class ZUN_random {
public:
    // Seeds as Seed(seed) does; 0 asks for a seed taken from the clock.
    explicit ZUN_random(std::uint32_t seed);

    // Restarts the stream from the seed and drops any kept normal deviate.
    // Seed 0 is replaced by clock() ^ time(0) ^ (this object's address folded
    // to 32 bits), so it gives a stream that is not repeatable.
    void Seed(std::uint32_t seed);

    // One JKISS step; returns the sum of the three generator words.
    std::uint32_t Next();

    // Uniform in [0, 1) with 53 random bits from two consecutive outputs.
    double NextDouble();

    // a + NextDouble() * (b - a).
    double NextDoubleRange(double a, double b);

    // Next() modulo n; n must be positive.
    int NextInt(int n);

    // Advances the state by n steps without producing outputs (nothing for n <= 0).
    void Skip(int n);

    // Normal deviate by the polar method. Each round yields two deviates: one
    // is returned, the other is kept and returned by the next call, scaled by
    // that call's mean and sd. sd < 0 gives NaN and leaves the state alone.
    double SampleNormal(double mean, double sd);

    // Fills out[0..n-1] with a random probability distribution: n uniform
    // draws, each redrawn while exactly 0, divided by their sum.
    void NextDistribution(int n, double* out);

private:
    void StepOnce();
    std::uint32_t Output() const { return x_ + y_ + z_; }

    std::uint32_t x_;  // congruential word
    std::uint32_t y_;  // xorshift word
    std::uint32_t z_;  // multiply-with-carry word
    std::uint32_t c_;  // multiply-with-carry carry
    double spare_;     // standard normal deviate kept from the last polar round
    bool hasSpare_;
};

// The first index i at which weights[0] + ... + weights[i] is strictly greater
// than u; n - 1 when the running sum never exceeds u (-1 for an empty list).
// Callers pass u = NextDouble() times the sum of the weights.
int PickIndex(const double* weights, int n, double u);
