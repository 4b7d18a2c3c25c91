#pragma once
// A zone that changes the run speed of ordinary enemies entering it.
#include "platform/core/reflect.h"

class SpeedModifierCollider : public eng::Component {
  public:
    float otherSpeed = 0;     // speed given to the enemy
    float otherDuration = 0;  // seconds over which the speed changes

    static void Describe(eng::TypeBuilder<SpeedModifierCollider>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
