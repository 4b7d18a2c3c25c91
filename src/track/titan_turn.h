#pragma once
// A corner for titans: turns each one entering to a fixed heading over a random time and sets
// it chasing the squad.
#include "platform/core/reflect.h"

class TitanTurn : public eng::Component {
  public:
    eng::Vec3 angle{0};  // heading to turn to, Euler degrees
    eng::Vec2 delay{0};  // range of the turn's duration, seconds
    float d = 0;         // the duration last drawn

    static void Describe(eng::TypeBuilder<TitanTurn>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
