#include "squad/player_turn.h"

#include "platform/core/describe.h"
#include "platform/physics/collider.h"
#include "squad/formation.h"
#include "squad/player_base.h"
#include "track/angle_rotate.h"

void PlayerTurn::Describe(eng::TypeBuilder<PlayerTurn>& t) {
    t.Field("_rotation", &PlayerTurn::_rotation)
        .Doc("local Euler angles the formation points turn to, in degrees")
        .Field("Duration", &PlayerTurn::Duration, eng::AtLeast(0))
        .Doc("seconds the points take to turn");
}

void PlayerTurn::OnTriggerEnter(eng::Collider& other) {
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;
    Formation* formation = Formation::instance.Get();
    if (!formation) return;
    // Each point's Euler angles move linearly, without wrapping; a new turn of a point starts
    // from where the last one had got to.
    for (const eng::EntityRef& ref : formation->otherPoints)
        if (eng::Entity* point = ref.Get())
            if (AngleRotate* turn = point->Get<AngleRotate>()) turn->StartRotating(_rotation, Duration);
}
