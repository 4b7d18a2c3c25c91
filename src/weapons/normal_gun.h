#pragma once
// The ordinary gun: pistol, rifle, uzi and bazooka templates.
#include "weapons/gun_base.h"

class Normal_Gun : public Gun_Base {
  public:
    bool shoot = false;  // set before the first frame; nothing reads it

    static void Describe(eng::TypeBuilder<Normal_Gun>& t) { t.Base<Gun_Base>(); }

    void OnFirstFrame() override { shoot = true; }
};
