#pragma once
// Static helpers that animate UI pieces with tweens: canvas-group fades (one shared fade at a
// time, across all groups) and an endless scale pulse.
#include <functional>

#include "platform/core/reflect.h"
#include "platform/core/tween.h"

namespace eng {
class CanvasGroup;
}

class AnimationController : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<AnimationController>& t);
    void OnCreate() override;

    // Alpha to 1 over `duration`; interactable and pointer-catching only once it ends.
    static void FadeIn(float duration, eng::CanvasGroup* canvasGroup);
    // Alpha to 0 over `duration`; both flags off once it ends.
    static void FadeOut(float duration, eng::CanvasGroup* canvasGroup);
    // Scale to scaleIn, then to scaleOut, each over `duration`, over and over. Returns the
    // first leg: killing it before it ends stops the pulse.
    static eng::TweenHandle ScaleInOutAnimation(eng::Transform& objectTransform, float scaleIn,
                                                float scaleOut, float duration);

  private:
    // Kills the running fade without completing it, then fades canvasGroup's alpha.
    static void Fade(float endValue, float duration, std::function<void()> onEnd,
                     eng::CanvasGroup* canvasGroup);

    static eng::Ref<AnimationController> instance;
    static eng::TweenHandle _Fader;
};
