/*
 * Hands a new speed and a change time to each enemy entering the trigger, unless it is a titan.
 */
#include "track/speed_modifier_collider.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/physics/collider.h"

void SpeedModifierCollider::Describe(eng::TypeBuilder<SpeedModifierCollider>& t) {
    t.Field("otherSpeed", &SpeedModifierCollider::otherSpeed)
        .Doc("run speed given to an ordinary enemy entering, in units per second")
        .Field("otherDuration", &SpeedModifierCollider::otherDuration, eng::AtLeast(0))
        .Doc("seconds over which the enemy's speed changes");
}

void SpeedModifierCollider::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    // Only entry matters: nothing here gives the old speed back when the enemy leaves the zone.
    if (enemy && !enemy->isTitan) enemy->LerpSpeed(otherSpeed, otherDuration);
}
