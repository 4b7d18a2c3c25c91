/*
 * Forwards named triggers to the Animator on the same object. Each Trigger method passes one
 * identifier, worked out at construction, to Fire, so OnCreate has to find the Animator before a
 * trigger can take effect. What a trigger plays is up to the Animator's own set-up; the class
 * keeps no record of the current state.
 */
#include "squad/animation_manager.h"

#include "platform/base/log.h"
#include "platform/core/describe.h"

void AnimationManager::Describe(eng::TypeBuilder<AnimationManager>& t) {
    t.Method("TriggerRunningSlide", &AnimationManager::TriggerRunningSlide).Doc("plays the running slide");
    t.Method("TriggerBigJump", &AnimationManager::TriggerBigJump).Doc("plays the big jump");
    t.Method("TriggerVault", &AnimationManager::TriggerVault).Doc("plays the vault");
    t.Method("TriggerDie", &AnimationManager::TriggerDie).Doc("plays the death");
    t.Method("TriggerJog", &AnimationManager::TriggerJog).Doc("plays the jog jump");
    t.Method("TriggerFall", &AnimationManager::TriggerFall).Doc("plays the fall");
    t.Method("TriggerIdle", &AnimationManager::TriggerIdle).Doc("plays the idle pose");
    t.Method("TriggerYield", &AnimationManager::TriggerYield).Doc("plays the cover pose at the finish");
    t.Method("TriggerHeroicJump", &AnimationManager::TriggerHeroicJump).Doc("plays the heroic jump");
    t.Property("GetAnimationClipLength", &AnimationManager::GetAnimationClipLength)
        .Doc("clips playing now: 2 during a cross-fade, else 1 (a count, not seconds)");
}

// A missing Animator is reported once here; afterwards the triggers do nothing.
void AnimationManager::OnCreate() {
    animator = entity().Get<eng::Animator>();
    if (!animator) eng::Log::Error("[AnimationManager]: animator could not be founded");
}

// The Animator may be gone by the time a trigger comes, so the reference is resolved on every
// call.
void AnimationManager::Fire(int id) {
    if (eng::Animator* a = animator.Get()) a->SetTrigger(id);
}

void AnimationManager::TriggerRunningSlide() {
    Fire(runningSlide);
}
void AnimationManager::TriggerBigJump() {
    Fire(bigJump);
}
void AnimationManager::TriggerVault() {
    Fire(vault);
}
void AnimationManager::TriggerDie() {
    Fire(die);
}
void AnimationManager::TriggerJog() {
    Fire(jog);
}
void AnimationManager::TriggerFall() {
    Fire(fall);
}
void AnimationManager::TriggerIdle() {
    Fire(idle);
}
void AnimationManager::TriggerYield() {
    Fire(yield);
}
void AnimationManager::TriggerHeroicJump() {
    Fire(heroicJump);
}

// A cross-fade between two clips gives 2.0; without an Animator the result is 0.
float AnimationManager::GetAnimationClipLength() const {
    const eng::Animator* a = animator.Get();
    return a ? static_cast<float>(a->ClipCountOnLayer0()) : 0.0f;
}
