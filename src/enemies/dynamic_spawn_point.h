#pragma once
// The spawn point of one straight: the spawn manager keeps it at a distance from the squad along
// its lock axis and switches its spawners on, off and out of suspension.
#include <vector>

#include "enemies/spawner_base.h"
#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class DynamicSpawnPoint : public eng::Component {
  public:
    std::vector<eng::Ref<Spawner_Base>> spawners;
    SpawnAxis lockAxis = SpawnAxis::nX;  // how the manager places the point beside the squad

    static void Describe(eng::TypeBuilder<DynamicSpawnPoint>& t);

    // Sets canSpawning of every spawner, in list order.
    void ActivateSpawners(bool active);
    // Sets suspended of every spawner, in list order.
    void SuspendSpawners(bool suspend);
};
