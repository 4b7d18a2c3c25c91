#include "squad/player_turn.h"

#include "platform/collider.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "squad/formation.h"
#include "squad/player_base.h"

void PlayerTurn::Describe(eng::TypeBuilder<PlayerTurn>& t) {
    t.Field("_rotation", &PlayerTurn::_rotation).Field("Duration", &PlayerTurn::Duration);
}

void PlayerTurn::OnTriggerEnter(eng::Collider& other) {
    const Player_Base* member = other.entity().Get<Player_Base>();
    if (!member || !member->isLeader) return;
    Formation* formation = Formation::instance.Get();
    if (!formation) return;
    for (const eng::EntityRef& ref : formation->otherPoints)
        if (eng::Entity* point = ref.Get()) TurnPoint(*point);
}

void PlayerTurn::TurnPoint(eng::Entity& point) {
    // Euler values move linearly, without wrapping: 350 to 10 goes the long way round. A new
    // turn of the same point starts from where the last one had got to.
    eng::TweenSystem& tweens = world().tweens();
    eng::EntityRef ref = point.ref();
    tweens.KillTarget(ref);
    tweens
        .To(
            [ref] {
                eng::Entity* e = ref.Get();
                return e ? e->transform().localEulerAngles() : eng::Vec3(0);
            },
            [ref](eng::Vec3 angles) {
                if (eng::Entity* e = ref.Get()) e->transform().SetLocalEulerAngles(angles);
            },
            _rotation, Duration)
        .SetEase(eng::Ease::Linear)
        .SetTarget(ref);
}
