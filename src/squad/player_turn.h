#pragma once
// A trigger that turns the formation points to a new local rotation when the leader enters.
#include "platform/core/reflect.h"

class PlayerTurn : public eng::Component {
  public:
    eng::Vec3 _rotation{0};  // target local Euler angles of the points
    float Duration = 1;

    static void Describe(eng::TypeBuilder<PlayerTurn>& t);

    // Starts the AngleRotate of every formation point towards _rotation over Duration seconds.
    void OnTriggerEnter(eng::Collider& other) override;
};
