/*
 * Checks the easing curves over a hand-written list of them: end values, clamping, range, a few
 * exact points and the conversion to and from names. A curve missing from that list escapes the
 * range and name checks, so a new one has to be added there.
 */
#include "platform/base/ease.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

constexpr Ease kAll[] = {
    Ease::Linear,     Ease::InSine,   Ease::OutSine,   Ease::InOutSine,   Ease::InQuad,     Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,  Ease::OutCubic,  Ease::InOutCubic,  Ease::InQuart,    Ease::OutQuart,
    Ease::InOutQuart, Ease::InExpo,   Ease::OutExpo,   Ease::InOutExpo,   Ease::InBack,     Ease::OutBack,
    Ease::InOutBack,  Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, Ease::OutElastic,
};

// These curves leave the range 0 to 1 on purpose, so the range test demands an overshoot from them
// and forbids it for the rest.
bool Overshoots(Ease e) {
    return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack || e == Ease::OutElastic;
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndStaysNearTheRange) {
    for (Ease e : kAll) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(EvaluateEase(e, 0), 0.0f);
        EXPECT_EQ(EvaluateEase(e, 1), 1.0f);
        EXPECT_EQ(EvaluateEase(e, -1), 0.0f) << "clamped below";
        EXPECT_EQ(EvaluateEase(e, 2), 1.0f) << "clamped above";
        // Starting from 0 and 1 makes hi - lo exactly 1 for a curve that stays inside, so anything
        // above that is overshoot, below or above the range.
        float lo = 0, hi = 1;
        for (int i = 1; i < 100; ++i) {
            float v = EvaluateEase(e, float(i) / 100.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (Overshoots(e)) {
            EXPECT_GT(hi - lo, 1.02f) << "should overshoot a little";
            EXPECT_LT(hi - lo, 1.6f);
        } else {
            EXPECT_GE(lo, -1e-5f);
            EXPECT_LE(hi, 1 + 1e-5f);
        }
        // Near the ends the curve is continuous with its end values (no jump at the clamp).
        EXPECT_NEAR(EvaluateEase(e, 1e-4f), 0.0f, 0.02f);
        EXPECT_NEAR(EvaluateEase(e, 1 - 1e-4f), 1.0f, 0.02f);
    }
}

TEST(Ease, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The InOutQuad rows cover both halves: 2 * 0.25 * 0.25 = 0.125, and mirrored, 1 - 0.125 =
    // 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},    {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-6f);
    }
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Ease, NamesRoundTrip) {
    for (Ease e : kAll) {
        // Must stop the test on null, since the next line turns the name back into a curve.
        ASSERT_NE(EaseName(e), nullptr);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    EXPECT_FALSE(EaseFromName("outquad").has_value()) << "names are exact";
}

}  // namespace
}  // namespace eng
