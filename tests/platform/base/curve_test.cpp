/*
 * Compares curves with values worked out by hand: held ends, cubic segments between keys, derived
 * tangents and the ordering of keys. Key literals read as time, value, incoming tangent, outgoing
 * tangent; a segment uses the outgoing tangent of its left key and the incoming one of its right
 * key.
 */
#include "platform/base/curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng {
namespace {

TEST(Curve, NoKeysAndOneKey) {
    Curve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    // The tangents of 3 must have no effect: a single key gives its value at any time instead of a
    // sloping line.
    Curve one({{2.0f, 7.0f, 3.0f, 3.0f}});
    for (float t : {-5.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f) << "t=" << t;
}

TEST(Curve, LinearThroughTangentsAndClampedOutside) {
    Curve line = Curve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    struct Case {
        float t, value;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {1.5f, 3}, {2, 4}, {3, 4}};
    for (const Case& c : cases) EXPECT_NEAR(line.Evaluate(c.t), c.value, 1e-5f) << "t=" << c.t;
    EXPECT_EQ(line.Evaluate(std::nanf("")), 0.0f) << "NaN reads as the first key";
}

// Tangents are slopes per unit of time, so they must be multiplied by the gap between the keys.
// The last case shows it: with a gap of 0.5 the result is 2.25, where an unscaled tangent would
// give 2 + 4/8 = 2.5.
TEST(Curve, HermiteScalesTangentsByTheKeyInterval) {
    struct Case {
        CurveKey a, b;
        float t, value;
    };
    // Hand-computed: at s = 1/2 the basis weights are 1/2, 1/8, 1/2, -1/8; at s = 1/4, h01 = 5/32.
    const Case cases[] = {
        {{0, 0, 0, 0}, {2, 1, 0, 0}, 1.0f, 0.5f},       // flat ease: midpoint halfway
        {{0, 0, 0, 0}, {2, 1, 0, 0}, 0.5f, 0.15625f},   // eases in slowly
        {{0, 0, 0, 1}, {2, 0, -1, 0}, 1.0f, 0.5f},      // bump: 1/8*1*2 - 1/8*(-1)*2
        {{1, 2, 0, 4}, {1.5f, 2, 0, 0}, 1.25f, 2.25f},  // short interval: 2 + 1/8*4*0.5
    };
    for (const Case& c : cases) {
        Curve curve({c.a, c.b});
        EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-5f) << "t=" << c.t;
        EXPECT_NEAR(curve.Evaluate(c.a.time), c.a.value, 1e-6f);
        EXPECT_NEAR(curve.Evaluate(c.b.time), c.b.value, 1e-6f);
    }
}

TEST(Curve, AutomaticTangentsFollowTheNeighbours) {
    Curve hill = Curve::FromKeys({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_EQ(hill.Keys().size(), 3u);
    EXPECT_EQ(hill.Keys()[0].outTangent, 1.0f) << "end key: slope to its one neighbour";
    EXPECT_EQ(hill.Keys()[1].inTangent, 0.0f) << "middle key: slope between its neighbours";
    EXPECT_EQ(hill.Keys()[1].outTangent, 0.0f);
    EXPECT_EQ(hill.Keys()[2].inTangent, -1.0f);
    // 1/8 * 1 + 1/2 * 1 on the rising half, mirrored on the falling half.
    EXPECT_NEAR(hill.Evaluate(0.5f), 0.625f, 1e-6f);
    EXPECT_NEAR(hill.Evaluate(1.5f), 0.625f, 1e-6f);
    EXPECT_EQ(hill.Evaluate(1.0f), 1.0f);

    // Given tangents win; only the missing one is derived.
    Curve partial = Curve::FromKeys({{0, 0, std::nullopt, 5.0f}, {4, 2}});
    // The slope to the only neighbour is (2 - 0) / (4 - 0) = 0.5.
    EXPECT_EQ(partial.Keys()[0].inTangent, 0.5f);
    EXPECT_EQ(partial.Keys()[0].outTangent, 5.0f);
    EXPECT_EQ(Curve::FromKeys({{3, 9}}).Keys()[0].outTangent, 0.0f) << "a lone key is flat";
}

TEST(Curve, KeysAreKeptInTimeOrder) {
    // Sorting has to come before tangents are derived. In the order given here, the key at time 0
    // would otherwise take the other two as its neighbours and get a different slope.
    Curve shuffled = Curve::FromKeys({{2, 0}, {0, 0}, {1, 1}});
    Curve ordered = Curve::FromKeys({{0, 0}, {1, 1}, {2, 0}});
    for (float t : {0.25f, 0.5f, 1.0f, 1.7f}) EXPECT_EQ(shuffled.Evaluate(t), ordered.Evaluate(t));

    // The added keys land after, before and between the existing ones, so each insertion position
    // is exercised.
    Curve built({{1, 10, 0, 0}});
    built.AddKey({3, 30, 0, 0});
    built.AddKey({0, 0, 0, 0});
    built.AddKey({2, 20, 0, 0});
    ASSERT_EQ(built.Keys().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(built.Keys()[i].time, static_cast<float>(i));
    EXPECT_NEAR(built.Evaluate(2.5f), 25.0f, 1e-5f) << "flat ease halfway between 20 and 30";
}

}  // namespace
}  // namespace eng
