#include "enemies/dynamic_spawn_point.h"

void DynamicSpawnPoint::Describe(eng::TypeBuilder<DynamicSpawnPoint>& t) {
    t.Field("spawners", &DynamicSpawnPoint::spawners);
    t.Field("lockAxis", &DynamicSpawnPoint::lockAxis);
    t.Method("ActivateSpawners", &DynamicSpawnPoint::ActivateSpawners);
    t.Method("SuspendSpawners", &DynamicSpawnPoint::SuspendSpawners);
}

void DynamicSpawnPoint::ActivateSpawners(bool active) {
    for (const eng::Ref<Spawner_Base>& s : spawners)
        if (Spawner_Base* spawner = s.Get()) spawner->canSpawning = active;
}

void DynamicSpawnPoint::SuspendSpawners(bool suspend) {
    for (const eng::Ref<Spawner_Base>& s : spawners)
        if (Spawner_Base* spawner = s.Get()) spawner->suspended = suspend;
}
