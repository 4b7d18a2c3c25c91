/*
 * Takes bullets from a pool, aims them and runs a timed boost on the fire rate. Shoot places a
 * bullet at the muzzle through TakeBullet and then turns it toward the target. A boost divides
 * minFireRate and maxFireRate in place, and OnFrame multiplies them back when its time is up. This
 * class only holds the interval range; it does not time the shots itself.
 */
#include "weapons/gun_base.h"

#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

void Gun_Base::Describe(eng::TypeBuilder<Gun_Base>& t) {
    t.Field("muzzle", &Gun_Base::muzzle).Doc("where bullets appear");
    t.Field("bulletTag", &Gun_Base::bulletTag).Doc("pool tag of the bullets fired");
    t.Field("gunType", &Gun_Base::gunType).Doc("kind of gun: Pistol, Rifle, Uzi, Bazooka or Min (mines)");
    t.Field("minFireRate", &Gun_Base::minFireRate).Doc("shortest time between shots, in seconds");
    t.Field("maxFireRate", &Gun_Base::maxFireRate).Doc("longest time between shots, in seconds");
    t.Field("shootSound", &Gun_Base::shootSound).Doc("sound of each shot");
    t.Property("fireRateBoost", &Gun_Base::FireRateBoost).Doc("true while a fire-rate boost runs");
    t.Method("ActiveFireRateBoost", &Gun_Base::ActiveFireRateBoost, eng::AtLeast(0), eng::Above(0))
        .Doc("for the given seconds, divides the times between shots by the given factor");
    t.Method("DeactivateFireRateBoost", &Gun_Base::DeactivateFireRateBoost)
        .Doc("ends a boost at once and restores the times between shots");
}

void Gun_Base::OnCreate() {
    defaultLookAtTarget = &entity();
}

void Gun_Base::OnFrame() {
    if (!fireRateBoost) return;
    fireRateBoostTime -= world().time().deltaTime;
    if (fireRateBoostTime <= 0) {
        fireRateBoost = false;
        // Undoes the division with the stored factor: 0.5 seconds under a factor of 2 ran as 0.25
        // and returns to 0.5. A change made to the range during the boost is multiplied as well.
        minFireRate *= fireRateBoostMultiplier;
        maxFireRate *= fireRateBoostMultiplier;
    }
}

void Gun_Base::Shoot(eng::Transform& lookAt) {
    eng::Entity* bullet = TakeBullet();
    if (!bullet) return;
    // Aims 0.2 units above the target's position. The bullet is turned only after it leaves the
    // pool, so its spawn reset cannot rely on the final direction.
    bullet->transform().LookAt(lookAt.position() + eng::Vec3(0, 0.2f, 0));
    if (shootSound) eng::PlaySoundAt(world(), shootSound, transform().position());
}

void Gun_Base::ActiveFireRateBoost(float time, float multiplier) {
    // The factor is kept because ending the boost needs the same number. It is a divisor, so it
    // must not be zero.
    fireRateBoostMultiplier = multiplier;
    fireRateBoostTime = time;
    fireRateBoost = true;
    minFireRate /= multiplier;
    maxFireRate /= multiplier;
}

void Gun_Base::DeactivateFireRateBoost() {
    fireRateBoost = false;
    minFireRate *= fireRateBoostMultiplier;
    maxFireRate *= fireRateBoostMultiplier;
}

eng::Entity* Gun_Base::TakeBullet() {
    ObjectPooler* pooler = nullptr;
    if (GameManager* gm = GameManager::instance.Get()) pooler = gm->objectPooler.Get();
    // The game manager's pool comes first; the pooler's own instance serves when there is no
    // manager or it has no pool set.
    if (!pooler) pooler = ObjectPooler::instance.Get();
    if (!pooler) return nullptr;
    return pooler->SpawnFromPool(bulletTag, MuzzlePosition(), eng::Quat(1, 0, 0, 0));
}

eng::Vec3 Gun_Base::MuzzlePosition() const {
    const eng::Entity* m = muzzle.Get();
    return m ? m->transform().position() : transform().position();
}
