#pragma once
// A point that takes enemies from the pools at random intervals. The interval follows the fight:
// fewer spawned enemies in sight than the squad's target density shortens it, more lengthens it,
// within fixed bounds.
#include <limits>
#include <string>
#include <vector>

#include "flow/game_enums.h"
#include "platform/base/types.h"
#include "platform/core/reflect.h"

class Spawner_Base : public eng::Component {
  public:
    std::vector<std::string> otherPrefabs;  // pool tags; one drawn per spawn
    int firstWaveSpawn = 5;
    float enemyPerFriend = 7;  // spawned enemies in sight wanted per squad member
    float maxSpawnDelay = 0;   // bound of both ends of the delay range
    float minSpawnDelay = 0;
    eng::Vec2 spawnDelay{0, 0};  // base range in the scene; the range last computed at run time
    eng::Vec2 spawnPosOffset{-0.3f, 0.3f};
    AxisRandom axisRandom = AxisRandom::x;  // world axis of the sideways scatter
    bool canSpawning = false;
    bool hasLimit = false;
    int spawnLimit = 0;
    int spawnIndex = 0;              // enemies produced so far
    eng::Vec2 mainSpawnDelay{0, 0};  // the base range, kept from the scene
    float mainLimitSpawn = 0;
    float currentDelay = std::numeric_limits<float>::lowest();  // the first enabled frame spawns
    bool suspended = true;                                      // delays come from the base range while set
    float currentLevelFactor = 1;

    static void Describe(eng::TypeBuilder<Spawner_Base>& t);

    void OnFirstFrame() override;
    void OnFrame() override;

    // Draws the next delay and spawns one enemy.
    virtual void Spawning();
    // Enables spawning and spawns one enemy at once.
    virtual void StartSpawning();
    // Spawns one enemy from a random pool of otherPrefabs.
    virtual void InitObject();
    // The next delay in seconds, drawn from the range the fight calls for.
    float CalCulateDelay();

    int SpawnIndex() const { return spawnIndex; }
    float CurrentDelay() const { return currentDelay; }
    eng::Vec2 MainSpawnDelay() const { return mainSpawnDelay; }

  private:
    // The range from the enemies in sight against the squad's target; the base range when no
    // horde is in sight or the squad is empty.
    eng::Vec2 AdaptiveRange() const;
};
