#pragma once
// A small seeded generator for randomized tests: the same seed gives the same case on every
// machine, so a failure can be replayed from its seed.
#include <algorithm>
#include <cstdint>

namespace eng {

struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1ull << 24);
    }
    float In(float lo, float hi) { return lo + (hi - lo) * Next(); }
    bool Chance(float p) { return Next() < p; }
    int Below(int n) { return std::min(n - 1, static_cast<int>(Next() * static_cast<float>(n))); }
};

}  // namespace eng
