/*
 * Turns contact with a squad member into damage, maps obstacles to animation triggers and takes
 * the enemy through death. Both kinds of contact event end in HurtOnContact. Die runs the steps
 * shared in Enemy_Base, then starts DeactivateEnemy, which waits before switching the object off.
 */
#include "enemies/normal_enemy.h"

#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/presentation/particle_effect.h"
#include "squad/animation_manager.h"
#include "squad/player_base.h"
#include "ui/run_cues.h"

void Normal_Enemy::OnTriggerEnter(eng::Collider& other) {
    HurtOnContact(other.entity());
}

void Normal_Enemy::OnCollisionEnter(const eng::Collision& collision) {
    if (collision.gameObject) HurtOnContact(*collision.gameObject);
}

void Normal_Enemy::HurtOnContact(eng::Entity& other) {
    // Contacts go with the enemy's own collider: off once it is thrown or dead, even if the
    // object carries other colliders.
    if (const eng::Collider* own = coll.Get(); own && !own->enabled()) return;
    if (Player_Base* member = other.Get<Player_Base>()) {
        RunCues::NoteHarm(*member, isTitan ? "A TITAN" : "AN ENEMY");
        member->TakeDamage(1);
    }
}

void Normal_Enemy::Parkour(ParkourObstacles parkour) {
    AnimationManager* anim = animationManager.Get();
    if (!anim) return;
    switch (parkour) {
        case ParkourObstacles::RunningSlide:
            anim->TriggerRunningSlide();
            break;
        case ParkourObstacles::BigJump:
            anim->TriggerBigJump();
            break;
        case ParkourObstacles::Vault:
            anim->TriggerVault();
            break;
        case ParkourObstacles::JogJump:
            anim->TriggerJog();
            break;
    }
}

void Normal_Enemy::Die() {
    // A second death (two blasts in one frame, say) would credit the meter twice.
    if (!isAlive) return;
    // Detached first, so the body no longer moves with the parent given by
    // Spawner_Base::InitObject.
    transform().SetParent(nullptr, true);
    RunSharedDeathSteps();
    // Enemy_Base::OnObjectSpawn stops this routine by the same name, so the two strings must
    // match.
    world().routines().Start(*this, DeactivateEnemy(), "DeactivateEnemy");
}

eng::Routine Normal_Enemy::DeactivateEnemy() {
    const AnimationManager* anim = animationManager.Get();
    // A clip of 1.5 s gives a wait of 3 s; without an animation manager the wait is 0.
    co_await eng::WaitSeconds{2 * (anim ? anim->GetAnimationClipLength() : 0.0f)};
    if (eng::ParticleEffect* blood = bloodParticle.Get()) blood->entity().SetActive(false);
    entity().SetActive(false);
}
