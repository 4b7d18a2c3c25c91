/*
 * Flies like any bullet until it touches an enemy, then stays in place while its blast shows.
 * OnTriggerEnter plays the effect, kills the living enemies in range, clears canMove and schedules
 * Deactive one second later. OnObjectSpawn undoes all of this when the pool hands the shell out
 * again.
 */
#include "weapons/bazooka_bullet.h"

#include <vector>

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/feedback_player.h"
#include "platform/presentation/particle_effect.h"

void Bazooka_Bullet::Describe(eng::TypeBuilder<Bazooka_Bullet>& t) {
    t.Base<Bullet_Base>();
    t.Field("explosion", &Bazooka_Bullet::explosion).Doc("blast effect");
    t.Field("_layer", &Bazooka_Bullet::_layer).Doc("layers searched for enemies in the blast");
    t.Field("explosionFeedback", &Bazooka_Bullet::explosionFeedback)
        .Doc("kept for the scene; the shell does not play it");
    t.Property("canMove", &Bazooka_Bullet::CanMove).Doc("false once the shell has hit");
    t.Method("Deactive", &Bazooka_Bullet::Deactive).Doc("hides the blast, then the shell");
}

void Bazooka_Bullet::OnFirstFrame() {
    Bullet_Base::OnFirstFrame();
    capsule = entity().Get<eng::SphereCollider>();
    // The blast radius is the collider's own figure, with no scale applied. Without a sphere
    // collider it keeps its earlier value, 0 by default.
    if (const eng::SphereCollider* sphere = capsule.Get()) radius = sphere->radius;
}

void Bazooka_Bullet::Move() {
    // Only the movement stops; the base class goes on counting down the lifetime, which can still
    // hide the shell.
    if (canMove) Bullet_Base::Move();
}

void Bazooka_Bullet::OnObjectSpawn() {
    Bullet_Base::OnObjectSpawn();
    canMove = true;
    // A shell handed out again while its last blast still shows starts clean: the pending
    // Deactive of that blast would otherwise end the new shot early.
    world().routines().CancelInvoke(*this, "Deactive");
    if (eng::ParticleEffect* blast = explosion.Get()) blast->entity().SetActive(false);
}

void Bazooka_Bullet::OnTriggerEnter(eng::Collider& other) {
    if (!entity().activeInHierarchy()) return;
    Enemy_Base* hit = other.entity().Get<Enemy_Base>();
    if (!hit) return;
    if (eng::ParticleEffect* blast = explosion.Get()) {
        blast->entity().SetActive(true);
        blast->Play();
    }
    std::vector<eng::Collider*> victims;
    // The search is centred on the enemy touched, not on the shell. That enemy gets no separate
    // kill, so it too must be on a layer in _layer to die.
    eng::OverlapSphere(world(), other.entity().transform().position(), radius, _layer, victims);
    for (eng::Collider* c : victims) {
        Enemy_Base* enemy = c->entity().Get<Enemy_Base>();
        // Dead ones are skipped, so an enemy found through two colliders dies once.
        if (enemy && enemy->isAlive) enemy->Die();
    }
    canMove = false;
    // The name must match the one OnObjectSpawn cancels, or a reused shell would be hidden by its
    // previous blast.
    world().routines().Invoke(
        *this, [this] { Deactive(); }, 1.0f, "Deactive");
}

void Bazooka_Bullet::Deactive() {
    if (eng::ParticleEffect* blast = explosion.Get()) blast->entity().SetActive(false);
    entity().SetActive(false);
}
