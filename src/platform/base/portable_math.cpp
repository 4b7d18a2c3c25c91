#include "platform/base/portable_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {

namespace {

constexpr double kPiD = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;  // pi - kPiD
constexpr double kHalfPiD = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLo = 0x1.1a62633145c07p-54;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two end in zeros, so k times them is exact for |k| < 2^20.
constexpr double kPio2Hi = 0x1.921fb544p+0;
constexpr double kPio2Mid = 0x1.0b4611a6p-34;
constexpr double kPio2Lo = 0x1.3198a2e037073p-69;
constexpr double kExactQuadrants = 0x1p20 * kHalfPiD;
// ln 2 in two parts; k times the first is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// x = k pi/2 + r with |r| at most a little over pi/4.
double Reduce(double x, int64_t& k) {
    // Far out the quadrant is no longer exact: fold whole turns away first (fmod is exact), so the
    // value is still the same everywhere.
    if (std::fabs(x) >= kExactQuadrants) x = std::fmod(x, 4 * kHalfPiD);
    const double kd = std::floor(x * kTwoOverPi + 0.5);
    k = static_cast<int64_t>(kd);
    return ((x - kd * kPio2Hi) - kd * kPio2Mid) - kd * kPio2Lo;
}

// Taylor terms to r^17: on |r| <= pi/4 the next one is below 1e-19 of the result.
double SinKernel(double r) {
    const double z = r * r;
    const double p =
        -1.0 / 6 +
        z * (1.0 / 120 +
             z * (-1.0 / 5040 +
                  z * (1.0 / 362880 +
                       z * (-1.0 / 39916800 + z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 +
                                                                           z * (1.0 / 355687428096000)))))));
    return r + r * z * p;
}

// Taylor terms to r^18.
double CosKernel(double r) {
    const double z = r * r;
    const double p =
        1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 + z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                                                                    z * (1.0 / 20922789888000 +
                                                                         z * (-1.0 / 6402373705728000)))))));
    return 1.0 - 0.5 * z + z * z * p;
}

// atan t for 0 <= t <= 1: two halvings, atan t = 2 atan(t / (1 + sqrt(1 + t^2))), bring t to at
// most tan(pi/16) (0.199), where the series to t^25 leaves less than 1e-19.
double AtanUnit(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1 + std::sqrt(1 + t * t));
    const double z = t * t;
    double p = 1.0 / 25;
    for (int n = 23; n >= 1; n -= 2) p = 1.0 / n - z * p;
    return 4 * (t * p);
}

// v 2^k with one rounding at most (into the subnormals); powers of two multiply exactly.
double Scale2(double v, int k) {
    if (k > 1023) {
        v *= 0x1p1023;
        k -= 1023;
    } else if (k < -1022) {
        v *= 0x1p-1022;
        k += 1022;
    }
    return v * std::ldexp(1.0, k);
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (x == 0) return x;  // keeps the sign of zero
    int64_t k = 0;
    const double r = Reduce(x, k);
    switch (k & 3) {
        case 0:
            return SinKernel(r);
        case 1:
            return CosKernel(r);
        case 2:
            return -SinKernel(r);
        default:
            return -CosKernel(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    int64_t k = 0;
    const double r = Reduce(x, k);
    switch (k & 3) {
        case 0:
            return CosKernel(r);
        case 1:
            return -SinKernel(r);
        case 2:
            return -CosKernel(r);
        default:
            return SinKernel(r);
    }
}

double Tan(double x) {
    if (!std::isfinite(x)) return kNaN;
    int64_t k = 0;
    const double r = Reduce(x, k);
    const double s = SinKernel(r), c = CosKernel(r);
    return (k & 1) ? -c / s : s / c;
}

double Atan(double x) {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    const double angle = a > 1 ? (kHalfPiD - AtanUnit(1 / a)) + kHalfPiLo : AtanUnit(a);
    return std::signbit(x) ? -angle : angle;
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double angle;
    if (y == 0) {
        angle = std::signbit(x) ? kPiD : 0.0;
    } else if (std::isinf(x)) {
        if (std::isinf(y))
            angle = x > 0 ? kPiD / 4 : 3 * kPiD / 4;
        else
            angle = x > 0 ? 0.0 : kPiD;
    } else if (x == 0 || std::isinf(y)) {
        angle = kHalfPiD;
    } else {
        const double ay = std::fabs(y), ax = std::fabs(x);
        // One division, its quotient at most 1.
        const double a = ay > ax ? (kHalfPiD - AtanUnit(ax / ay)) + kHalfPiLo : AtanUnit(ay / ax);
        angle = x > 0 ? a : (kPiD - a) + kPiLo;
    }
    return std::signbit(y) ? -angle : angle;
}

double Acos(double x) {
    if (!(std::fabs(x) <= 1)) return kNaN;
    if (x == -1) return kPiD;
    // acos x = 2 atan sqrt((1 - x) / (1 + x)); near +-1, where it matters, 1 - x and 1 + x are exact.
    return 2 * Atan(std::sqrt((1 - x) / (1 + x)));
}

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    const double kd = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - kd * kLn2Hi) - kd * kLn2Lo;  // |r| <= ln2/2 (0.347)
    // Taylor terms to r^14: the next one is below 1e-19.
    double p = 1.0 / 87178291200;
    const double denominators[] = {6227020800, 479001600, 39916800, 3628800, 362880, 40320, 5040,
                                   720,        120,       24,       6,       2,      1};
    for (double d : denominators) p = 1.0 / d + r * p;
    return Scale2(1.0 + r * p, static_cast<int>(kd));
}

double Ln(double x) {
    if (std::isnan(x)) return x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(x, &e);  // exact: x = m 2^e, m in [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2;
        --e;
    }
    // ln m = 2 (s + s^3/3 + s^5/5 + ...) with |s| <= 0.172: terms to s^23.
    const double s = (m - 1) / (m + 1);
    const double z = s * s;
    double p = 1.0 / 23;
    for (int n = 21; n >= 1; n -= 2) p = 1.0 / n + z * p;
    const double de = e;
    return de * kLn2Hi + (2 * (s * p) + de * kLn2Lo);
}

double Pow(double base, double exponent) {
    if (exponent == 0) return 1.0;
    if (std::isnan(base) || std::isnan(exponent)) return base + exponent;
    if (base == 1) return 1.0;
    const bool whole = std::isfinite(exponent) && std::floor(exponent) == exponent;
    const bool odd = whole && std::fmod(exponent, 2.0) != 0;
    int baseExponent = 0;
    if (whole && std::isfinite(base) && std::fabs(std::frexp(base, &baseExponent)) == 0.5) {
        // A power of two to a whole power is one.
        const double k = std::clamp((baseExponent - 1) * exponent, -3000.0, 3000.0);
        const double magnitude = Scale2(1.0, static_cast<int>(k));
        return base < 0 && odd ? -magnitude : magnitude;
    }
    if (whole && std::fabs(exponent) <= 64) {
        // By squaring: exact for a power of two, and no logarithm's rounding for small whole powers.
        auto n = static_cast<uint64_t>(std::fabs(exponent));
        double result = 1.0, factor = base;
        for (; n; n >>= 1, factor *= factor)
            if (n & 1) result *= factor;
        return exponent < 0 ? 1.0 / result : result;
    }
    if (base < 0) {
        if (!whole) return kNaN;
        const double magnitude = Exp(exponent * Ln(-base));
        return odd ? -magnitude : magnitude;
    }
    if (base == 0) return exponent > 0 ? 0.0 : kInf;
    return Exp(exponent * Ln(base));
}

float Sin(float x) {
    return static_cast<float>(Sin(static_cast<double>(x)));
}
float Cos(float x) {
    return static_cast<float>(Cos(static_cast<double>(x)));
}
float Tan(float x) {
    return static_cast<float>(Tan(static_cast<double>(x)));
}
float Acos(float x) {
    return static_cast<float>(Acos(static_cast<double>(x)));
}
float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Exp(float x) {
    return static_cast<float>(Exp(static_cast<double>(x)));
}
float Pow(float base, float exponent) {
    return static_cast<float>(Pow(static_cast<double>(base), static_cast<double>(exponent)));
}

Quat AngleAxis(float radians, Vec3 unitAxis) {
    const float half = radians * 0.5f;
    return Quat(Cos(half), unitAxis * Sin(half));
}

}  // namespace eng
