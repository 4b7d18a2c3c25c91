#pragma once
// The large enemy placed in the level: a health bar above it and a flash on each hit; a blast
// takes half its full health instead of throwing it, and it is destroyed after death.
#include "enemies/enemy_base.h"
#include "platform/core/routine.h"

namespace eng {
class Slider;
}

class Titan_Enemy : public Enemy_Base {
  public:
    eng::Color originalColor{1, 1, 1, 1};  // skin colour restored when a flash ends
    eng::Color damageColor{1, 1, 1, 1};    // skin colour during a flash
    float switchColorLerpTime = 0;         // seconds a flash lasts
    eng::Ref<eng::Slider> healthBarUI;     // 0..1: currentHealth over full health
    bool changingColor = false;
    float countTime = 0;  // seconds left of the flash

    static void Describe(eng::TypeBuilder<Titan_Enemy>& t);

    void OnCreate() override;
    void OnFrame() override;

    void Parkour(ParkourObstacles parkour) override;
    void TakeDamage(float amount) override;
    void Die() override;
    // Half of full health as damage; titans are not thrown.
    void DoExplosionAim(eng::Vec3 explosionPos) override;
    // Starts a hit flash.
    void DamageColor();
    // Waits out the death animation, hides the blood and destroys the titan.
    eng::Routine DeactivateEnemy();

    bool ChangingColor() const { return changingColor; }

  private:
    // The bar shows currentHealth over full health (0 when full health is 0).
    void ShowHealth();
};
