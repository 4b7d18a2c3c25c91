#include "camera/camera_shake.h"

void CameraShake::Describe(eng::TypeBuilder<CameraShake>& t) {
    t.Field("CamerShakeAnimator", &CameraShake::CamerShakeAnimator);
    t.Method("ShakeCamera", &CameraShake::ShakeCamera);
}

void CameraShake::ShakeCamera() {
    if (eng::Animator* animator = CamerShakeAnimator.Get()) animator->SetTrigger("CameraShakeTrigger");
}
