/*
 * Refills colEvents with the latest hit's collision events, then replays the effect; without an
 * effect the list keeps its previous contents.
 */
#include "weapons/bullet_particle.h"

#include "platform/core/describe.h"

void BulletParticle::Describe(eng::TypeBuilder<BulletParticle>& t) {
    t.Field("particleSystem", &BulletParticle::particleSystem).Doc("effect replayed on each particle hit");
}

void BulletParticle::OnParticleCollision(eng::Entity& other) {
    eng::ParticleEffect* effect = particleSystem.Get();
    if (!effect) return;
    colEvents.clear();
    effect->GetCollisionEvents(other, colEvents);
    effect->Play();
}
