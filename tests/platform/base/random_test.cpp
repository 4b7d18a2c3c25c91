/*
 * Tests the random source at three levels. The raw bits and the integers made from them are pinned
 * to exact values; the static mappings from bits to numbers are tested directly at their ends; and
 * the ranges, spheres and circles are sampled many times for bounds and spread. Seeds are fixed,
 * so a statistical check gives the same result on every run. The last test swaps the process-wide
 * source and must put it back for the tests that follow.
 */
#include "platform/base/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include <glm/gtx/norm.hpp>

namespace eng {
namespace {

// Pinned against an independent implementation of the generator: any change to the generator,
// the seeding or the int mapping breaks reproducibility of recorded runs.
TEST(Random, SequenceIsPinned) {
    Random a(12345);
    const uint32_t expected[] = {0x89f4befd, 0x94e95a78, 0x7a8293bc, 0xf0f3ccf8, 0x4b9122d4, 0x1e0a0912};
    for (uint32_t e : expected) EXPECT_EQ(a.NextBits(), e);

    Random b(2024);
    const int ints[] = {-3, 2, 12, -5, 11, 10, 13, -4, 14, 14, 13, 6};
    for (int e : ints) EXPECT_EQ(b.Range(-5, 17), e);

    // A span of 3 * 2^30 rejects a quarter of raw draws to stay unbiased; the rejections are pinned too.
    Random c(77);
    // Bounds this far apart give a span that does not fit a signed int. The values reach from
    // below -1.7 billion to above 0.7 billion, so both signs are covered.
    const int wide[] = {443574037,   708974998,   635828910,   769356901,
                        -1682244318, -1352840223, -1730051047, -543380190};
    for (int e : wide) EXPECT_EQ(c.Range(INT_MIN, 1 << 30), e);

    Random zero(0);
    EXPECT_EQ(zero.NextBits(), 0xdec9045du) << "seed 0 is a valid seed";
}

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        EXPECT_EQ(a.Range(-2.0f, 3.0f), b.Range(-2.0f, 3.0f));
        EXPECT_EQ(a.InsideUnitSphere(), b.InsideUnitSphere());
        EXPECT_EQ(a.OnUnitSphere(), b.OnUnitSphere());
        EXPECT_EQ(a.InsideUnitCircle(), b.InsideUnitCircle());
        differs |= a.NextBits() != c.NextBits();
        // Keeps b in step: a has just drawn once more for the comparison with c, and without this
        // draw the next round would compare different places in the sequence.
        b.NextBits();
    }
    EXPECT_TRUE(differs) << "another seed gives another sequence";

    Random d(99);
    std::vector<uint32_t> first;
    for (int i = 0; i < 10; ++i) first.push_back(d.NextBits());
    d.Seed(99);
    for (uint32_t v : first) EXPECT_EQ(d.NextBits(), v) << "re-seeding restarts the sequence";
}

TEST(Random, IntRangeExcludesMax) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 2}, {3, 7}, {-4, 1}, {0, 10}};
    Random rng(1);
    for (const Case& c : cases) {
        std::set<int> seen;
        // With at most 10 values in a range, 5000 draws leave practically no chance of missing
        // one, so a gap in the set points to the mapping.
        for (int i = 0; i < 5000; ++i) {
            int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min)
            << "every value in [" << c.min << ", " << c.max << ") is reached, min and max - 1 included";
    }
}

TEST(Random, IntRangeDegenerateAndExtreme) {
    Random rng(3);
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 2), 5) << "max below min gives min";
    // A span of 1 leaves only the minimum, since the maximum is excluded.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rng.Range(-3, -2), -3);
    for (int i = 0; i < 1000; ++i) {
        // The widest span, 2^32 - 1, overflows a signed subtraction, so it has to be worked out in
        // unsigned or wider arithmetic.
        int v = rng.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

// The mappings are called with chosen bits because random draws would hardly ever land on the
// extreme inputs.
TEST(Random, MappingsReachTheirEnds) {
    EXPECT_EQ(Random::UnitFromBits(0), 0.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
    // 0x100 is the smallest input with a bit set above the low eight. At the other end, the top 24
    // bits of 0xFFFFFEFF are 0xFFFFFE, one short of full, and must still give less than 1.
    EXPECT_GT(Random::UnitFromBits(0x100u), 0.0f) << "the smallest step is not lost";
    EXPECT_LT(Random::UnitFromBits(0xFFFFFEFFu), 1.0f);

    struct Case {
        float min, max;
    };
    // Ends come back exactly even where min + (max - min) would round off.
    const Case cases[] = {{0.1f, 0.7f}, {-3.3f, 1e-3f}, {0.7f, 0.1f}, {1e6f, 1e6f + 0.25f}, {2.5f, 2.5f}};
    for (const Case& c : cases) {
        EXPECT_EQ(Random::RangeFromUnit(0.0f, c.min, c.max), c.min);
        EXPECT_EQ(Random::RangeFromUnit(1.0f, c.min, c.max), c.max);
        float mid = Random::RangeFromUnit(0.5f, c.min, c.max);
        EXPECT_GE(mid, std::min(c.min, c.max));
        EXPECT_LE(mid, std::max(c.min, c.max));
    }

    // The largest input must map to span - 1 and never to span itself, which would let the
    // excluded maximum through: span 3 may give only 0, 1 and 2.
    for (uint32_t span : {1u, 2u, 3u, 10u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Random::ScaleToSpan(0, span), 0u);
        EXPECT_EQ(Random::ScaleToSpan(0xFFFFFFFFu, span), span - 1) << "span " << span;
    }
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
    Random rng(11);
    EXPECT_EQ(rng.Range(2.5f, 2.5f), 2.5f);
    // Both start at the opposite end, so the first draw replaces them.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        float v = rng.Range(3.0f, 1.0f);  // reversed order still lies between
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
        float u = rng.Value01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

TEST(Random, SpherePointsAndDirections) {
    Random rng(5);
    const int n = 4000;
    Vec3 sumInside(0), sumOn(0);
    Vec2 sumCircle(0);
    int innerHalf = 0;
    for (int i = 0; i < n; ++i) {
        Vec3 p = rng.InsideUnitSphere();
        ASSERT_LE(glm::length2(p), 1.0f);
        innerHalf += glm::length(p) < 0.5f;
        sumInside += p;
        Vec3 d = rng.OnUnitSphere();
        ASSERT_NEAR(glm::length(d), 1.0f, 1e-5f);
        sumOn += d;
        Vec2 c = rng.InsideUnitCircle();
        ASSERT_LE(glm::length2(c), 1.0f);
        sumCircle += c;
    }
    // Uniform: centred on the origin, and an eighth of the ball's volume lies within radius 0.5.
    EXPECT_LT(glm::length(sumInside / float(n)), 0.05f);
    // For 4000 independent directions the mean has a typical length of 1 / sqrt(4000), about
    // 0.016, so 0.05 leaves room for chance but catches a lean to one side.
    EXPECT_LT(glm::length(sumOn / float(n)), 0.05f);
    EXPECT_LT(glm::length(sumCircle / float(n)), 0.05f);
    // The share is 0.5 cubed. Picking the radius evenly would put about half the points there and
    // fail.
    EXPECT_NEAR(float(innerHalf) / float(n), 0.125f, 0.025f);
}

TEST(Random, ProcessWideSourceCanBeRedirected) {
    Random& builtIn = Rng();
    EXPECT_EQ(&builtIn, &Rng()) << "one source for everyone";
    Random own(42);
    Random reference(42);
    Random* previous = SetRng(&own);
    EXPECT_EQ(previous, &builtIn);
    EXPECT_EQ(&Rng(), &own);
    EXPECT_EQ(Rng().NextBits(), reference.NextBits());
    // Null brings back the built-in source. This must come before own goes out of scope, or Rng()
    // would refer to a destroyed object.
    SetRng(nullptr);
    EXPECT_EQ(&Rng(), &builtIn);
}

}  // namespace
}  // namespace eng
