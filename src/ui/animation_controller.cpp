/*
 * Fades canvas groups and pulses scales with tweens, all from static functions. The two public
 * fades each pass a completion step to the private one, which keeps a single shared handle, so a
 * new fade on one group stops a fade running on another. Callbacks test their references before
 * use, because the animated object may be destroyed before its tween ends.
 */
#include "ui/animation_controller.h"

#include "platform/core/transform.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas_group.h"

eng::Ref<AnimationController> AnimationController::instance;
eng::TweenHandle AnimationController::_Fader;

void AnimationController::Describe(eng::TypeBuilder<AnimationController>&) {}

void AnimationController::OnCreate() {
    // The first instance keeps the slot for as long as the reference to it holds.
    if (!instance) instance = this;
}

void AnimationController::Fade(float endValue, float duration, std::function<void()> onEnd,
                               eng::CanvasGroup* canvasGroup) {
    // Comes before the null check, so a call without a group still stops the running fade.
    _Fader.Kill();
    if (!canvasGroup) return;
    eng::Ref<eng::CanvasGroup> group = canvasGroup;
    _Fader = canvasGroup->world()
                 .tweens()
                 .To([group] { return group ? group->alpha : 0.0f; },
                     [group](float a) {
                         if (group) group->alpha = a;
                     },
                     endValue, duration)
                 .SetTarget(&canvasGroup->entity())
                 .OnComplete(std::move(onEnd));
}

void AnimationController::FadeIn(float duration, eng::CanvasGroup* canvasGroup) {
    eng::Ref<eng::CanvasGroup> group = canvasGroup;
    Fade(
        1, duration,
        [group] {
            if (!group) return;
            // Runs only on completion; a fade that is replaced midway leaves both flags as they
            // were.
            group->interactable = true;
            group->blocksRaycasts = true;
        },
        canvasGroup);
}

void AnimationController::FadeOut(float duration, eng::CanvasGroup* canvasGroup) {
    eng::Ref<eng::CanvasGroup> group = canvasGroup;
    Fade(
        0, duration,
        [group] {
            if (!group) return;
            group->interactable = false;
            group->blocksRaycasts = false;
        },
        canvasGroup);
}

eng::TweenHandle AnimationController::ScaleInOutAnimation(eng::Transform& objectTransform, float scaleIn,
                                                          float scaleOut, float duration) {
    // Held as a reference and looked up again at each leg, since the pulse goes on after this call
    // returns.
    eng::EntityRef obj = &objectTransform.entity();
    return eng::TweenScale(objectTransform, scaleIn, duration).OnComplete([obj, scaleIn, scaleOut, duration] {
        eng::Entity* e = obj.Get();
        if (!e) return;
        eng::TweenScale(e->transform(), scaleOut, duration).OnComplete([obj, scaleIn, scaleOut, duration] {
            if (eng::Entity* again = obj.Get())
                ScaleInOutAnimation(again->transform(), scaleIn, scaleOut, duration);
        });
    });
}
