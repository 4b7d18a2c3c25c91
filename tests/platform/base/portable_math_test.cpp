/*
 * Compares the double functions with the C library at evenly spaced points, then pins edge cases,
 * the float forms and AngleAxis. Errors are counted in units in the last place by UlpsApart, so
 * one limit suits results as small as exp(-700) and as large as exp(700). The float forms must
 * equal the rounded double results exactly, which ties them to the accuracy measured for double.
 * AngleAxis is checked against the Euler conversion, not against the C library.
 */
#include "platform/base/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/base/mathx.h"

namespace eng {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Units in the last place of `reference` between the two (0 for equal values, NaNs alike).
double UlpsApart(double value, double reference) {
    // NaN is unequal even to itself, so a matching pair has to be caught before the comparison
    // below.
    if (std::isnan(value) && std::isnan(reference)) return 0;
    // Also settles equal infinities, whose difference would be NaN. It takes +0 and -0 as equal
    // too, so the sign of a zero needs a check of its own.
    if (value == reference) return 0;
    // The gap from the reference to the next double away from zero, 2^-52 for a reference of 1.
    // For a reference of 0 it is the smallest subnormal, so the division stays defined.
    const double ulp = std::nextafter(std::fabs(reference), kInf) - std::fabs(reference);
    return std::fabs(value - reference) / ulp;
}

// Next to the C library: within a few units in the last place of double over each range.
TEST(PortableMath, KeepsCloseToTheCLibraryOverEachRange) {
    struct Case {
        const char* name;
        std::function<double(double)> ours, reference;
        double from, to;
        // Holds for each row that gives no limit of its own; the two pow rows do.
        double ulps = 8;
    };
    // Ranges stop short of where results blow up: tan before pi / 2 (about 1.571), exp before it
    // overflows near 709.8. The ln row feeds std::exp(x) to both sides, so its even steps in x
    // spread over magnitudes from e^-600 to e^600 instead of crowding among the large ones.
    const Case cases[] = {
        {"sin", [](double x) { return Sin(x); }, [](double x) { return std::sin(x); }, -100, 100},
        {"cos", [](double x) { return Cos(x); }, [](double x) { return std::cos(x); }, -100, 100},
        {"tan", [](double x) { return Tan(x); }, [](double x) { return std::tan(x); }, -1.5, 1.5},
        {"acos", [](double x) { return Acos(x); }, [](double x) { return std::acos(x); }, -1, 1},
        {"atan", [](double x) { return Atan(x); }, [](double x) { return std::atan(x); }, -50, 50},
        {"atan2 about the circle", [](double a) { return Atan2(std::sin(a), std::cos(a)); },
         [](double a) { return std::atan2(std::sin(a), std::cos(a)); }, -3.14, 3.14},
        {"exp", [](double x) { return Exp(x); }, [](double x) { return std::exp(x); }, -700, 700},
        {"ln", [](double x) { return Ln(std::exp(x)); }, [](double x) { return std::log(std::exp(x)); }, -600,
         600},
        // Through the exponential: the error grows with |exponent ln base| (at most 3.2 and 9.2 here).
        {"pow of 1.37", [](double e) { return Pow(1.37, e); }, [](double e) { return std::pow(1.37, e); },
         -10, 10, 16},
        {"pow to 2.5", [](double b) { return Pow(b, 2.5); }, [](double b) { return std::pow(b, 2.5); }, 0.025,
         40, 32},
    };
    for (const Case& c : cases) {
        double worst = 0, worstAt = 0;
        const int steps = 20000;
        for (int i = 0; i <= steps; ++i) {
            // Worked out from i rather than summed up, so rounding doesn't pile up over the steps.
            // For acos the last point is -1 + 2 * 20000 / 20000 = 1 exactly, which keeps it inside
            // the domain.
            const double x = c.from + (c.to - c.from) * i / steps;
            const double apart = UlpsApart(c.ours(x), c.reference(x));
            if (apart > worst) worst = apart, worstAt = x;
        }
        // One report for each function, naming its worst point, instead of one for each sample.
        EXPECT_LE(worst, c.ulps) << c.name << " at " << worstAt;
    }
}

TEST(PortableMath, EdgesAndExactValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        double value, expected;
    };
    // The zero rows of atan2 differ by sign alone: a negative zero x means a half turn, and the
    // sign of y picks pi or -pi. Pow gives 1 for an exponent of 0 even when the base is NaN. A
    // negative base needs a whole exponent, and an odd one keeps the minus: -2 cubed is -8, while
    // -2 to a half is NaN.
    const Case cases[] = {
        {"sin 0", Sin(0.0), 0},
        {"cos 0", Cos(0.0), 1},
        {"sin of infinity", Sin(kInf), nan},
        {"cos of NaN", Cos(nan), nan},
        {"acos 1", Acos(1.0), 0},
        {"acos -1", Acos(-1.0), M_PI},
        {"acos past 1", Acos(1.5), nan},
        {"atan of infinity", Atan(kInf), M_PI / 2},
        {"atan2 straight up", Atan2(1.0, 0.0), M_PI / 2},
        {"atan2 straight down", Atan2(-1.0, 0.0), -M_PI / 2},
        {"atan2 behind", Atan2(0.0, -1.0), M_PI},
        {"atan2 of +0, -0", Atan2(0.0, -0.0), M_PI},
        {"atan2 of -0, -0", Atan2(-0.0, -0.0), -M_PI},
        {"atan2 of infinities", Atan2(kInf, -kInf), 3 * M_PI / 4},
        {"atan2 with NaN", Atan2(nan, 1.0), nan},
        {"exp 0", Exp(0.0), 1},
        {"exp far above", Exp(1000.0), kInf},
        {"exp far below", Exp(-1000.0), 0},
        {"exp into the subnormals", Exp(-744.0), std::exp(-744.0)},
        {"ln 1", Ln(1.0), 0},
        {"ln 0", Ln(0.0), -kInf},
        {"ln below 0", Ln(-1.0), nan},
        {"ln of infinity", Ln(kInf), kInf},
        {"pow to 0", Pow(nan, 0.0), 1},
        {"pow of 1", Pow(1.0, 1e300), 1},
        {"pow of 2 to -10", Pow(2.0, -10.0), 0x1p-10},
        {"pow of 2 to 100", Pow(2.0, 100.0), 0x1p100},
        {"pow of -2 cubed", Pow(-2.0, 3.0), -8},
        {"pow of -2 to 101", Pow(-2.0, 101.0), -0x1p101},
        {"pow of -2 to a half", Pow(-2.0, 0.5), nan},
        {"pow of 0", Pow(0.0, 2.5), 0},
        {"pow of 0 to -1", Pow(0.0, -1.0), kInf},
        {"pow of 1.1f to 3 in float", Pow(1.1f, 3.0f), 1.1f * 1.1f * 1.1f},
    };
    // If just one side is NaN or infinite, the distance is NaN or infinite as well, and EXPECT_LE
    // fails.
    for (const Case& c : cases) EXPECT_LE(UlpsApart(c.value, c.expected), 1) << c.name << ": " << c.value;
    EXPECT_TRUE(std::signbit(Sin(-0.0))) << "sin keeps the sign of zero";
    EXPECT_TRUE(std::signbit(Atan2(-0.0, 1.0))) << "atan2 keeps the sign of a zero y";
}

// The float forms round the double result: where the C library's own float sine misses the
// correctly rounded value by one unit (glibc's does at this angle of a titan's turn, musl's does
// not), ours gives the correct one, the same in every build.
TEST(PortableMath, FloatFormsAreTheDoubleResultRounded) {
    // Hexadecimal literals spell out the exact bits, so no decimal rounding enters the comparison.
    EXPECT_EQ(Sin(0x1.28547ep-1f), 0x1.180fa6p-1f);
    const float inputs[] = {0.1f, 0.5f, 1.0f, 2.5f, -3.0f, 10.0f, 123.456f};
    for (float x : inputs) {
        EXPECT_EQ(Sin(x), static_cast<float>(Sin(static_cast<double>(x)))) << x;
        EXPECT_EQ(Cos(x), static_cast<float>(Cos(static_cast<double>(x)))) << x;
        // The factor 0.1 brings 123.456 down to about 12.3. Unscaled, its exponential would
        // overflow float, whose limit lies near e^88.7.
        EXPECT_EQ(Exp(x * 0.1f), static_cast<float>(Exp(static_cast<double>(x * 0.1f)))) << x;
        EXPECT_EQ(Atan2(x, 2.0f), static_cast<float>(Atan2(static_cast<double>(x), 2.0))) << x;
    }
}

TEST(PortableMath, AngleAxisTurnsAsTheEulerAnglesDo) {
    struct Case {
        float degrees;
        Vec3 axis, euler;
    };
    const Case cases[] = {
        {90, {0, 1, 0}, {0, 90, 0}}, {-90, {0, 1, 0}, {0, 270, 0}}, {180, {0, 1, 0}, {0, 180, 0}},
        {30, {1, 0, 0}, {30, 0, 0}}, {45, {0, 0, 1}, {0, 0, 45}},
    };
    for (const Case& c : cases) {
        // The table is in degrees but AngleAxis takes radians.
        const Quat q = AngleAxis(c.degrees * kDegToRad, c.axis);
        // Angle takes q and -q as the same rotation. The -90 row relies on that: half angles of
        // -45 and 135 degrees give quaternions of opposite sign.
        EXPECT_LT(Angle(q, QuatFromEuler(c.euler)), 1e-3f) << c.degrees;
        // A quaternion off unit length would distort the vectors it turns.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
    }
}

}  // namespace
}  // namespace eng
