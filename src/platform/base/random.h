#pragma once
// The engine's seeded random source. Generator (xoshiro128**, seeded through splitmix64) and the
// mappings to ints and floats are our own, so a seed gives the same sequence on every compiler and
// platform.
#include <cstdint>

#include "platform/base/types.h"

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    // The next raw 32 bits.
    uint32_t NextBits();

    // Uniform in [min, max): max is never returned. Returns min when max <= min.
    int Range(int min, int max);
    // Uniform between min and max, both ends included; the arguments may come in either order.
    float Range(float min, float max);
    // Uniform in [0, 1], both ends included.
    float Value01();

    Vec3 InsideUnitSphere();  // uniform in the ball of radius 1
    Vec2 InsideUnitCircle();  // uniform in the disc of radius 1
    Vec3 OnUnitSphere();      // uniform direction, unit length

    // The mappings from raw bits, exposed so their ends can be checked exactly.
    static float UnitFromBits(uint32_t bits);                      // 0 -> 0, all ones -> 1
    static float RangeFromUnit(float unit, float min, float max);  // 0 -> min, 1 -> max
    static uint32_t ScaleToSpan(uint32_t bits, uint32_t span);     // 0 -> 0, all ones -> span - 1

  private:
    uint32_t s_[4];
};

// The process-wide source that components draw from. The engine re-seeds it at start, or points it
// at an instance it owns with SetRng.
Random& Rng();
// Makes Rng() return `source` (nullptr restores the built-in one). Returns the previous source.
Random* SetRng(Random* source);

}  // namespace eng
