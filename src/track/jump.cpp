/*
 * Runs a timed jump by swapping the method that OnFrame calls. StartJumping records the take-off
 * height and picks a curve, then points uFunc at DoJumping, which moves the object each frame
 * until the duration is up and puts DoNothing back. IsJumping reads that same pointer. A start has
 * to come after OnFirstFrame, which loads finalHeight and resets uFunc.
 */
#include "track/jump.h"

#include "flow/anim_curves.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

void Jump::Describe(eng::TypeBuilder<Jump>& t) {
    t.Field("duration", &Jump::duration, eng::AtLeast(0))
        .Doc("seconds the jump takes")
        .Field("forwardSpeed", &Jump::forwardSpeed)
        .Doc("forward speed during the jump, in units per second")
        .Field("OnJumpStart", &Jump::OnJumpStart)
        .Doc("calls made when the jump starts")
        .Field("OnJumpEnd", &Jump::OnJumpEnd)
        .Doc("calls made when the jump ends")
        .Property("IsJumping", &Jump::IsJumping)
        .Doc("true while the jump runs")
        .Method("StartJumping", &Jump::StartJumping)
        .Doc("starts the jump");
}

void Jump::OnFirstFrame() {
    uFunc = &Jump::DoNothing;
    finalHeight = AnimCurves::jumpH;
}

void Jump::OnFrame() {
    (this->*uFunc)();
}

void Jump::StartJumping() {
    OnJumpStart.Invoke();
    uFunc = &Jump::DoJumping;
    tn = 0;
    initialY = transform().position().y;
    // Signed span from the shared height to the take-off height: from 3 with finalHeight 1, m is
    // 2, and a curve value of 0.5 gives height 2.
    m = initialY - finalHeight;
    const AnimCurves* curves = AnimCurves::instance.Get();
    curve = curves ? curves->GetRandomJumpCurve() : eng::Curve();
}

void Jump::DoJumping() {
    const float dt = world().time().deltaTime;
    tn += dt;
    if (tn >= duration) {
        tn = duration;
        // Put back before the event, so a listener sees IsJumping false and a jump it starts is
        // not cancelled.
        uFunc = &Jump::DoNothing;
        OnJumpEnd.Invoke();
    }
    // A jump of no length lands at once instead of dividing by zero.
    const float progress = duration > 0 ? tn / duration : 1.0f;
    const float h = curve.Evaluate(progress);
    eng::Transform& t = transform();
    const eng::Vec3 p = t.position();
    // The curve sets the height outright each frame, while x and z keep what the forward move has
    // added so far.
    t.SetPosition(eng::Vec3(p.x, finalHeight + h * m, p.z));
    t.Translate(eng::Vec3(0, 0, forwardSpeed * dt), eng::Space::Self);
}
