#pragma once
// A captive on the track: any squad member touching it frees it and it joins as a follower; a
// titan reaching it first strikes it down.
#include <string>

#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/presentation/particle_effect.h"

class Hostage : public eng::Component {
  public:
    eng::Vec3 _rotation{0};  // Euler angles of the follower that replaces the hostage
    eng::Ref<eng::ParticleEffect> bloodParticle;
    const std::string titanTag = "Titan";

    static void Describe(eng::TypeBuilder<Hostage>& t);

    bool IsAlive() const { return isAlive_; }

    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // After a titan's strike: hides the blood, then the hostage.
    eng::Routine DeactivateParticle();

  private:
    bool isAlive_ = true;
};
