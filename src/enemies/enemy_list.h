#pragma once
// A static registry of enemies, reset by each new EnemyList component. The game's live-enemy
// registry is GameData's; this one is kept for scenes that count through it.
#include <vector>

#include "platform/core/reflect.h"

class Enemy_Base;

class EnemyList : public eng::Component {
  public:
    static std::vector<eng::Ref<Enemy_Base>> enemyList;

    void OnCreate() override;

    static void Subscribe(Enemy_Base* enemy);
    // Removes the first entry of the enemy; logs an error when it is not listed.
    static void Unsubscribe(Enemy_Base* enemy);
    static int GetCount();
};
