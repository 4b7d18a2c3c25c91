#pragma once
// Makes one dynamic spawn point current at a time, keeps it at a fixed distance from the squad
// along its straight, stops it at a corner and hands over to the next one after the corner.
#include <vector>

#include "enemies/dynamic_spawn_point.h"
#include "enemies/static_spawn_point.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

class SpawnManager : public eng::Component {
  public:
    static eng::Ref<SpawnManager> instance;

    // In track order: 0 for the first straight, then one per corner.
    std::vector<eng::Ref<DynamicSpawnPoint>> dynamicSpawners;
    std::vector<eng::Ref<StaticSpawnPoint>> staticSpawners;
    int distanceFromPlayer = 20;  // between the squad and the current point, along the lock axis
    float stopSpawnTime = 3;      // suspension of a new point; grace of a stopped one
    int currentSpawnPointIndex = 0;
    eng::Ref<DynamicSpawnPoint> currentDynamicSpawn;
    bool canMove = false;  // the current point follows the squad

    static void Describe(eng::TypeBuilder<SpawnManager>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Stops the current point: it no longer follows, and its spawners stop after stopSpawnTime.
    void DisableMovement();
    // Makes the next point current.
    void GoToNextSpwaner();
    // Makes that point current, following the squad, suspended for stopSpawnTime; an index
    // outside the list does nothing.
    void ActivateSpawnPoint(int index);
    // Suspends that point and switches its spawners off after stopSpawnTime.
    void DeactivateSpawnPoint(int index);
    eng::Routine Deactivate(int index);
    eng::Routine Suspender();

    int CurrentSpawnPointIndex() const { return currentSpawnPointIndex; }
    bool CanMove() const { return canMove; }

  private:
    DynamicSpawnPoint* PointAt(int index) const;
};
