/*
 * Pins the numeric contract of the scalar, Euler angle and quaternion helpers against values
 * worked out by hand. Results with rounding in them are compared within a tolerance, while clamped
 * ends and landings on a target are compared exactly. Rotations are judged by the angle between
 * them, and round-trip angles through DeltaAngle, so that 0 and 360 count as one. The Euler tests
 * go from single axes to the order of composition and then to round trips, and the rotation tests
 * build on those conversions. No test leaves state behind, so their order is free.
 */
#include "platform/base/mathx.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace eng {
namespace {

// Each component is checked apart, so a failure tells which axis is off. The tolerance is
// absolute: callers comparing angles in degrees pass a wider one than the default.
void ExpectVec(Vec3 expected, Vec3 actual, float tol = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// Two quaternions describe the same rotation when they agree up to sign.
void ExpectSameRotation(Quat a, Quat b, float degTol = 1e-3f) {
    // Angle is in degrees. A NaN angle fails here as well, since a comparison with NaN is false.
    EXPECT_LT(Angle(a, b), degTol);
}

TEST(MathScalars, ClampLerpInverseLerp) {
    EXPECT_EQ(Clamp(5.0f, 0.0f, 2.0f), 2.0f);
    EXPECT_EQ(Clamp(-5, 0, 2), 0);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f) << "Lerp clamps t";
    EXPECT_EQ(Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    // Without the clamp t runs on past the end: 2 + (4 - 2) * 1.5 = 5.
    EXPECT_EQ(LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    ExpectVec(Vec3(1, 2, 3), Lerp(Vec3(0), Vec3(2, 4, 6), 0.5f));
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // (3.5 - 4) / (2 - 4) = 0.25: the fraction counts from the first argument even when that is
    // the larger one.
    EXPECT_EQ(InverseLerp(4.0f, 2.0f, 3.5f), 0.25f) << "reversed range";
    // The plain formula would be 0 / 0 here, which is NaN, so an empty range has to be handled
    // apart.
    EXPECT_EQ(InverseLerp(3.0f, 3.0f, 3.0f), 0.0f) << "empty range";
    EXPECT_EQ(SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The third argument is the fraction itself, not a position between the ends: 0.25 * 0.25 * (3
    // - 2 * 0.25) = 0.15625.
    EXPECT_NEAR(SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f, 1e-6f);
    EXPECT_EQ(SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
}

TEST(MathScalars, RepeatAndPingPong) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // For t = 4 and length 3, Repeat wraps to 4 - 3 = 1 while PingPong is on its way back at 3 - 1
    // = 2. A t equal to the length repeats as 0 but is the peak of PingPong. A negative t wraps
    // upwards in Repeat (-0.25 gives 0.75) and is mirrored by PingPong (0.25).
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f},     {0.25f, 1.0f, 0.25f, 0.25f}, {1.0f, 1.0f, 0.0f, 1.0f},
        {1.25f, 1.0f, 0.25f, 0.75f},  {2.0f, 1.0f, 0.0f, 0.0f},    {2.5f, 1.0f, 0.5f, 0.5f},
        {-0.25f, 1.0f, 0.75f, 0.25f}, {7.0f, 3.0f, 1.0f, 1.0f},    {4.0f, 3.0f, 1.0f, 2.0f},
        {5.0f, 0.0f, 0.0f, 0.0f},  // a zero length never divides by zero
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Repeat(c.t, c.length), c.repeat, 1e-6f) << "t=" << c.t << " length=" << c.length;
        EXPECT_NEAR(PingPong(c.t, c.length), c.pingPong, 1e-6f) << "t=" << c.t << " length=" << c.length;
    }
}

TEST(MathScalars, MoveTowardsStopsOnTarget) {
    EXPECT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f) << "no overshoot";

    ExpectVec(Vec3(0, 0, 2), MoveTowards(Vec3(0), Vec3(0, 0, 10), 2.0f));
    // The step of 5 is longer than the distance of 1, so the target itself must come back, not a
    // sum that lands close to it.
    EXPECT_EQ(MoveTowards(Vec3(1, 1, 1), Vec3(1, 1, 2), 5.0f), Vec3(1, 1, 2)) << "lands exactly";
    // Dividing by a distance of zero would give NaN, and NaN would fail this exact comparison.
    EXPECT_EQ(MoveTowards(Vec3(1, 1, 1), Vec3(1, 1, 1), 5.0f), Vec3(1, 1, 1)) << "zero distance";
    // The distance is 5, so a step of 2.5 goes half way.
    ExpectVec(Vec3(3, 0, 4) * 0.5f, MoveTowards(Vec3(0), Vec3(3, 0, 4), 2.5f));
    ExpectVec(Vec3(0, 0, -1), MoveTowards(Vec3(0), Vec3(0, 0, 10), -1.0f));  // negative moves away
}

TEST(MathScalars, ApproximatelyAndVectorEquality) {
    // The sum rounds to the very next float above 1, so a single rounding step has to count as
    // equal.
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    // Floats near a million lie 0.0625 apart, so 0.5 is just eight steps; a small fixed tolerance
    // would call these different.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f)) << "relative tolerance";
    EXPECT_FALSE(Approximately(0.0f, 1e-5f));
    EXPECT_TRUE(VectorsEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000001f)));
    EXPECT_FALSE(VectorsEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.001f)));
}

TEST(MathScalars, DeltaAngleTakesShortestWay) {
    struct Case {
        float current, target, delta;
    };
    // Results lie in (-180, 180]. From 10 to 350 is 340, which is shorter as -20, and a half turn
    // reads +180 whichever side the target is given on. Whole turns drop out: from -720 to 30 is
    // 750, and 750 - 720 = 30.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180},
                          {0, 540, 180},  {90, 90, 0},   {-720, 30, 30}};
    for (const Case& c : cases)
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
    // The result is not wrapped: 350 plus half of the 20 degree gap is 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4f);
}

TEST(MathEuler, SingleAxesTurnTheBasisAsExpected) {
    // Yaw turns forward towards right, pitch tips forward down, roll lifts right up.
    ExpectVec(Vec3(1, 0, 0), Forward(QuatFromEuler(Vec3(0, 90, 0))));
    ExpectVec(Vec3(0, -1, 0), Forward(QuatFromEuler(Vec3(90, 0, 0))));
    ExpectVec(Vec3(0, 1, 0), Right(QuatFromEuler(Vec3(0, 0, 90))));
    // Quat takes w first, so this is the identity. It shows the basis at rest: right is +x, up is
    // +y, forward is +z.
    ExpectVec(Vec3(0, 0, 1), Forward(Quat(1, 0, 0, 0)));
    ExpectVec(Vec3(1, 0, 0), Right(Quat(1, 0, 0, 0)));
    ExpectVec(Vec3(0, 1, 0), Up(Quat(1, 0, 0, 0)));
}

TEST(MathEuler, RollThenPitchThenYaw) {
    // Pitch before yaw: forward tips down and yaw leaves it pointing down.
    Quat pitchYaw = QuatFromEuler(Vec3(90, 90, 0));
    ExpectVec(Vec3(0, -1, 0), Forward(pitchYaw));
    // The pitch tips up to +z, and the yaw then carries +z to +x.
    ExpectVec(Vec3(1, 0, 0), Up(pitchYaw));
    // Roll before pitch: right is lifted to +y, then pitched to +z.
    ExpectVec(Vec3(0, 0, 1), Right(QuatFromEuler(Vec3(90, 0, 90))));
    // Matches the composition spelled out.
    Vec3 e(30, 45, 60);
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    Quat spelled = glm::angleAxis(glm::radians(e.y), Vec3(0, 1, 0)) *
                   glm::angleAxis(glm::radians(e.x), Vec3(1, 0, 0)) *
                   glm::angleAxis(glm::radians(e.z), Vec3(0, 0, 1));
    ExpectSameRotation(spelled, QuatFromEuler(e));
}

TEST(MathEuler, RoundTripAwayFromGimbal) {
    // The pitches stay a degree clear of 90 either way, where yaw and roll turn about the same
    // axis and can't be told apart.
    const float pitches[] = {-89.0f, -60.0f, -1.0f, 0.0f, 30.0f, 89.0f};
    const float yaws[] = {0.0f, 45.0f, 90.0f, 179.0f, 180.0f, 270.0f, -30.0f};
    const float rolls[] = {0.0f, 15.0f, -90.0f, 180.0f, 359.0f};
    for (float p : pitches)
        for (float y : yaws)
            for (float r : rolls) {
                Vec3 e = EulerFromQuat(QuatFromEuler(Vec3(p, y, r)));
                SCOPED_TRACE(testing::Message() << "euler " << p << ", " << y << ", " << r);
                // Angles may come back a whole turn away from the input, as -89 does in the form
                // of 271; DeltaAngle takes that as no difference.
                EXPECT_NEAR(DeltaAngle(p, e.x), 0.0f, 1e-3f);
                EXPECT_NEAR(DeltaAngle(y, e.y), 0.0f, 1e-3f);
                EXPECT_NEAR(DeltaAngle(r, e.z), 0.0f, 1e-3f);
                for (float a : {e.x, e.y, e.z}) {
                    EXPECT_GE(a, 0.0f);
                    // The bound is strict because adding 360 to a tiny negative angle can round to
                    // exactly 360 in float.
                    EXPECT_LT(a, 360.0f);
                }
            }
}

TEST(MathEuler, AnglesComeBackInZeroTo360) {
    ExpectVec(Vec3(350, 340, 330), EulerFromQuat(QuatFromEuler(Vec3(-10, -20, -30))), 1e-3f);
    Vec3 full = EulerFromQuat(QuatFromEuler(Vec3(0, 360, 0)));
    // Compared directly, not through DeltaAngle, so that a result of 360 would fail.
    EXPECT_NEAR(full.y, 0.0f, 1e-3f);
    ExpectVec(Vec3(0, 90, 0), EulerFromQuat(QuatFromEuler(Vec3(0, 90, 0))), 1e-4f);
    // Pitch beyond 90 is re-expressed with yaw and roll turned half way round.
    ExpectVec(Vec3(60, 180, 180), EulerFromQuat(QuatFromEuler(Vec3(120, 0, 0))), 1e-3f);
}

TEST(MathEuler, GimbalEdgesKeepTheRotation) {
    struct Case {
        Vec3 in, out;
    };
    // Straight down (+90) the yaw reads yaw - roll; straight up (-90) it reads yaw + roll.
    const Case cases[] = {
        {{90, 30, 10}, {90, 20, 0}},      {{-90, 30, 10}, {270, 40, 0}}, {{90, 0, 0}, {90, 0, 0}},
        {{-90, 0, 0}, {270, 0, 0}},       {{90, 0, 45}, {90, 315, 0}},   {{270, 200, 0}, {270, 200, 0}},
        {{89.9999f, 10, 0}, {90, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.in.x << ", " << c.in.y << ", " << c.in.z);
        Quat q = QuatFromEuler(c.in);
        Vec3 e = EulerFromQuat(q);
        EXPECT_NEAR(DeltaAngle(c.out.x, e.x), 0.0f, 1e-3f);
        // By the rule above, {90, 30, 10} comes back with yaw 30 - 10 = 20 and roll 0, and {90, 0,
        // 45} with yaw -45, listed as 315.
        EXPECT_NEAR(DeltaAngle(c.out.y, e.y), 0.0f, 1e-2f);
        EXPECT_NEAR(DeltaAngle(c.out.z, e.z), 0.0f, 1e-2f);
        // The angles may differ from those put in, so what has to survive is the rotation they
        // stand for.
        ExpectSameRotation(q, QuatFromEuler(e));
    }
}

TEST(MathRotation, LookRotationFacesTheDirection) {
    // The lengths vary on purpose, as a direction need not be normalised. None is vertical: that
    // case is checked apart below.
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -3}, {1, 1, 1}, {-2, -5, 0.5f}, {0, 0, 1}};
    for (Vec3 d : dirs) {
        Quat q = LookRotation(d);
        SCOPED_TRACE(testing::Message() << "dir " << d.x << ", " << d.y << ", " << d.z);
        ExpectVec(glm::normalize(d), Forward(q));
        EXPECT_NEAR(glm::dot(Right(q), Vec3(0, 1, 0)), 0.0f, 1e-5f) << "right stays level";
        EXPECT_GE(glm::dot(Up(q), Vec3(0, 1, 0)), 0.0f) << "up is not flipped";
    }
    ExpectSameRotation(QuatFromEuler(Vec3(0, 90, 0)), LookRotation(Vec3(5, 0, 0)));
    ExpectSameRotation(QuatFromEuler(Vec3(30, 0, 0)), LookRotation(Forward(QuatFromEuler(Vec3(30, 0, 0)))));
    // A zero vector has no direction, so the identity is the agreed answer.
    ExpectSameRotation(Quat(1, 0, 0, 0), LookRotation(Vec3(0)));
    ExpectVec(Vec3(0, 1, 0), Forward(LookRotation(Vec3(0, 2, 0))));  // up parallel to forward
    // The second argument chooses which way is up. As -x is at right angles to the forward +z, it
    // comes back unchanged.
    ExpectVec(Vec3(-1, 0, 0), Up(LookRotation(Vec3(0, 0, 1), Vec3(-1, 0, 0))));
}

TEST(MathRotation, SlerpAndRotateTowards) {
    Quat a = QuatFromEuler(Vec3(0, 10, 0));
    Quat b = QuatFromEuler(Vec3(0, 100, 0));
    EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
    ExpectSameRotation(QuatFromEuler(Vec3(0, 55, 0)), Slerp(a, b, 0.5f));
    // Slerp clamps t: 3 stops at b instead of going on to a yaw of 10 + 3 * 90 = 280.
    ExpectSameRotation(b, Slerp(a, b, 3.0f));
    // The same rotation written with the opposite sign still interpolates the short way.
    ExpectSameRotation(QuatFromEuler(Vec3(0, 55, 0)), Slerp(a, -b, 0.5f));
    // The last argument is a step in degrees, not a fraction: 10 + 30 = 40. The 120 below is more
    // than the 90 between a and b, so it stops on b.
    ExpectSameRotation(QuatFromEuler(Vec3(0, 40, 0)), RotateTowards(a, b, 30.0f));
    ExpectSameRotation(b, RotateTowards(a, b, 120.0f));
    // With no angle between the two, a fraction worked out as step over angle would divide by
    // zero.
    ExpectSameRotation(a, RotateTowards(a, a, 5.0f));
}

}  // namespace
}  // namespace eng
