#include "squad/rotate_in_turn.h"

#include "squad/i_turn.h"

void RotateInTurn::Describe(eng::TypeBuilder<RotateInTurn>& t) {
    t.Field("waypoint", &RotateInTurn::waypoint)
        .Property("isFingIdle", &RotateInTurn::IsFingIdle)
        .Property("countTime", &RotateInTurn::CountTime);
}

void RotateInTurn::OnFirstFrame() {}
void RotateInTurn::OnFrame() {}
eng::Transform* RotateInTurn::StartRotating(float, ITurn&, AfterTurnAxis, eng::Vec3, HorizontalJahat) {
    return nullptr;
}
