#pragma once
// Hurts every squad member that touches it, one point per contact.
#include <string>

#include "platform/core/reflect.h"

class Trap : public eng::Component {
  public:
    const std::string playerTag = "Player";

    static void Describe(eng::TypeBuilder<Trap>&) {}

    void OnTriggerEnter(eng::Collider& other) override;
};
