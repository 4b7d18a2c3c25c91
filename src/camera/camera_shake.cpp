/*
 * Passes a reflected call on to an animator trigger, so the shake's motion comes from the
 * animator.
 */
#include "camera/camera_shake.h"

#include "platform/core/describe.h"

void CameraShake::Describe(eng::TypeBuilder<CameraShake>& t) {
    t.Field("CamerShakeAnimator", &CameraShake::CamerShakeAnimator)
        .Doc("animator whose \"CameraShakeTrigger\" shakes the camera");
    t.Method("ShakeCamera", &CameraShake::ShakeCamera).Doc("fires the shake trigger");
}

void CameraShake::ShakeCamera() {
    // Without a live animator the call does nothing.
    if (eng::Animator* animator = CamerShakeAnimator.Get()) animator->SetTrigger("CameraShakeTrigger");
}
