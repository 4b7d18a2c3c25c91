/*
 * Maps a time fraction to a value fraction with one closed formula per easing kind, and converts
 * kinds to and from their names through a single table. EvaluateEase settles both ends before
 * choosing a formula, so the formulas only see t strictly between 0 and 1. A new kind needs a case
 * in the switch and a row in the table.
 */
#include "platform/base/ease.h"

#include <cmath>

#include "platform/base/portable_math.h"

namespace eng {

namespace {

constexpr float kHalfPi = 1.57079632679489662f;
constexpr float kPiF = 3.14159265358979324f;
constexpr float kBack = 1.70158f;             // overshoot of the Back kinds (about 10 %)
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot for each half

// Four parabolas of equal curvature. As n is d squared, the first reaches 1 at t = 1/d; each later
// one is centred between its limits and raised so that it meets 1 there again. In the second, the
// limits lie 0.5/d from the centre, giving 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct Named {
    const char* name;
    Ease ease;
};
constexpr Named kNames[] = {
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},     {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},   {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},   {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},     {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce}, {"OutElastic", Ease::OutElastic},
};

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // Pinning the ends matters for kinds whose formula misses them: InExpo would start at 2^-10,
    // about 0.001, and OutElastic would end near 1.0005.
    if (!(t > 0)) return 0;  // also catches NaN
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - Cos(t * kHalfPi);
        case Ease::OutSine:
            return Sin(t * kHalfPi);
        case Ease::InOutSine:
            return 0.5f * (1 - Cos(kPiF * t));
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // Each half is a scaled copy of the other, turned about (0.5, 0.5): t = 0.25 gives
            // 0.125 and t = 0.75 gives 0.875. The cubic and quartic kinds work alike, with factors
            // 4 and 8 to meet at 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = 1 - t;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InExpo:
            return Pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - Pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * Pow(2.0f, 20 * t - 10) : 1 - 0.5f * Pow(2.0f, 10 - 20 * t);
        case Ease::InBack:
            // Negative while t is below kBack / (kBack + 1), about 0.63, so the value first dips
            // below 0.
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + u * u * ((kBack + 1) * u + kBack);
        }
        case Ease::InOutBack: {
            float u = 2 * t;
            if (u < 1) return 0.5f * u * u * ((kBackInOut + 1) * u - kBackInOut);
            // Shifts the second half to -1..0, where the mirrored formula ends at 1.
            u -= 2;
            return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Two half-size bounces joined at 0.5. At t = 0.25, OutBounce(0.5) is 0.765625, so the
            // result is about 0.117.
            return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
        case Ease::OutElastic:
            // A sine of period 0.3 that decays around 1. The shift of 0.75 starts it at -1, so the
            // curve leaves from 0.
            return Pow(2.0f, -10 * t) * Sin((t * 10 - 0.75f) * (2 * kPiF / 3)) + 1;
    }
    // Reached only by a value outside the enumeration, which then acts as Linear.
    return t;
}

const char* EaseName(Ease ease) {
    for (const Named& n : kNames)
        if (n.ease == ease) return n.name;
    return nullptr;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    // The match is exact, including case: "outquad" finds nothing.
    for (const Named& n : kNames)
        if (name == n.name) return n.ease;
    return std::nullopt;
}

}  // namespace eng
