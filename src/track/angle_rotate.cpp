/*
 * Blends local Euler angles from a captured start to a target over a set time. StartRotating
 * captures the start and clears doReturn; OnFrame does the blending and sets doReturn again at the
 * end, after which it leaves the transform alone.
 */
#include "track/angle_rotate.h"

#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

// StartRotating is overloaded, so the cast is needed to pick the version without arguments.
void AngleRotate::Describe(eng::TypeBuilder<AngleRotate>& t) {
    t.Field("rotateAngle", &AngleRotate::rotateAngle)
        .Doc("local Euler angles turned to, in degrees")
        .Field("duration", &AngleRotate::duration, eng::AtLeast(0))
        .Doc("seconds the turn takes")
        .Field("currentTime", &AngleRotate::currentTime)
        .Doc("seconds into the turn")
        .Field("originalRot", &AngleRotate::originalRot)
        .Doc("local Euler angles when the turn started, in degrees")
        .Field("doReturn", &AngleRotate::doReturn)
        .Doc("true while no turn is in progress")
        .Method("StartRotating", static_cast<void (AngleRotate::*)()>(&AngleRotate::StartRotating))
        .Doc("turns from the present angles to the target angles");
}

void AngleRotate::StartRotating() {
    currentTime = 0;
    originalRot = transform().localEulerAngles();
    doReturn = false;
}

void AngleRotate::StartRotating(eng::Vec3 angle, float seconds) {
    rotateAngle = angle;
    duration = seconds;
    StartRotating();
}

void AngleRotate::OnFrame() {
    if (doReturn) return;
    currentTime += world().time().deltaTime;
    // The angles are still written below on this last frame. With duration 0.5 and frames of 0.2
    // seconds, the third frame reaches 0.6, is cut to 0.5 and lands on the target.
    if (currentTime >= duration) {
        doReturn = true;
        currentTime = duration;
    }
    // A turn of no length ends on the target instead of dividing by zero.
    const float f = duration > 0 ? eng::Clamp01(currentTime / duration) : 1.0f;
    // From 350 to 10 degrees the halfway angle is 180: the long way round.
    transform().SetLocalEulerAngles(originalRot + (rotateAngle - originalRot) * f);
}
