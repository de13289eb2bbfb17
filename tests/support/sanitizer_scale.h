// The suite runs about ten times slower under AddressSanitizer. Its longest
// seeded sweeps then run a tenth of their cases (at least one): the memory
// checks still walk every code path the sweep reaches, and the plain build
// runs every case. The few single statistical runs that take minutes there
// are skipped under the sanitizers, with that reason.
#pragma once

#include <algorithm>

namespace velom_test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

constexpr int SweepCount(int count) { return kUnderSanitizer ? std::max(1, count / 10) : count; }

}  // namespace velom_test

// Skips a single long statistical run under the sanitizers.
#define VELOM_SKIP_UNDER_SANITIZER()                                                                   \
    do {                                                                                               \
        if (velom_test::kUnderSanitizer)                                                               \
            GTEST_SKIP() << "a long statistical run: the plain build runs it; its paths are checked "   \
                            "under the sanitizers by the seeded sweeps";                              \
    } while (false)
