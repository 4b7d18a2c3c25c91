#include "platform/base/smooth_noise.h"

#include <cmath>

namespace eng {

namespace {

uint32_t Mix(uint32_t x) {
    // A 32-bit integer finaliser: every input bit moves every output bit.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float Lattice(uint32_t seed, int64_t i) {
    uint32_t h = Mix(seed * 0x9e3779b9u ^ Mix(static_cast<uint32_t>(i) ^ static_cast<uint32_t>(i >> 32)));
    return static_cast<float>(h) / 2147483647.5f - 1.0f;
}

}  // namespace

float SmoothNoise(uint32_t seed, float t) {
    double cell = std::floor(static_cast<double>(t));
    auto i = static_cast<int64_t>(cell);
    auto f = static_cast<float>(t - cell);
    float u = f * f * f * (f * (f * 6 - 15) + 10);  // quintic: smooth speed at the knots
    float a = Lattice(seed, i);
    float b = Lattice(seed, i + 1);
    return a + (b - a) * u;
}

Vec3 SmoothNoise3(uint32_t seed, float t) {
    uint32_t s = Mix(seed + 0x632be5abu);
    return {SmoothNoise(s, t), SmoothNoise(s + 1, t), SmoothNoise(s + 2, t)};
}

}  // namespace eng
