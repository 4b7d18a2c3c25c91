#include "platform/base/random.h"

#include <cmath>

namespace eng {

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// Squared length written with explicit fused operations: a compiler may not contract them
// differently on another platform, so sample acceptance is the same everywhere.
float LengthSquared(float x, float y, float z) {
    return std::fma(x, x, std::fma(y, y, z * z));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t sm = seed;
    uint64_t a = SplitMix64(sm);
    uint64_t b = SplitMix64(sm);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t Random::NextBits() {
    const uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

uint32_t Random::ScaleToSpan(uint32_t bits, uint32_t span) {
    return static_cast<uint32_t>((static_cast<uint64_t>(bits) * span) >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Multiply-shift with rejection of the few low products that would bias the result.
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    uint64_t product;
    do {
        product = static_cast<uint64_t>(NextBits()) * span;
    } while (static_cast<uint32_t>(product) < threshold);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

float Random::UnitFromBits(uint32_t bits) {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 puts both 0 and 1 in reach.
    return static_cast<float>(bits >> 8) / 16777215.0f;
}

float Random::RangeFromUnit(float unit, float min, float max) {
    if (unit >= 1.0f) return max;
    float value = std::fma(max - min, unit, min);
    // Rounding must not carry the value past either end.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return value < lo ? lo : (value > hi ? hi : value);
}

float Random::Value01() {
    return UnitFromBits(NextBits());
}

float Random::Range(float min, float max) {
    return RangeFromUnit(Value01(), min, max);
}

Vec3 Random::InsideUnitSphere() {
    // Rejection keeps to exact arithmetic (no cube roots that differ between maths libraries).
    for (;;) {
        float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f), z = Range(-1.0f, 1.0f);
        if (LengthSquared(x, y, z) <= 1.0f) return Vec3(x, y, z);
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f);
        if (LengthSquared(x, y, 0.0f) <= 1.0f) return Vec2(x, y);
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        float x = Range(-1.0f, 1.0f), y = Range(-1.0f, 1.0f), z = Range(-1.0f, 1.0f);
        float len2 = LengthSquared(x, y, z);
        // Points near the centre would give poorly rounded directions.
        if (len2 <= 1.0f && len2 > 1e-4f) {
            float len = std::sqrt(len2);
            return Vec3(x / len, y / len, z / len);
        }
    }
}

namespace {
Random& BuiltInRng() {
    static Random rng;
    return rng;
}
Random* g_current = nullptr;
}  // namespace

Random& Rng() {
    return g_current ? *g_current : BuiltInRng();
}

Random* SetRng(Random* source) {
    Random* previous = &Rng();
    g_current = source;
    return previous;
}

}  // namespace eng
