#pragma once
// Tweens of a transform, bound to its object (killed silently once it is destroyed), in the
// world of that object. Scale and position are local unless named otherwise.
#include "platform/core/tween.h"

namespace eng {

class Transform;

TweenHandle TweenScale(Transform& t, Vec3 end, float duration);
TweenHandle TweenScale(Transform& t, float end, float duration);  // all three axes alike
TweenHandle TweenLocalPosition(Transform& t, Vec3 end, float duration);
TweenHandle TweenPosition(Transform& t, Vec3 end, float duration);  // world position
// World rotation, the shortest way round; the Euler form takes degrees (see mathx.h).
TweenHandle TweenRotation(Transform& t, Quat end, float duration);
TweenHandle TweenRotation(Transform& t, Vec3 eulerDegrees, float duration);
TweenHandle TweenLocalRotation(Transform& t, Quat end, float duration);
TweenHandle TweenLocalRotation(Transform& t, Vec3 eulerDegrees, float duration);

// Shakes the local scale (or position) by up to `punch` around its value at the start and
// comes back to exactly that value: `vibrato` swings that shrink to nothing; elasticity 0..1
// is how far each swing goes back past the start. Linear time unless an ease is set.
TweenHandle PunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
TweenHandle PunchLocalPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1);

// The offset fraction of a punch at time fraction f (0 at both ends).
float PunchWave(float f, int vibrato, float elasticity);

}  // namespace eng
