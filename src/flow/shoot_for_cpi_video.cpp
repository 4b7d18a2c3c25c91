#include "flow/shoot_for_cpi_video.h"

#include "platform/core/world.h"

void ShootForCPIVideo::Describe(eng::TypeBuilder<ShootForCPIVideo>& t) {
    t.Field("bullet", &ShootForCPIVideo::bullet);
    t.Field("muzzle", &ShootForCPIVideo::muzzle);
    t.Field("fireRate", &ShootForCPIVideo::fireRate);
    t.Method("Shoot", &ShootForCPIVideo::Shoot);
}

void ShootForCPIVideo::OnFirstFrame() {
    currentDelay = fireRate;
}

void ShootForCPIVideo::OnFrame() {
    currentDelay -= world().time().deltaTime;
    if (currentDelay < 0) {
        currentDelay = fireRate;  // the overshoot is dropped
        Shoot();
    }
}

void ShootForCPIVideo::Shoot() {
    const eng::Entity* source = bullet.Get();
    const eng::Entity* from = muzzle.Get();
    if (!source || !from) return;
    world().Copy(*source, from->transform().position(), source->transform().rotation());
}
