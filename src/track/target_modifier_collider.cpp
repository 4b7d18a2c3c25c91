/*
 * Gives each enemy that enters, other than a titan, a new speed to change to and permission to
 * chase.
 */
#include "track/target_modifier_collider.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/physics/collider.h"

void TargetModifierCollider::Describe(eng::TypeBuilder<TargetModifierCollider>& t) {
    t.Field("otherSpeed", &TargetModifierCollider::otherSpeed)
        .Doc("run speed given to an enemy entering, in units per second")
        .Field("otherDuration", &TargetModifierCollider::otherDuration, eng::AtLeast(0))
        .Doc("seconds over which the enemy's speed changes");
}

void TargetModifierCollider::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    // Titans leave here with both their speed and their canChase flag untouched.
    if (!enemy || enemy->isTitan) return;
    enemy->LerpSpeed(otherSpeed, otherDuration);
    // Set at once, without waiting for otherDuration to pass.
    enemy->canChase = true;
}
