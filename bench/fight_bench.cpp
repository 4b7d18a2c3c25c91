// The runner's fight at scale: a squad of 400 running along the track, 800 live enemies chasing it
// and about 2,000 of the squad's bullets in flight, for 600 frames. Everything is the game's own:
// the soldiers, guns, bullets and enemies of content/templates, the formation, the pools, the sight
// volume on the rig, the menu's start button, the spawn manager and its spawn point. Enemies come
// from their pool through the spawners ahead of the squad, as fast as they die, so the count
// holds. The same fight is run at a quarter, a half, once, twice and four times the three counts, to show how
// the cost grows.
//
// Counters: ms per frame (mean over the 600 frames), the counts actually seen per frame (members,
// live enemies, bullets in flight), kills and spawns per frame, heap allocations per frame, and
// the frames of warm-up before the timed ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "app/host/host.h"
#include "enemies/dynamic_spawn_point.h"
#include "enemies/enemy_base.h"
#include "enemies/spawn_manager.h"
#include "enemies/spawner_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "squad/formation.h"

// --- Allocation counting

#include "alloc_counter.h"

namespace {

constexpr int kFrames = 600;
// Warm-up: the squad settles and the first enemies come into range; then on until as many enemies
// have died as their pool holds, so that what each copy sets up on its first spawn and death, the
// power meter's steps and the peaks of bullets in flight and of dying enemies are behind the
// timed frames.
constexpr int kWarmFrames = 180;
constexpr int kSquad = 400, kEnemies = 800, kBullets = 2000;
constexpr float kFireRate = 0.25f;
constexpr const char* kEnemyTag = "Grunt";
constexpr const char* kBulletTag = "Bullet";

// The fight's level: the game's managers, UI, rig, soldiers, bullets and grunts from content/templates,
// with soldiers that outlast the fight (so the squad keeps its size), grunts that take a few hits, a
// sight volume wide enough for the whole horde, pools sized for the counts, and the spawn manager
// keeping one spawn point of nine spawners 30 units ahead of the squad. Placeholders: @SQUAD@,
// @BULLETS@, @ENEMIES@.
const char* kLevel = R"JSON({
  "include": [ "templates/runner-managers.json", "templates/runner-ui.json", "templates/rig.json",
               "templates/soldiers.json", "templates/bullets.json", "templates/enemies.json" ],
  "templates": {
    "FightRig": { "template": "PlayerRig",
      "override": { "EnemySight/BoxCollider.size": [60, 4, 70], "EnemySight/BoxCollider.center": [0, 1, 25] } },
    "FightFollower": { "template": "FollowerSoldier",
      "override": { "Follower.maxHealth": 1000000, "Follower.acitveGun": "Uzi" } },
    "FightLeader": { "template": "FightFollower", "name": "Leader", "override": { "Follower.isLeader": true } },
    "FightGrunt": { "template": "Grunt", "override": { "Normal_Enemy.maxHealth": 20, "Normal_Enemy.enemySpeed": 4 } },
    "FightSpawner": { "name": "Spawner", "rotation": [0, 180, 0], "components": [ { "type": "Dynamic_Spawner",
      "otherPrefabs": ["Grunt"], "spawnPosOffset": [-2.5, 2.5], "axisRandom": "x" } ] }
  },
  "objects": [
    { "template": "SaveStore" },
    { "template": "Registry" },
    { "template": "Curves" },
    { "template": "UIAnimations" },
    { "template": "RunnerUI" },
    { "template": "Cameras" },
    { "template": "SquadFormation", "override": {
        "Formation.leaderPrefab": { "template": "FightLeader" }, "Formation.followerPrefab": { "template": "FightFollower" } } },
    { "id": "gm", "template": "Game", "override": {
        "GameManager.leaderPrefab": { "template": "FightRig" }, "GameManager.enemyParent": { "ref": "enemies" } } },
    { "name": "ObjectPooler", "components": [ { "type": "ObjectPooler", "pools": [
        { "tag": "Follower", "prefab": { "template": "FightFollower" }, "size": @SQUAD@ },
        { "tag": "Bullet", "prefab": { "template": "Bullet" }, "size": @BULLETS@ },
        { "tag": "Grunt", "prefab": { "template": "FightGrunt" }, "size": @ENEMIES@ } ] } ] },
    { "template": "SpawnManager", "override": { "SpawnManager.distanceFromPlayer": 30,
        "SpawnManager.dynamicSpawners": [ { "ref": "point" } ] } },
    { "id": "point", "name": "SpawnPoint", "position": [0, 0, 30],
      "components": [ { "type": "DynamicSpawnPoint", "lockAxis": "nZ", "spawners": [
        { "ref": "s0" }, { "ref": "s1" }, { "ref": "s2" }, { "ref": "s3" }, { "ref": "s4" },
        { "ref": "s5" }, { "ref": "s6" }, { "ref": "s7" }, { "ref": "s8" } ] } ],
      "children": [
        { "id": "s0", "template": "FightSpawner", "position": [-20, 0, 0] }, { "id": "s1", "template": "FightSpawner", "position": [-15, 0, 5] },
        { "id": "s2", "template": "FightSpawner", "position": [-10, 0, 0] }, { "id": "s3", "template": "FightSpawner", "position": [-5, 0, 10] },
        { "id": "s4", "template": "FightSpawner", "position": [0, 0, 0] }, { "id": "s5", "template": "FightSpawner", "position": [5, 0, 10] },
        { "id": "s6", "template": "FightSpawner", "position": [10, 0, 0] }, { "id": "s7", "template": "FightSpawner", "position": [15, 0, 5] },
        { "id": "s8", "template": "FightSpawner", "position": [20, 0, 0] } ] },
    { "template": "MainCamera" },
    { "id": "enemies", "name": "Enemies" }
  ]
})JSON";

void Replace(std::string& text, const std::string& key, int value) {
    text.replace(text.find(key), key.size(), std::to_string(value));
}

struct Fight {
    app::Host host;
    eng::LogCapture quiet;  // the pools warn if a tag runs dry; counted below, not printed
    int squad, enemies, bullets;
    GameManager* gm = nullptr;
    ObjectPooler* pools = nullptr;
    GameData* data = nullptr;
    DynamicSpawnPoint* point = nullptr;
    size_t next = 0;
    int liveEnemies = 0;
    int64_t spawned = 0;

    int enemyPool() const { return 3 * enemies; }

    explicit Fight(double scale)
        : squad(static_cast<int>(kSquad * scale)),
          enemies(static_cast<int>(kEnemies * scale)),
          bullets(static_cast<int>(kBullets * scale)) {}

    bool Start(std::string& error) {
        app::HostOptions o;
        o.contentDir = app::DefaultContentDir();
        o.temporarySave = true;
        if (!host.Init(o, error)) return false;
        std::string text = kLevel;
        Replace(text, "@SQUAD@", squad);
        Replace(text, "@BULLETS@", bullets + bullets / 4);
        // Room for the dead still playing their death (a ring hands out strictly in turn).
        Replace(text, "@ENEMIES@", enemyPool());
        if (!host.loader().LoadText(host.world(), text, "fight.json", "Fight", error)) return false;
        host.Step();  // pools filled
        gm = GameManager::instance.Get();
        pools = ObjectPooler::instance.Get();
        data = GameData::instance.Get();
        Formation* formation = Formation::instance.Get();
        if (!gm || !pools || !data || !formation) {
            error = "the level lacks a manager";
            return false;
        }
        eng::Entity* start = host.world().FindByName("StartButton");
        if (!start) {
            error = "no start button";
            return false;
        }
        start->Get<eng::Button>()->Click();  // the run starts; the spawn manager runs the point
        point = SpawnManager::instance->currentDynamicSpawn.Get();
        if (!point || point->spawners.empty()) {
            error = "no current spawn point";
            return false;
        }
        point->ActivateSpawners(false);
        const eng::Transform& rig = gm->mainPlayer->transform();
        for (int i = 1; i < squad; ++i) formation->SpawnFollower(rig.position(), rig.eulerAngles());
        // Fire-rate pickups taken: the squad fires about three times as fast as its uzis alone,
        // enough for the bullets the fight wants in flight.
        gm->SetFireRate(kFireRate);
        if (static_cast<int>(data->allPlayers.size()) != squad) {
            error = "squad of " + std::to_string(data->allPlayers.size());
            return false;
        }
        return true;
    }

    // The spawners' own countdown is replaced by a top-up to the wanted count: as many enemies as
    // died, each through a spawner's InitObject in turn (pool, scatter, parent, registry), then set
    // chasing the squad as a target zone would.
    void TopUp() {
        eng::RingQueue<eng::EntityRef>& ring = pools->poolDictionary.at(kEnemyTag);
        for (int i = liveEnemies; i < enemies; ++i) {
            Spawner_Base* spawner = point->spawners[size_t(next++ % point->spawners.size())].Get();
            spawner->InitObject();
            if (Enemy_Base* enemy = ring.back()->Get<Enemy_Base>()) enemy->canChase = true;
            ++spawned;
        }
    }

    // Live enemies and bullets in flight, by a walk over the pools (outside the timed part).
    int Count(const char* tag, bool enemy) const {
        int n = 0;
        for (const eng::EntityRef& ref : pools->poolDictionary.at(tag)) {
            const eng::Entity* e = ref.Get();
            if (!e || !e->activeSelf()) continue;
            if (enemy && !e->Get<Enemy_Base>()->isAlive) continue;
            ++n;
        }
        return n;
    }
};

void BM_Fight(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    Fight fight(scale);
    std::string error;
    if (!fight.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int warm = 0;
    for (; warm < kWarmFrames || fight.spawned - fight.liveEnemies < fight.enemyPool(); ++warm) {
        fight.TopUp();
        fight.host.Step();
        fight.liveEnemies = fight.Count(kEnemyTag, true);
    }
    double seconds = 0;
    int64_t frames = 0, members = 0, live = 0, inFlight = 0, kills = 0;
    const int64_t spawnedBefore = fight.spawned;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t a0 = bench::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        fight.TopUp();
        fight.host.Step();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += bench::Allocations() - a0;
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        ++frames;
        const int before = fight.enemies;
        fight.liveEnemies = fight.Count(kEnemyTag, true);
        kills += before - fight.liveEnemies;
        live += fight.liveEnemies;
        inFlight += fight.Count(kBulletTag, false);
        members += static_cast<int64_t>(fight.data->allPlayers.size());
    }
    const double f = static_cast<double>(frames);
    state.counters["frame_ms"] = 1e3 * seconds / f;
    state.counters["members"] = static_cast<double>(members) / f;
    state.counters["enemies"] = static_cast<double>(live) / f;
    state.counters["bullets"] = static_cast<double>(inFlight) / f;
    state.counters["kills"] = static_cast<double>(kills) / f;
    state.counters["spawns"] = static_cast<double>(fight.spawned - spawnedBefore) / f;
    state.counters["allocs"] = static_cast<double>(allocations) / f;
    state.counters["warm_frames"] = warm;
    state.counters["pool_warnings"] = static_cast<double>(fight.quiet.Lines().size());
}

BENCHMARK(BM_Fight)
    ->ArgName("scale%")
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);

}  // namespace

BENCHMARK_MAIN();
