/*
 * Passes its speed and duration to LerpSpeed of each enemy that enters and is not a titan; it
 * keeps no record of contacts, so entering again makes the same call again.
 */
#include "track/bumper.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/physics/collider.h"

void Bumper::Describe(eng::TypeBuilder<Bumper>& t) {
    t.Field("bumperSpeed", &Bumper::bumperSpeed)
        .Doc("run speed given to an ordinary enemy entering, in units per second")
        .Field("bumperDuration", &Bumper::bumperDuration, eng::AtLeast(0))
        .Doc("seconds over which the enemy's speed changes");
}

void Bumper::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (enemy && !enemy->isTitan) enemy->LerpSpeed(bumperSpeed, bumperDuration);
}
