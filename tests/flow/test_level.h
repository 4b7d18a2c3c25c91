/*
 * Provides a complete but tiny level for the flow tests, so that managers run together as they do
 * in the game instead of being faked. The constructor registers the component types and prepares
 * the world, Load builds the scene from the JSON text, and Frame advances it by fixed steps. The
 * accessors then reach the managers through their global instances and the scene objects through
 * their ids, so they are of use only after Load. Object pools need one more frame after loading,
 * which the squad tests run before they spawn followers.
 */
#pragma once
// A small level scene written the way the game's level files are, loaded through the scene loader:
// UI manager and pages, registry with one gun template per kind, formation, camera manager, save
// store, game manager, pools, level manager, sight volume, ground and main camera, in that order.
#include <gtest/gtest.h>

#include <string>

#include "app/host/host.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow_test_support.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/scene/scene_loader.h"
#include "squad/formation.h"
#include "squad/player_base.h"

namespace flow_test {

// Tests depend on numbers in here, so change both together: the fire rates and bullet tags of the
// gun templates, the rig's spawn position and the holder's offset and tilt. The ground box is 1
// high and centred at -0.5, which puts its top at y = 0. The wall at x = 40 is deliberately not on
// the Ground layer, so aiming has to look through it.
inline const char* kTestLevel = R"JSON({
  "templates": {
    "Pistol": {"name": "Pistol", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Pistol", "bulletTag": "Bullet", "minFireRate": 0.4, "maxFireRate": 0.6}]}]},
    "Rifle": {"name": "Rifle", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Rifle", "bulletTag": "Bullet", "minFireRate": 0.2, "maxFireRate": 0.3}]}]},
    "Bazooka": {"name": "Bazooka", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Bazooka", "bulletTag": "Rocket", "minFireRate": 1, "maxFireRate": 1}]}]},
    "MineGun": {"name": "MineGun", "children": [{"name": "Gun", "components": [
        {"type": "Min_Gun", "gunType": "Min", "bulletTag": "Mine", "minFireRate": 0.5, "maxFireRate": 0.5}]}]},
    "Soldier": {"name": "Soldier", "components": [
        {"type": "Animator"}, {"type": "AnimationManager"},
        {"type": "Follower", "maxHealth": 1, "moveSpeed": 4, "gunAttachmentPlace": {"ref": "hand"}}],
      "children": [{"name": "Model"}, {"id": "hand", "name": "Hand"}]},
    "Leader": {"template": "Soldier", "name": "Leader",
      "override": {"Follower.isLeader": true, "Follower.acitveGun": "Pistol"}},
    "Point": {"name": "Point"},
    "Rig": {"name": "Rig", "rotation": [0, 90, 0], "children": [
        {"name": "Holder", "position": [0, 10, -15], "rotation": [20, 0, 0], "children": [{"name": "Vcam", "components": [{"type": "VirtualCamera"}]}]}]}
  },
  "objects": [
    {"id": "ui", "name": "UI", "components": [{"type": "UI_Manager"}], "children": [
      {"id": "menu", "name": "MenuPage", "components": [{"type": "MenuPage"}]},
      {"id": "hud", "name": "HUDPage", "components": [{"type": "HUDPage", "superPowerManager": {"ref": "meter"}}],
        "children": [{"id": "meter", "name": "Meter", "components": [{"type": "SuperPower_Slider", "handUI": {"ref": "hint"}}],
          "children": [{"id": "hint", "name": "HandHint"}]}]},
      {"id": "win", "name": "WinPage", "components": [{"type": "WinPage"}]},
      {"id": "lose", "name": "LosePage", "components": [{"type": "LosePage"}]}]},
    {"id": "data", "name": "GameData", "components": [{"type": "GameData", "gunsPrefabs": [
      {"template": "Pistol"}, {"template": "Rifle"}, {"template": "Bazooka"}, {"template": "MineGun"}]}]},
    {"id": "formation", "name": "Formation", "components": [{"type": "Formation",
      "OtherPointPrefab": {"template": "Point"}, "leaderPrefab": {"template": "Leader"}}]},
    {"id": "cameras", "name": "CameraManager", "components": [{"type": "CameraManager"}]},
    {"id": "store", "name": "Save", "components": [{"type": "SaveOrLoadManager"}]},
    {"id": "gm", "name": "GameManager", "components": [{"type": "GameManager",
      "leaderPrefab": {"template": "Rig"}, "initSpawnPos": [3, 0, 5], "groundLayer": ["Ground"]}]},
    {"id": "pools", "name": "Pools", "components": [{"type": "ObjectPooler", "pools": [
      {"tag": "Follower", "prefab": {"template": "Soldier"}, "size": 40}]}]},
    {"id": "levels", "name": "LevelManager", "components": [{"type": "LevelManager",
      "levelScenesKey": "Level", "loadingSceneKey": "Loading", "levelsCount": 3}]},
    {"id": "sight", "name": "EnemySight", "components": [{"type": "EnemySight"}]},
    {"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
      "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
    {"id": "wall", "name": "Wall", "position": [40, 0, 0],
      "components": [{"type": "BoxCollider", "size": [1, 200, 200]}]},
    {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}
  ]
})JSON";

// The test level in a world of its own, with a save file of its own.
class TestLevel {
  public:
    TestLevel() : loader_(Settings()) {
        // Runs for every TestLevel, and some tests build several in one process, so registering
        // the types again has to be harmless.
        app::RegisterAllTypes();
        loader_.Attach(world_);  // the project's layers first: physics reads them when installed
        eng::InstallEngineSystems(world_);
    }

    // Builds the level ("Level 1" unless told otherwise); creation steps run inside.
    void Load(const std::string& sceneName = "Level 1") {
        std::string error;
        // ASSERT_TRUE returns from the enclosing function and so needs a void one, which is why
        // Load reports failure through the test result and not through a return value.
        ASSERT_TRUE(loader_.LoadText(world_, kTestLevel, "test-level.json", sceneName, error)) << error;
    }
    void Frame(int frames = 1) {
        // Steps are fixed at a sixtieth of a second, so tests turn seconds into frame counts: 60
        // frames are one second, and they add one to be past the end.
        for (int i = 0; i < frames; ++i) world_.Frame(1.0 / 60);
    }

    eng::World& world() { return world_; }
    // Takes the "id" of the JSON, not the "name": the hand hint is "hint" here, although its
    // entity is called HandHint.
    eng::Entity& Object(const std::string& id) { return *loader_.ids().at(id).Get(); }
    // Global, not tied to this object's world: while two TestLevels are alive, game(), data() and
    // formation() give the same objects whichever of them is asked.
    GameManager& game() { return *GameManager::instance.Get(); }
    GameData& data() { return *GameData::instance.Get(); }
    Formation& formation() { return *Formation::instance.Get(); }
    // The index is the place in the registry, where the leader is 0 and followers come after.
    Player_Base& member(size_t i) { return *data().allPlayers.at(i).Get(); }
    size_t squadSize() { return data().allPlayers.size(); }

  private:
    static eng::ProjectSettings Settings() {
        eng::ProjectSettings s;
        // The name must match the one in the JSON, where both the ground's layer and the game
        // manager's groundLayer use it.
        s.layers[8] = "Ground";
        s.tags = {"Untagged", "MainCamera", "Player", "Enemy", "Titan", "Floor"};
        return s;
    }

    // The order of these members matters: the save is in place before the world exists, and
    // destruction runs backwards, loader first, then world, then save.
    ScopedSave save_;
    eng::World world_;
    eng::SceneLoader loader_;
};

}  // namespace flow_test
