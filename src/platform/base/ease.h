#pragma once
// Easing curves for tweens: each maps the time fraction 0..1 to a value fraction, 0 at 0 and
// exactly 1 at 1. The Back and Elastic kinds overshoot between the ends.
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    OutElastic,
};

// What a tween uses unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t is clamped to 0..1.
float EvaluateEase(Ease ease, float t);

// "OutQuad" and so on; null / nullopt for unknown values and names.
const char* EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace eng
