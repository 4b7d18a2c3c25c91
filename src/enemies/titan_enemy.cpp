/*
 * Turns damage into a health bar, a timed colour flash and a delayed removal. TakeDamage lowers
 * currentHealth and either starts a flash, which OnFrame counts down, or calls Die, which starts
 * the routine that destroys the entity. Blasts take the same path through DoExplosionAim.
 */
#include "enemies/titan_enemy.h"

#include "enemies/skinned_mesh_renderer.h"
#include "platform/core/describe.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_slider.h"
#include "squad/animation_manager.h"

void Titan_Enemy::Describe(eng::TypeBuilder<Titan_Enemy>& t) {
    t.Base<Enemy_Base>();
    t.Field("originalColor", &Titan_Enemy::originalColor).Doc("skin colour restored when a hit flash ends");
    t.Field("damageColor", &Titan_Enemy::damageColor).Doc("skin colour during a hit flash");
    t.Field("switchColorLerpTime", &Titan_Enemy::switchColorLerpTime, eng::AtLeast(0))
        .Doc("seconds a hit flash lasts");
    t.Field("healthBarUI", &Titan_Enemy::healthBarUI)
        .Doc("bar above the titan showing its health left, 0 to 1");
    t.Property("changingColor", &Titan_Enemy::ChangingColor).Doc("true while a hit flash shows");
}

void Titan_Enemy::OnCreate() {
    Enemy_Base::OnCreate();
    ShowHealth();
    isTitan = true;
    changingColor = false;
}

void Titan_Enemy::OnFrame() {
    Enemy_Base::OnFrame();
    // The flash runs out whatever the titan is doing, also after its death.
    if (!changingColor) return;
    countTime -= world().time().deltaTime;
    if (countTime <= 0) {
        SetSkin(originalColor);
        changingColor = false;
    }
}

// Empty on purpose of the override: a parkour obstacle has no effect on a titan.
void Titan_Enemy::Parkour(ParkourObstacles) {}

void Titan_Enemy::DamageColor() {
    SetSkin(damageColor);
    changingColor = true;
    // Set, not added, so a hit during a flash restarts the full time instead of lengthening it.
    countTime = switchColorLerpTime;
}

void Titan_Enemy::TakeDamage(float amount) {
    if (currentHealth == 0) return;  // dead: exactly 0, as set below
    currentHealth -= amount;
    if (currentHealth > 0) {
        ShowHealth();
        DamageColor();
        return;
    }
    // An overshoot such as 30 - 50 = -20 is pulled up to exactly 0, the value the first check
    // tests. The killing hit starts no flash of its own.
    currentHealth = 0;
    ShowHealth();
    Die();
}

void Titan_Enemy::Die() {
    // A second death (a shell's blast after a killing hit) would credit the meter twice.
    if (!isAlive) return;
    RunSharedDeathSteps();  // a titan stays under its parent
    world().routines().Start(*this, DeactivateEnemy(), "DeactivateEnemy");
}

// The share is of full health, not of what is left: from 100, one blast leaves 50 and a second
// kills.
void Titan_Enemy::DoExplosionAim(eng::Vec3) {
    TakeDamage(InitHealth() * 0.5f);
}

eng::Routine Titan_Enemy::DeactivateEnemy() {
    const AnimationManager* anim = animationManager.Get();
    // Two clip lengths, read once as the routine starts; without an animation manager the wait is
    // 0 seconds.
    co_await eng::WaitSeconds{2 * (anim ? anim->GetAnimationClipLength() : 0.0f)};
    if (eng::ParticleEffect* blood = bloodParticle.Get()) blood->entity().SetActive(false);
    world().Destroy(entity());
}

void Titan_Enemy::ShowHealth() {
    const float full = InitHealth();
    if (eng::Slider* bar = healthBarUI.Get()) bar->SetValue(full > 0 ? currentHealth / full : 0);
}
