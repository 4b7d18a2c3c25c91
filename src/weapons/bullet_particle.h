#pragma once
// For particle-based shots: replays its particle effect on each particle hit.
#include <vector>

#include "platform/core/reflect.h"
#include "platform/presentation/particle_effect.h"

class BulletParticle : public eng::Component, public eng::ParticleCollisionHandler {
  public:
    eng::Ref<eng::ParticleEffect> particleSystem;
    std::vector<eng::ParticleCollisionEvent> colEvents;

    static void Describe(eng::TypeBuilder<BulletParticle>& t);

    void OnParticleCollision(eng::Entity& other) override;
};
