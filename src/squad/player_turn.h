#pragma once
// A trigger that turns the formation points to a new local rotation when the leader enters.
#include "platform/reflect.h"

class PlayerTurn : public eng::Component {
  public:
    eng::Vec3 _rotation{0};  // target local Euler angles of the points
    float Duration = 1;

    static void Describe(eng::TypeBuilder<PlayerTurn>& t);

    void OnTriggerEnter(eng::Collider& other) override;

  private:
    // Moves the point's local Euler angles linearly to _rotation over Duration seconds.
    void TurnPoint(eng::Entity& point);
};
