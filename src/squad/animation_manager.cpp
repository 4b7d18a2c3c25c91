#include "squad/animation_manager.h"

#include "platform/base/log.h"

void AnimationManager::Describe(eng::TypeBuilder<AnimationManager>& t) {
    t.Method("TriggerRunningSlide", &AnimationManager::TriggerRunningSlide);
    t.Method("TriggerBigJump", &AnimationManager::TriggerBigJump);
    t.Method("TriggerVault", &AnimationManager::TriggerVault);
    t.Method("TriggerDie", &AnimationManager::TriggerDie);
    t.Method("TriggerJog", &AnimationManager::TriggerJog);
    t.Method("TriggerFall", &AnimationManager::TriggerFall);
    t.Method("TriggerIdle", &AnimationManager::TriggerIdle);
    t.Method("TriggerYield", &AnimationManager::TriggerYield);
    t.Method("TriggerHeroicJump", &AnimationManager::TriggerHeroicJump);
    t.Property("GetAnimationClipLength", &AnimationManager::GetAnimationClipLength);
}

void AnimationManager::OnCreate() {
    animator = entity().Get<eng::Animator>();
    if (!animator) eng::Log::Error("[AnimationManager]: animator could not be founded");
}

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

float AnimationManager::GetAnimationClipLength() const {
    const eng::Animator* a = animator.Get();
    return a ? static_cast<float>(a->ClipCountOnLayer0()) : 0.0f;
}
