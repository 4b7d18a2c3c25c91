#pragma once
// Kills every enemy that collides with it.
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"

class Squash : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<Squash>&) {}

    void OnCollisionEnter(const eng::Collision& collision) override;
};
