/*
 * Counts game time down each frame and copies the bullet template at the muzzle whenever the count
 * passes zero.
 */
#include "flow/shoot_for_cpi_video.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"

void ShootForCPIVideo::Describe(eng::TypeBuilder<ShootForCPIVideo>& t) {
    t.Field("bullet", &ShootForCPIVideo::bullet).Doc("bullet template copied for each shot");
    t.Field("muzzle", &ShootForCPIVideo::muzzle).Doc("where the shots appear");
    t.Field("fireRate", &ShootForCPIVideo::fireRate).Doc("seconds of game time between shots");
    t.Method("Shoot", &ShootForCPIVideo::Shoot).Doc("fires one shot now");
}

void ShootForCPIVideo::OnFirstFrame() {
    currentDelay = fireRate;
}

void ShootForCPIVideo::OnFrame() {
    currentDelay -= world().time().deltaTime;
    // With a fireRate of 0.5 and frames of 0.2 the count runs 0.3, 0.1, -0.1, so shots come every
    // 0.6 seconds. The first waits a full interval too.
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
