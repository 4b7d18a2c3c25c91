#pragma once
// The registry of the level: the live squad (leader first), the live enemies and one gun template
// per gun kind. It holds references only; the scene owns every object listed.
#include <vector>

#include "platform/core/reflect.h"

class Player_Base;
class Enemy_Base;

class GameData : public eng::Component {
  public:
    static eng::Ref<GameData> instance;

    eng::Ref<Player_Base> leader;
    // Entry 0 is the leader while it lives; followers follow in order of joining.
    std::vector<eng::Ref<Player_Base>> allPlayers;
    std::vector<eng::Ref<Enemy_Base>> allEnemies;
    std::vector<eng::EntityRef> gunsPrefabs;

    static void Describe(eng::TypeBuilder<GameData>& t);

    void OnCreate() override;
};
