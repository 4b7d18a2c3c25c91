#pragma once
// Changes the run speed of ordinary enemies that enter it; titans are not affected.
#include "platform/core/reflect.h"

class Bumper : public eng::Component {
  public:
    float bumperSpeed = 0;     // speed given to the enemy
    float bumperDuration = 0;  // seconds over which the speed changes

    static void Describe(eng::TypeBuilder<Bumper>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
