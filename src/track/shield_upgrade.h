#pragma once
// A pickup that raises a shield on every squad member when the leader takes it.
#include "platform/core/reflect.h"

class ShieldUpgrade : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<ShieldUpgrade>&) {}

    void OnTriggerEnter(eng::Collider& other) override;
};
