/*
 * Implements the scalar, vector and quaternion helpers as free functions that keep no state
 * between calls. The clamped interpolations pass t through Clamp01 and hand over to their
 * unclamped forms, while the angle differences wrap through Repeat. Rotation code calls the sines
 * and arc functions of portable_math. QuatFromEuler and EulerFromQuat work in double and narrow at
 * the end, and both depend on the same axis order, so a change to one must be matched in the
 * other.
 */
#include "platform/base/mathx.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/base/portable_math.h"

namespace eng {

float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// Also works when a > b: for a = 10, b = 0, value = 2.5 it gives -7.5 / -10 = 0.75.
float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// Floor, unlike fmod, wraps negatives upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches results that rounding pushes just past an end.
float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// For t = 7 and length = 5, Repeat over 10 leaves 7, and 5 - |7 - 5| gives 3, on the way down.
float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float MoveTowards(float current, float target, float maxDelta) {
    float diff = target - current;
    if (std::fabs(diff) <= maxDelta) return target;
    return current + (diff > 0 ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    Vec3 diff = target - current;
    float dist = glm::length(diff);
    // The zero test comes first because a negative step skips the second test and would then
    // divide by zero.
    if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
    return current + diff / dist * maxDistanceDelta;
}

bool Approximately(float a, float b) {
    float scale = std::max(std::fabs(a), std::fabs(b));
    // The comparison is strict, so without the absolute floor 0 would not equal 0.
    return std::fabs(b - a) < std::max(1e-6f * scale, FLT_MIN * 8.0f);
}

bool VectorsEqual(Vec3 a, Vec3 b) {
    return glm::length2(a - b) < 1e-10f;
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 Repeat gives 340, which becomes -20; exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

namespace {

// Wraps degrees into [0, 360) after rounding to float, so 359.99999999 does not come out as 360.
float WrapDegrees(double deg) {
    double w = std::fmod(deg, 360.0);
    if (w < 0) w += 360.0;
    float f = static_cast<float>(w);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

}  // namespace

Quat QuatFromEuler(Vec3 degrees) {
    // Double precision keeps quarter turns (90, 180, 270) as exact as float allows.
    glm::dvec3 r = glm::radians(glm::dvec3(degrees));
    glm::dquat qy(Cos(r.y * 0.5), 0, Sin(r.y * 0.5), 0);
    glm::dquat qx(Cos(r.x * 0.5), Sin(r.x * 0.5), 0, 0);
    glm::dquat qz(Cos(r.z * 0.5), 0, 0, Sin(r.z * 0.5));
    return Quat(qy * qx * qz);
}

Vec3 EulerFromQuat(Quat qf) {
    glm::dquat q = glm::normalize(glm::dquat(qf));
    double w = q.w, x = q.x, y = q.y, z = q.z;
    // Rotation matrix entries m<row><col> of R = Ry * Rx * Rz.
    double m00 = 1 - 2 * (y * y + z * z), m01 = 2 * (x * y - w * z), m02 = 2 * (x * z + w * y);
    double m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - w * x);
    double m22 = 1 - 2 * (x * x + y * y);
    double cosPitch = std::sqrt(m10 * m10 + m11 * m11);  // both at most 1: no overflow to guard
    // Here m12 is -sin(pitch) and cosPitch is never negative, so pitch lies in -90..90 before
    // wrapping; -30 is reported as 330.
    double pitch = Atan2(-m12, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-6) {
        yaw = Atan2(m02, m22);
        roll = Atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep it all in yaw.
        roll = 0;
        // Looking down (pitch 90), m01 and m00 are the sine and cosine of yaw - roll, so yaw 50
        // with roll 20 returns yaw 30. At pitch -90 they hold yaw + roll, with the sine negated,
        // giving 70.
        yaw = m12 < 0 ? Atan2(m01, m00) : Atan2(-m01, m00);
    }
    return Vec3(WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
                WrapDegrees(glm::degrees(roll)));
}

Vec3 Forward(Quat q) {
    return q * Vec3(0, 0, 1);
}
Vec3 Right(Quat q) {
    return q * Vec3(1, 0, 0);
}
Vec3 Up(Quat q) {
    return q * Vec3(0, 1, 0);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    // The operand order matters: up cross forward gives +x for y up and z forward; swapping them
    // would mirror the basis.
    Vec3 r = glm::cross(up, f);
    float rlen = glm::length(r);
    if (rlen < 1e-6f) return glm::rotation(Vec3(0, 0, 1), f);
    r /= rlen;
    Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. Rounding can lift the dot product
    // above 1, where Acos returns NaN, hence the cap.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-7f ? 0.0f : 2.0f * Acos(d) * kRadToDeg;
}

Quat Slerp(Quat a, Quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    // glm::slerp's steps, with sines of our own.
    float cosTheta = glm::dot(a, b);
    Quat z = b;
    if (cosTheta < 0) {
        // Negating b keeps its rotation but selects the shorter arc.
        z = -b;
        cosTheta = -cosTheta;
    }
    // Nearly equal rotations make Sin(angle) vanish as a divisor, so blend linearly and normalize
    // instead.
    if (cosTheta > 1 - FLT_EPSILON)
        return glm::normalize(
            Quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t), glm::mix(a.z, z.z, t)));
    const float angle = Acos(cosTheta);
    return glm::normalize((Sin((1 - t) * angle) * a + Sin(t * angle) * z) / Sin(angle));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    // Without this test, a negative maxDegrees would reach the division below with a zero angle.
    if (angle == 0.0f) return to;
    if (maxDegrees >= angle) return to;
    // Unclamped so that a negative maxDegrees turns away from the target; 30 degrees of a 90
    // degree gap gives t = 1/3.
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

}  // namespace eng
