#pragma once
// A zone that changes the run speed of ordinary enemies entering it and sets them chasing the
// squad.
#include "platform/core/reflect.h"

class TargetModifierCollider : public eng::Component {
  public:
    float otherSpeed = 0;     // speed given to the enemy
    float otherDuration = 0;  // seconds over which the speed changes

    static void Describe(eng::TypeBuilder<TargetModifierCollider>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
