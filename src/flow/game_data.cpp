/*
 * Publishes the registry at creation and empties both live lists, so entries stored in the scene
 * are dropped and members and enemies must be added after this step. The leader and the gun
 * templates are kept.
 */
#include "flow/game_data.h"

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "squad/player_base.h"

eng::Ref<GameData> GameData::instance;

void GameData::Describe(eng::TypeBuilder<GameData>& t) {
    t.Field("leader", &GameData::leader).Doc("the squad's leader");
    t.Field("allPlayers", &GameData::allPlayers)
        .Doc("live squad members, leader first, then followers in order of joining");
    t.Field("allEnemies", &GameData::allEnemies).Doc("live spawned enemies");
    t.Field("gunsPrefabs", &GameData::gunsPrefabs).Doc("one gun template per gun kind, in gun kind order");
}

void GameData::OnCreate() {
    instance = this;
    allPlayers.clear();
    allEnemies.clear();
}
