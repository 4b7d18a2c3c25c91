#include "squad/player_turn.h"

void PlayerTurn::Describe(eng::TypeBuilder<PlayerTurn>& t) {
    t.Field("_rotation", &PlayerTurn::_rotation).Field("Duration", &PlayerTurn::Duration);
}

void PlayerTurn::OnTriggerEnter(eng::Collider&) {}
