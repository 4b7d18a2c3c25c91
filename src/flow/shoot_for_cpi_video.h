#pragma once
// A stand-alone shooter for staging promotional shots: fires a new copy of a bullet template from a
// muzzle every fireRate seconds of game time, without squad, guns or pools.
#include "platform/core/reflect.h"

class ShootForCPIVideo : public eng::Component {
  public:
    eng::EntityRef bullet;  // template; its own components move the copies
    eng::EntityRef muzzle;
    float fireRate = 0;  // seconds of game time between shots

    static void Describe(eng::TypeBuilder<ShootForCPIVideo>& t);

    void OnFirstFrame() override;
    void OnFrame() override;

    // One shot now: a copy at the muzzle with the template's own rotation.
    void Shoot();

  private:
    float currentDelay = 0;
};
