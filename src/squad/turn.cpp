#include "squad/turn.h"

#include <vector>

#include "enemies/spawn_manager.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/i_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"

void Turn::Describe(eng::TypeBuilder<Turn>& t) {
    t.Field("afterAxis", &Turn::afterAxis)
        .Field("jahat", &Turn::jahat)
        .Field("turner", &Turn::turner)
        .Field("rotateDuration", &Turn::rotateDuration, eng::AtLeast(0));
}

void Turn::OnTriggerEnter(eng::Collider& other) {
    ITurn* turned = other.entity().Get<ITurn>();
    if (!turned) return;
    RotateInTurn* pivot = turner.Get();
    if (!pivot) {
        eng::Log::Error("Turn: no turner is set on " + entity().name());
        return;
    }
    eng::Transform* target =
        pivot->StartRotating(rotateDuration, *turned, afterAxis, transform().position(), jahat);
    if (!target) {
        eng::Log::Error("Turn: the turner of " + entity().name() + " has no waypoint");
        return;
    }
    std::vector<Slide*> slides;
    world().FindAll<Slide>(slides);
    for (Slide* slide : slides) slide->Turn(*target);
    if (SpawnManager* spawns = SpawnManager::instance.Get()) spawns->DisableMovement();
}
