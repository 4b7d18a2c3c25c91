/*
 * Runs one log from launch to removal: each frame counts down the slow motion and the remaining
 * life, then sweeps the log on, while trigger contacts strike enemies. Contacts steer the frame
 * update through shared fields, setting currentSlowMoFrame and destroyTime for OnFrame to act on.
 * Removal therefore happens in one place, which also restores the time scale.
 */
#include "powers/timber.h"

#include "enemies/enemy_base.h"
#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "powers/strike_support.h"

void Timber::Describe(eng::TypeBuilder<Timber>& t) {
    t.Field("mesh", &Timber::mesh).Doc("the visible log");
    t.Field("speedFactor", &Timber::speedFactor).Doc("sweep speed, in units per second");
    t.Field("destroyTime", &Timber::destroyTime, eng::AtLeast(0))
        .Doc("seconds left before the log is removed");
    t.Field("deactivateSlowMoFrames", &Timber::deactivateSlowMoFrames, eng::AtLeast(0))
        .Doc("frames of slow motion after each kill");
    t.Field("currentSlowMoFrame", &Timber::currentSlowMoFrame).Doc("frames of slow motion left");
    t.Field("killAmount", &Timber::killAmount).Doc("enemies the log strikes before it ends");
    t.Field("killCount", &Timber::killCount).Doc("enemies struck so far");
    t.Field("slowMotionStart", &Timber::slowMotionStart).Doc("true until the first kill starts slow motion");
}

void Timber::OnCreate() {
    rb = entity().Get<eng::Rigidbody>();
}

void Timber::OnFrame() {
    const eng::Time& clock = world().time();
    if (strikes::CountDownSlowMo(currentSlowMoFrame, clock.frameCount))
        if (GameManager* game = GameManager::instance.Get()) game->DeactiveHellBladeSuperPower();
    destroyTime -= clock.deltaTime;
    // The log can expire while slow motion is still on, so normal speed is requested before the
    // log that would have ended it is gone.
    if (destroyTime < 0) {
        strikes::SetTimescale(1, 0.1f);
        world().Destroy(entity());
        return;
    }
    strikes::Sweep(transform(), speedFactor, clock.deltaTime);
}

// Colliders that belong to no enemy leave the count alone until the limit is passed; after that
// even those end the log.
void Timber::OnTriggerEnter(eng::Collider& other) {
    // Past the limit, any contact ends the log on the next frame.
    if (killCount > killAmount) {
        destroyTime = 0;
        currentSlowMoFrame = 0;
        return;
    }
    Enemy_Base* enemy = strikes::EnemyOf(other);
    if (!enemy) return;
    strikes::StrikeEnemy(*enemy);
    currentSlowMoFrame = deactivateSlowMoFrames;
    ++killCount;
    // Only the first kill slows time; later kills just restart the frame countdown.
    if (slowMotionStart) {
        strikes::SetTimescale(0.05f, 0.1f);
        slowMotionStart = false;
    }
}
