#include "squad/turn.h"

#include "squad/rotate_in_turn.h"

void Turn::Describe(eng::TypeBuilder<Turn>& t) {
    t.Field("afterAxis", &Turn::afterAxis)
        .Field("jahat", &Turn::jahat)
        .Field("turner", &Turn::turner)
        .Field("rotateDuration", &Turn::rotateDuration);
}

void Turn::OnTriggerEnter(eng::Collider&) {}
