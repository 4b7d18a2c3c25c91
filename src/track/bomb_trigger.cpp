/*
 * Sets off a chain of blasts, started either by a squad member's contact or by a call to
 * Exploding. Both run the Boom routine, which waits, shakes the camera and calls Explode for each
 * entry in turn. isExploded blocks further contacts but not Exploding.
 */
#include "track/bomb_trigger.h"

#include "camera/camera_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

namespace {
constexpr float kShakeSeconds = 0.3f;
}  // namespace

void BombTrigger::Describe(eng::TypeBuilder<BombTrigger>& t) {
    t.Field("explosions", &BombTrigger::explosions)
        .Doc("blasts, in the order they go off")
        .Field("delayBetweenExplosions", &BombTrigger::delayBetweenExplosions, eng::AtLeast(0))
        .Doc("seconds between one blast and the next (and before the first)")
        .Field("isExploded", &BombTrigger::isExploded)
        .Doc("true once the blasts have started")
        .Method("Exploding", &BombTrigger::Exploding)
        .Doc("starts the blasts, even if they have run before");
}

void BombTrigger::OnTriggerEnter(eng::Collider& other) {
    if (isExploded || !other.entity().Get<Player_Base>()) return;
    // Set before the routine starts, so a second member entering during the first delay does not
    // start another chain.
    isExploded = true;
    world().routines().Start(*this, Boom(), "Boom");
}

void BombTrigger::Exploding() {
    isExploded = true;
    world().routines().Start(*this, Boom(), "Boom");
}

eng::Routine BombTrigger::Boom() {
    // By index: the list may be edited between blasts.
    for (size_t i = 0; i < explosions.size(); ++i) {
        // With a delay of 0.5, three blasts go off at about 0.5, 1.0 and 1.5 seconds.
        co_await eng::WaitSeconds{delayBetweenExplosions};
        // The list may have become shorter during the wait, so the index is checked again before
        // use.
        if (i >= explosions.size()) break;
        if (CameraManager* cameras = CameraManager::instance.Get()) cameras->StartCameraShake(kShakeSeconds);
        if (Explosion* blast = explosions[i].Get()) blast->Explode();
    }
}
