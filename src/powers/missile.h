#pragma once
// The missile strike: flies straight along its facing, flings every enemy it passes and, on its
// first contact, slows time, shakes the camera and explodes where its flight line meets the
// ground, then removes itself.
#include "platform/base/types.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace eng {
class ParticleEffect;
class Rigidbody;
}  // namespace eng

class Missile : public eng::Component {
  public:
    float speedFactor = 0;                    // flight speed, units per second
    eng::LayerMask groundLayer;               // what the explosion ray counts as ground
    eng::Ref<eng::ParticleEffect> explosion;  // template of the explosion effect
    eng::Ref<eng::Rigidbody> rb;
    bool exploded = false;  // the first contact has happened

    static void Describe(eng::TypeBuilder<Missile>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // Waits _delay game seconds, restores the time scale and removes the missile.
    eng::Routine Deactivate(float _delay);
};
