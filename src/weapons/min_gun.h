#pragma once
// The mine gun: throws mines backward while it has ammunition, then hands the squad back the
// leader's previous gun.
#include "weapons/gun_base.h"

class Min_Gun : public Gun_Base {
  public:
    int ammo = 0;  // mines left

    static void Describe(eng::TypeBuilder<Min_Gun>& t);

    void Shoot(eng::Transform& lookAt) override;
};
