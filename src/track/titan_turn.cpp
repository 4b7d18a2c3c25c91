/*
 * Starts a rotation tween towards one fixed heading on each titan that enters, and lets it chase
 * from that moment.
 */
#include "track/titan_turn.h"

#include "enemies/titan_enemy.h"
#include "platform/base/random.h"
#include "platform/core/describe.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/physics/collider.h"

void TitanTurn::Describe(eng::TypeBuilder<TitanTurn>& t) {
    t.Field("angle", &TitanTurn::angle)
        .Doc("heading each titan turns to, Euler angles in degrees")
        .Field("delay", &TitanTurn::delay, eng::AtLeast(0))
        .Doc("least (x) and greatest (y) seconds the turn takes, drawn per titan")
        .Field("d", &TitanTurn::d)
        .Doc("seconds of the last turn drawn");
}

void TitanTurn::OnTriggerEnter(eng::Collider& other) {
    // Drawn before the titan check, so any object entering uses up a random number and overwrites
    // d; moving it below the check would change the later draws.
    d = eng::Rng().Range(delay.x, delay.y);
    Titan_Enemy* titan = other.entity().Get<Titan_Enemy>();
    if (!titan) return;
    titan->canChase = true;
    eng::TweenRotation(titan->transform(), angle, d);
}
