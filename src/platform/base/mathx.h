#pragma once
// Scalar and rotation helpers the components share. Angles here are degrees.
// Rotation convention: y up, +z forward, +x right. Euler angles (x pitch, y yaw, z roll) apply
// roll about z first, then pitch about x, then yaw about y: q = qy * qx * qz.
#include "platform/base/types.h"

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);

// t is clamped to 0..1.
float Lerp(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
float LerpUnclamped(float a, float b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Ease in and out between from and to; t is clamped to 0..1.
float SmoothStep(float from, float to, float t);

// Wraps t into [0, length]; 0 when length <= 0.
float Repeat(float t, float length);
// Bounces t between 0 and length: rises over one length, falls over the next.
float PingPong(float t, float length);
// Steps current towards target by at most maxDelta without overshooting; a negative maxDelta moves away.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);

// Equal within a relative tolerance of 1e-6 (with a tiny absolute floor near zero).
bool Approximately(float a, float b);
// The engine's vector equality: squared distance below 1e-10.
bool VectorsEqual(Vec3 a, Vec3 b);

// Shortest signed difference target - current, in (-180, 180].
float DeltaAngle(float current, float target);
// Interpolates between two angles the short way round; t is clamped to 0..1.
float LerpAngle(float a, float b, float t);

Quat QuatFromEuler(Vec3 degrees);
// Each angle in [0, 360). At pitch +-90 the roll is reported as 0 and the yaw carries the rest.
Vec3 EulerFromQuat(Quat q);

Vec3 Forward(Quat q);  // q applied to +z
Vec3 Right(Quat q);    // q applied to +x
Vec3 Up(Quat q);       // q applied to +y

// Rotation whose forward is `forward` and whose up lies in the plane of `forward` and `up`.
// A zero forward gives the identity; an up parallel to forward gives the shortest turn from +z.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Angle in degrees between two rotations (0..180).
float Angle(Quat a, Quat b);
// Spherical interpolation the short way round; Slerp clamps t to 0..1.
Quat Slerp(Quat a, Quat b, float t);
Quat SlerpUnclamped(Quat a, Quat b, float t);
// Turns from towards to by at most maxDegrees, stopping on to.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

}  // namespace eng
