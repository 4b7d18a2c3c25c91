#pragma once
// The level's sight volume: the enemies inside it, which the squad shoots at and the spawners
// count, and whether a horde has come into sight.
#include <vector>

#include "enemies/enemy_base.h"
#include "platform/core/reflect.h"

class EnemySight : public eng::Component {
  public:
    // In order of entry; an enemy entering twice is listed twice.
    std::vector<eng::Ref<Enemy_Base>> inSightEnemies;
    bool hordeInitialized = false;

    static void Describe(eng::TypeBuilder<EnemySight>& t);

    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    // Removes every entry of the enemy (a dying enemy calls it).
    void DeleteEnemyFromList(Enemy_Base* enemy);
};
