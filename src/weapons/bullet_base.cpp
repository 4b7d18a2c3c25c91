/*
 * Moves a pooled shot forward each frame until it hits an enemy or its time runs out.
 * OnObjectSpawn arms it by setting isActive and refilling lifeTime; until then OnFrame does
 * nothing. Subclasses change the flight by overriding Move, while the countdown stays in OnFrame.
 */
#include "weapons/bullet_base.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

void Bullet_Base::Describe(eng::TypeBuilder<Bullet_Base>& t) {
    t.Field("speed", &Bullet_Base::speed)
        .Doc("flight speed along the bullet's forward direction, in units per second");
    t.Field("MaxlifeTime", &Bullet_Base::MaxlifeTime, eng::AtLeast(0))
        .Doc("seconds a shot flies before it vanishes");
    t.Field("damageAmount", &Bullet_Base::damageAmount).Doc("damage dealt to the enemy hit");
    t.Property("lifeTime", &Bullet_Base::LifeTime).Doc("seconds left for this shot");
    t.Property("isActive", &Bullet_Base::IsActive).Doc("true from the shot until its time runs out");
}

void Bullet_Base::OnFirstFrame() {
    lifeTime = MaxlifeTime;
}

void Bullet_Base::OnFrame() {
    if (!isActive) return;
    Move();
    lifeTime -= world().time().deltaTime;
    // The test is strict and follows the move: with a lifetime of 1 and frames of 0.25, the fourth
    // frame leaves exactly 0, so the shot flies a fifth frame before vanishing.
    if (lifeTime < 0) {
        entity().SetActive(false);
        isActive = false;
    }
}

void Bullet_Base::Move() {
    eng::Transform& t = transform();
    // Scaling by the frame time keeps the speed independent of the frame rate: 10 units per second
    // over 0.02 seconds moves 0.2 units.
    t.SetPosition(t.position() + t.forward() * (speed * world().time().deltaTime));
}

void Bullet_Base::OnTriggerEnter(eng::Collider& other) {
    // Several enemies can touch it in one physics step; only the first is hit.
    if (!entity().activeInHierarchy()) return;
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (!enemy) return;
    enemy->TakeDamage(damageAmount);
    entity().SetActive(false);
}

void Bullet_Base::OnObjectSpawn() {
    isActive = true;
    lifeTime = MaxlifeTime;
}
