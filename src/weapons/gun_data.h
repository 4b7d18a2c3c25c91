#pragma once
// A pickup that hands the whole squad another gun kind when the leader touches it.
#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class GunData : public eng::Component {
  public:
    GunType gun = GunType::Pistol;
    int ammo = 0;  // kept for the scene; the pickup does not use it

    static void Describe(eng::TypeBuilder<GunData>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
