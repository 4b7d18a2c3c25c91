#pragma once
// Shakes a camera by its animator's "CameraShakeTrigger"; for scene events.
#include "platform/core/reflect.h"
#include "platform/presentation/animator.h"

class CameraShake : public eng::Component {
  public:
    eng::Ref<eng::Animator> CamerShakeAnimator;

    static void Describe(eng::TypeBuilder<CameraShake>& t);

    void ShakeCamera();
};
