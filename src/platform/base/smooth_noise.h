#pragma once
// Smooth deterministic noise for camera shake: the same seed and time give the same value on
// every run and platform. Values lie in [-1, 1] and change smoothly with t (one new random
// value per unit of t, eased between).
#include <cstdint>

#include "platform/base/types.h"

namespace eng {

float SmoothNoise(uint32_t seed, float t);
// Three independent channels of the same seed.
Vec3 SmoothNoise3(uint32_t seed, float t);

}  // namespace eng
