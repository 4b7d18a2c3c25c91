// A gate-sized burst: a squad of 100 multiplied by 3 in one frame (198 followers taken from the
// pool, each joining rebuilding and handing out the formation points), timed together with the frame
// that follows. The target is under a fifth of a 60 fps frame (3.33 ms). After each burst the points
// are checked against the circle arrangement: rings of 8, 16, 32, 64, 128 and 50 points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/host.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/default_save.h"
#include "platform/engine_types.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "squad/formation.h"

namespace {

// A level as the game's files make one: soldiers with a body, a collider, animation, two shield
// materials and one gun of each kind; the rig with its camera; a pool big enough for the burst.
const char* kLevel = R"JSON({
  "templates": {
    "Pistol": {"name": "Pistol", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Pistol", "bulletTag": "Bullet"}]}]},
    "Rifle": {"name": "Rifle", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Rifle", "bulletTag": "Bullet"}]}]},
    "Uzi": {"name": "Uzi", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Uzi", "bulletTag": "Bullet"}]}]},
    "Bazooka": {"name": "Bazooka", "children": [{"name": "Gun", "components": [
        {"type": "Normal_Gun", "gunType": "Bazooka", "bulletTag": "Rocket"}]}]},
    "MineGun": {"name": "MineGun", "children": [{"name": "Gun", "components": [
        {"type": "Min_Gun", "gunType": "Min", "bulletTag": "Mine"}]}]},
    "Soldier": {"name": "Soldier", "tag": "Player", "layer": "Squad", "components": [
        {"type": "Rigidbody", "useGravity": false},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8},
        {"type": "Animator"}, {"type": "AnimationManager"},
        {"type": "Follower", "maxHealth": 1, "moveSpeed": 4, "gunAttachmentPlace": {"ref": "hand"},
         "shieldMats": [[1, 1, 1, 0], [0.5, 0.5, 1, 0]]}],
      "children": [{"name": "Model", "scale": [0.5, 0.5, 0.5]}, {"id": "hand", "name": "Hand"}]},
    "Leader": {"template": "Soldier", "name": "Leader", "override": {"Follower.isLeader": true}},
    "Point": {"name": "Point"},
    "Rig": {"name": "Rig", "children": [{"name": "Vcam", "position": [0, 10, -15],
      "components": [{"type": "VirtualCamera"}]}]}
  },
  "objects": [
    {"name": "GameData", "components": [{"type": "GameData", "gunsPrefabs": [{"template": "Pistol"},
      {"template": "Rifle"}, {"template": "Uzi"}, {"template": "Bazooka"}, {"template": "MineGun"}]}]},
    {"name": "Formation", "components": [{"type": "Formation",
      "OtherPointPrefab": {"template": "Point"}, "leaderPrefab": {"template": "Leader"}}]},
    {"name": "CameraManager", "components": [{"type": "CameraManager"}]},
    {"name": "Save", "components": [{"type": "SaveOrLoadManager"}]},
    {"name": "GameManager", "components": [{"type": "GameManager",
      "leaderPrefab": {"template": "Rig"}, "initSpawnPos": [3, 0, 5]}]},
    {"name": "Pools", "components": [{"type": "ObjectPooler", "pools": [
      {"tag": "Follower", "prefab": {"template": "Soldier"}, "size": 300}]}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}
  ]
})JSON";

constexpr int kSquad = 100;
constexpr int kMultiplier = 3;
constexpr int kAfter = 1 + (kSquad - 1) * kMultiplier;  // 298

eng::ProjectSettings Settings() {
    eng::ProjectSettings s;
    s.layers[11] = "Squad";
    s.noInteraction = {{"Squad", "Squad"}};
    s.tags = {"Untagged", "MainCamera", "Player"};
    return s;
}

// The points of the circle arrangement for the squad, or a message naming the first one that is off.
std::string CheckPoints(const Formation& formation, eng::Vec3 rig) {
    if (formation.pointCount() != kAfter) return "point count " + std::to_string(formation.pointCount());
    int index = 0, remaining = kAfter, capacity = formation.firstLevelCircleMaxCount;
    for (int ring = 1; remaining > 0; ++ring) {
        const int n = std::min(capacity, remaining);
        const float r = formation.eachLevelCircleLength * float(ring);
        for (int i = 0; i < n; ++i, ++index) {
            const float angle = (6.2831855f / float(n)) * float(i) - formation.circleAngleOffset;
            const eng::Vec3 want(rig.x + std::cos(angle) * r, rig.y, rig.z + std::sin(angle) * r);
            const eng::Entity* point = formation.otherPoints[size_t(index)].Get();
            if (!point || glm::distance(point->transform().position(), want) > 1e-4f)
                return "point " + std::to_string(index) + " of ring " + std::to_string(ring);
        }
        remaining -= n;
        capacity = 2 * n;
    }
    const GameData& data = *GameData::instance.Get();
    if (int(data.allPlayers.size()) != kAfter) return "squad of " + std::to_string(data.allPlayers.size());
    return {};
}

void BM_GateBurstOf100Times3(benchmark::State& state) {
    app::RegisterAllTypes();
    const std::filesystem::path save = std::filesystem::temp_directory_path() / "squadrun-bench-burst.db";
    eng::SetDefaultSavePath(save);
    eng::SceneLoader loader(Settings());
    double spawnSeconds = 0, frameSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::World world;
        loader.Attach(world);  // the project's layers first: physics reads them when installed
        eng::InstallEngineSystems(world);
        std::string error;
        if (!loader.LoadText(world, kLevel, "burst.json", "Level 1", error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        world.Frame(1.0 / 60);  // pools filled
        Formation& formation = *Formation::instance.Get();
        GameManager& game = *GameManager::instance.Get();
        const eng::Vec3 rig = game.mainPlayer->transform().position();
        for (int i = 1; i < kSquad; ++i) formation.SpawnFollower(rig, eng::Vec3(0));
        world.Frame(1.0 / 60);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        game.MultipleForces(kMultiplier);
        const auto t1 = std::chrono::steady_clock::now();
        world.Frame(1.0 / 60);
        const auto t2 = std::chrono::steady_clock::now();
        spawnSeconds += std::chrono::duration<double>(t1 - t0).count();
        frameSeconds += std::chrono::duration<double>(t2 - t1).count();

        state.PauseTiming();
        if (std::string fault = CheckPoints(formation, rig); !fault.empty()) {
            state.SkipWithError(("points differ from the circle arrangement: " + fault).c_str());
            break;
        }
        world.Clear();
        state.ResumeTiming();
    }
    state.counters["spawns"] = double(kAfter - kSquad);
    // The two halves of the burst: the spawns themselves, and the frame they are first seen in.
    state.counters["spawn_ms"] = 1e3 * spawnSeconds / double(state.iterations());
    state.counters["frame_ms"] = 1e3 * frameSeconds / double(state.iterations());
    std::error_code ec;
    std::filesystem::remove(save, ec);
}
BENCHMARK(BM_GateBurstOf100Times3)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
