#include "flow/game_data.h"

#include "enemies/enemy_base.h"
#include "squad/player_base.h"

eng::Ref<GameData> GameData::instance;

void GameData::Describe(eng::TypeBuilder<GameData>& t) {
    t.Field("leader", &GameData::leader);
    t.Field("allPlayers", &GameData::allPlayers);
    t.Field("allEnemies", &GameData::allEnemies);
    t.Field("gunsPrefabs", &GameData::gunsPrefabs);
}

void GameData::OnCreate() {
    instance = this;
    allPlayers.clear();
    allEnemies.clear();
}
