/*
 * Moves a blade forward each frame until its lifetime runs out, and strikes enemies as its trigger
 * meets them. Hits and frames meet in currentSlowMoFrame: OnTriggerEnter sets it, and OnFrame
 * counts it down and eases time back to normal when it ends.
 */
#include "powers/hell_blade.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "powers/strike_support.h"

void HellBlade::Describe(eng::TypeBuilder<HellBlade>& t) {
    t.Field("speedFactor", &HellBlade::speedFactor).Doc("sweep speed, in units per second");
    t.Field("destroyTime", &HellBlade::destroyTime, eng::AtLeast(0))
        .Doc("seconds left before the blade is removed");
    t.Field("deactivateSlowMoFrames", &HellBlade::deactivateSlowMoFrames, eng::AtLeast(0))
        .Doc("frames of slow motion after each hit");
    t.Field("currentSlowMoFrame", &HellBlade::currentSlowMoFrame).Doc("frames of slow motion left");
}

void HellBlade::OnCreate() {
    rb = entity().Get<eng::Rigidbody>();
}

void HellBlade::OnFrame() {
    const eng::Time& clock = world().time();
    if (strikes::CountDownSlowMo(currentSlowMoFrame, clock.frameCount)) strikes::SetTimescale(1, 0.25f);
    destroyTime -= clock.deltaTime;
    if (destroyTime < 0) {
        // Unlike the log, the blade leaves the time scale alone as it goes.
        world().Destroy(entity());
        // Leaving here keeps a blade that has just been removed from sweeping once more.
        return;
    }
    strikes::Sweep(transform(), speedFactor, clock.deltaTime);
}

void HellBlade::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = strikes::EnemyOf(other);
    if (!enemy) return;
    strikes::StrikeEnemy(*enemy);
    // A new hit restarts the countdown instead of adding to it; contacts with anything but an
    // enemy leave it alone.
    currentSlowMoFrame = deactivateSlowMoFrames;
}
