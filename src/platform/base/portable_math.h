#pragma once
// Sine, cosine, arc tangent, exponential and their kin, computed with + - * / and square roots only:
// operations that every IEEE 754 machine rounds alike, so a value comes out bit for bit the same in
// every build. The C libraries' own differ in the last bit (glibc natively, musl in the page), and
// a last bit is enough to send a run another way. Double forms are within a few units in the last
// place; float forms round the double result, so they are nearly always the correctly rounded float.
// Angles are radians.
#include "platform/base/types.h"

namespace eng {

double Sin(double x);
float Sin(float x);
double Cos(double x);
float Cos(float x);
double Tan(double x);
float Tan(float x);
// [0, pi]; NaN outside [-1, 1].
double Acos(double x);
float Acos(float x);
// (-pi/2, pi/2).
double Atan(double x);
// The angle of (x, y) in [-pi, pi], with the signs of zero that std::atan2 gives.
double Atan2(double y, double x);
float Atan2(float y, float x);
double Exp(double x);
float Exp(float x);
// Natural logarithm: NaN below 0, -infinity at 0.
double Ln(double x);
// base^exponent, through exp(exponent ln base): its error grows with |exponent ln base|. Exact for a
// power of two to a whole power; a negative base takes whole exponents only (NaN otherwise).
double Pow(double base, double exponent);
float Pow(float base, float exponent);

// The rotation by `radians` about a unit axis.
Quat AngleAxis(float radians, Vec3 unitAxis);

}  // namespace eng
