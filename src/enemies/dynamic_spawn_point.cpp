/*
 * Copies one flag to each live spawner in the list, so a whole straight is switched with a single
 * call.
 */
#include "enemies/dynamic_spawn_point.h"

#include "platform/core/describe.h"

void DynamicSpawnPoint::Describe(eng::TypeBuilder<DynamicSpawnPoint>& t) {
    t.Field("spawners", &DynamicSpawnPoint::spawners).Doc("spawners of this straight");
    t.Field("lockAxis", &DynamicSpawnPoint::lockAxis)
        .Doc("side of the squad the point is kept on: nX, X, nZ or Z");
    t.Method("ActivateSpawners", &DynamicSpawnPoint::ActivateSpawners)
        .Doc("switches every spawner on (true) or off (false)");
    t.Method("SuspendSpawners", &DynamicSpawnPoint::SuspendSpawners)
        .Doc("suspends (true) or resumes (false) every spawner");
}

// Independent of suspension: resuming a spawner does not set canSpawning, and activating it does
// not lift a suspension.
void DynamicSpawnPoint::ActivateSpawners(bool active) {
    for (const eng::Ref<Spawner_Base>& s : spawners)
        if (Spawner_Base* spawner = s.Get()) spawner->canSpawning = active;
}

void DynamicSpawnPoint::SuspendSpawners(bool suspend) {
    // Handles that are empty or whose spawner is gone are skipped.
    for (const eng::Ref<Spawner_Base>& s : spawners)
        if (Spawner_Base* spawner = s.Get()) spawner->suspended = suspend;
}
