#pragma once
// Named animator triggers shared by squad members and enemies, and the clip count that times
// the removal of dead enemies.
#include "platform/core/reflect.h"
#include "platform/presentation/animator.h"

class AnimationManager : public eng::Component {
  public:
    eng::Ref<eng::Animator> animator;
    // Trigger identifiers, worked out once when the component is constructed.
    int runningSlide = eng::Animator::ParameterId("RunningSlide");
    int bigJump = eng::Animator::ParameterId("BigJump");
    int vault = eng::Animator::ParameterId("Vault");
    int die = eng::Animator::ParameterId("Die");
    int jog = eng::Animator::ParameterId("JogJump");
    int fall = eng::Animator::ParameterId("Fall");
    int idle = eng::Animator::ParameterId("Idle");
    int yield = eng::Animator::ParameterId("Yield");
    int heroicJump = eng::Animator::ParameterId("HeroicJump");

    static void Describe(eng::TypeBuilder<AnimationManager>& t);

    void OnCreate() override;

    void TriggerRunningSlide();
    void TriggerBigJump();
    void TriggerVault();
    void TriggerDie();
    void TriggerJog();  // the "JogJump" trigger
    void TriggerFall();
    void TriggerIdle();
    void TriggerYield();
    void TriggerHeroicJump();

    // Clip entries playing on layer 0 (1, or 2 during a cross-fade): a count, not seconds.
    float GetAnimationClipLength() const;

  private:
    void Fire(int id);
};
