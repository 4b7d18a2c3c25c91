/*
 * Turns ordinary enemies at a bend by tweening each one's rotation to the same angle, whatever its
 * heading on entry. Since each draws its own duration, enemies entering together need not turn in
 * step.
 */
#include "track/enemy_turn.h"

#include "enemies/enemy_base.h"
#include "enemies/titan_enemy.h"
#include "platform/base/random.h"
#include "platform/core/describe.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/physics/collider.h"

void EnemyTurn::Describe(eng::TypeBuilder<EnemyTurn>& t) {
    t.Field("angle", &EnemyTurn::angle)
        .Doc("heading each enemy turns to, Euler angles in degrees")
        .Field("delay", &EnemyTurn::delay, eng::AtLeast(0))
        .Doc("least (x) and greatest (y) seconds the turn takes, drawn per enemy")
        .Field("d", &EnemyTurn::d)
        .Doc("seconds of the last turn drawn");
}

void EnemyTurn::OnTriggerEnter(eng::Collider& other) {
    // Drawn at every contact, whatever enters, so the random sequence does not depend on who.
    d = eng::Rng().Range(delay.x, delay.y);
    // Titans leave here, after the draw, so they use up a random number but keep their heading.
    if (other.entity().Get<Titan_Enemy>()) return;
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (!enemy) return;
    eng::TweenRotation(enemy->transform(), angle, d);
}
