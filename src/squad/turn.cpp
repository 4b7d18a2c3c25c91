/*
 * Starts a corner when something implementing ITurn enters the trigger. The pivot is armed first
 * because StartRotating returns the waypoint that the Slides need. From then on the pivot keeps
 * the time, and it reports the end of the corner to the object that entered, not to this trigger.
 */
#include "squad/turn.h"

#include <vector>

#include "enemies/spawn_manager.h"
#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/i_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"

void Turn::Describe(eng::TypeBuilder<Turn>& t) {
    t.Field("afterAxis", &Turn::afterAxis)
        .Doc("axis the straight after the corner runs along: X or Z")
        .Field("jahat", &Turn::jahat)
        .Doc("way the corner turns: Left or Right")
        .Field("turner", &Turn::turner)
        .Doc("pivot that sweeps the turned objects round the corner")
        .Field("rotateDuration", &Turn::rotateDuration, eng::AtLeast(0))
        .Doc("seconds the corner takes");
}

void Turn::OnTriggerEnter(eng::Collider& other) {
    ITurn* turned = other.entity().Get<ITurn>();
    if (!turned) return;
    RotateInTurn* pivot = turner.Get();
    if (!pivot) {
        eng::Log::Error("Turn: no turner is set on " + entity().name());
        return;
    }
    // The trigger's own position becomes the offset of the next straight, so where the trigger
    // stands decides the new centre line: its z for X, its x for Z.
    eng::Transform* target =
        pivot->StartRotating(rotateDuration, *turned, afterAxis, transform().position(), jahat);
    if (!target) {
        eng::Log::Error("Turn: the turner of " + entity().name() + " has no waypoint");
        return;
    }
    std::vector<Slide*> slides;
    world().FindAll<Slide>(slides);
    // Every Slide in the world is sent round, not just the one that entered.
    for (Slide* slide : slides) slide->Turn(*target);
    if (SpawnManager* spawns = SpawnManager::instance.Get()) spawns->DisableMovement();
}
