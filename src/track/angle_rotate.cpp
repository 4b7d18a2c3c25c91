#include "track/angle_rotate.h"

#include "platform/base/mathx.h"
#include "platform/core/world.h"

void AngleRotate::Describe(eng::TypeBuilder<AngleRotate>& t) {
    t.Field("rotateAngle", &AngleRotate::rotateAngle)
        .Field("duration", &AngleRotate::duration, eng::AtLeast(0))
        .Field("currentTime", &AngleRotate::currentTime)
        .Field("originalRot", &AngleRotate::originalRot)
        .Field("doReturn", &AngleRotate::doReturn)
        .Method("StartRotating", static_cast<void (AngleRotate::*)()>(&AngleRotate::StartRotating));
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
    if (currentTime >= duration) {
        doReturn = true;
        currentTime = duration;
    }
    // A turn of no length ends on the target instead of dividing by zero.
    const float f = duration > 0 ? eng::Clamp01(currentTime / duration) : 1.0f;
    transform().SetLocalEulerAngles(originalRot + (rotateAngle - originalRot) * f);
}
