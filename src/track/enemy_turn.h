#pragma once
// A corner for ordinary enemies: turns each one entering to a fixed heading over a random time.
#include "platform/core/reflect.h"

class EnemyTurn : public eng::Component {
  public:
    eng::Vec3 angle{0};  // heading to turn to, Euler degrees
    eng::Vec2 delay{0};  // range of the turn's duration, seconds
    float d = 0;         // the duration last drawn

    static void Describe(eng::TypeBuilder<EnemyTurn>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
