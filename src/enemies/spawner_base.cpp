/*
 * Spawns pooled enemies on a timer whose delay adapts to the fight. OnFrame counts currentDelay
 * down and calls Spawning, which draws the next delay through CalCulateDelay and then places one
 * enemy through InitObject. Once a horde is in sight, AdaptiveRange scales the scene's range by
 * how many spawned enemies are visible compared with the number wanted for the squad: too few
 * shorten the delays, too many lengthen them. A suspended spawner keeps to the scene's range.
 */
#include "enemies/spawner_base.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "enemies/enemy_sight.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/mathx.h"
#include "platform/base/random.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

void Spawner_Base::Describe(eng::TypeBuilder<Spawner_Base>& t) {
    t.Field("otherPrefabs", &Spawner_Base::otherPrefabs)
        .Doc("pool tags of the enemies; one is drawn per spawn");
    t.Field("firstWaveSpawn", &Spawner_Base::firstWaveSpawn)
        .Doc("kept for the scene; the spawner does not read it");
    t.Field("enemyPerFriend", &Spawner_Base::enemyPerFriend)
        .Doc("spawned enemies in sight wanted per squad member");
    t.Field("maxSpawnDelay", &Spawner_Base::maxSpawnDelay, eng::AtLeast(0))
        .Doc("longest seconds between spawns");
    t.Field("minSpawnDelay", &Spawner_Base::minSpawnDelay, eng::AtLeast(0))
        .Doc("shortest seconds between spawns");
    t.Field("spawnDelay", &Spawner_Base::spawnDelay, eng::AtLeast(0))
        .Doc("base range of seconds between spawns (least, greatest)");
    t.Field("spawnPosOffset", &Spawner_Base::spawnPosOffset)
        .Doc("range of the sideways scatter of a spawn, in units");
    t.Field("axisRandom", &Spawner_Base::axisRandom).Doc("world axis of the sideways scatter: x or z");
    t.Field("canSpawning", &Spawner_Base::canSpawning).Doc("true while the spawner spawns");
    t.Field("hasLimit", &Spawner_Base::hasLimit).Doc("true: the spawner stops after spawnLimit enemies");
    t.Field("spawnLimit", &Spawner_Base::spawnLimit, eng::AtLeast(0))
        .Doc("most enemies the spawner makes when it has a limit");
    t.Field("suspended", &Spawner_Base::suspended)
        .Doc("true: delays come from the base range whatever the fight");
    t.Property("spawnIndex", &Spawner_Base::SpawnIndex).Doc("enemies spawned so far");
    t.Property("currentDelay", &Spawner_Base::CurrentDelay).Doc("seconds left until the next spawn");
    t.Property("mainSpawnDelay", &Spawner_Base::MainSpawnDelay)
        .Doc("base range of seconds between spawns, as the scene set it");
    t.Method("Spawning", &Spawner_Base::Spawning).Doc("draws the next delay and spawns one enemy");
    t.Method("StartSpawning", &Spawner_Base::StartSpawning)
        .Doc("switches spawning on and spawns one enemy at once");
    t.Method("InitObject", &Spawner_Base::InitObject).Doc("spawns one enemy from a random pool");
}

void Spawner_Base::OnFirstFrame() {
    if (GameManager* gm = GameManager::instance.Get()) {
        // The manager may outlive this spawner: the callback holds it weakly.
        eng::Ref<Spawner_Base> self(this);
        gm->OnStart.Subscribe([self] {
            Spawner_Base* spawner = self.Get();
            // Only spawners already switched on take part at the start; for the others this does
            // nothing.
            if (spawner && spawner->canSpawning) spawner->Spawning();
        });
    }
    // Kept aside because CalCulateDelay overwrites spawnDelay at each spawn.
    mainSpawnDelay = spawnDelay;
    if (SaveOrLoadManager* store = SaveOrLoadManager::instance.Get())
        currentLevelFactor = store->LevelFactor();
}

void Spawner_Base::OnFrame() {
    if (!canSpawning) return;
    // spawnIndex counts enemies actually placed, so a failed spawn does not use up the limit.
    if (hasLimit && spawnIndex >= spawnLimit) return;
    currentDelay -= world().time().deltaTime;
    // What is left below 0 is dropped: the new delay replaces it.
    if (currentDelay < 0) Spawning();
}

void Spawner_Base::Spawning() {
    // The delay is drawn before the new enemy is placed, so that enemy does not count in its own
    // delay.
    currentDelay = CalCulateDelay();
    InitObject();
}

void Spawner_Base::StartSpawning() {
    canSpawning = true;
    Spawning();
}

float Spawner_Base::CalCulateDelay() {
    const GameManager* gm = GameManager::instance.Get();
    const EnemySight* sight = gm ? gm->enemySight.Get() : nullptr;
    spawnDelay = sight && sight->hordeInitialized ? AdaptiveRange() : mainSpawnDelay;
    // Checked last, so suspension wins over the adaptive range.
    if (suspended) spawnDelay = mainSpawnDelay;
    return eng::Rng().Range(spawnDelay.x, spawnDelay.y);
}

eng::Vec2 Spawner_Base::AdaptiveRange() const {
    const GameData* data = GameData::instance.Get();
    const float squad = data ? static_cast<float>(data->allPlayers.size()) : 0.0f;
    // The number of enemies wanted in sight: 2 per member, a squad of 5 and a level factor of 1.5
    // give 15.
    const float k = enemyPerFriend * squad * currentLevelFactor;
    // An empty squad (only after the leader's death) has no target density to compare with.
    if (k == 0) return mainSpawnDelay;

    const GameManager* gm = GameManager::instance.Get();
    const EnemySight* sight = gm ? gm->enemySight.Get() : nullptr;
    // Counts only enemies a spawner produced; one listed twice in sight counts twice.
    int s = 0;
    if (sight)
        for (const eng::Ref<Enemy_Base>& e : sight->inSightEnemies)
            if (const Enemy_Base* enemy = e.Get(); enemy && enemy->spawned) ++s;

    // f is s / k - 1, so the range is scaled by s / k: 5 in sight of 10 wanted give f = -0.5 and
    // turn (2, 4) into (1, 2), 10 leave it as it is, and none give (0, 0), which the lower bound
    // below then raises to minSpawnDelay.
    const float f = (1 / k) * (static_cast<float>(s) - k);
    eng::Vec2 range(mainSpawnDelay.x + f * mainSpawnDelay.x, mainSpawnDelay.y + f * mainSpawnDelay.y);
    // One end out of bounds moves both ends to the bound.
    if (range.x > maxSpawnDelay || range.y > maxSpawnDelay) range = eng::Vec2(maxSpawnDelay);
    // With minSpawnDelay 1, (0.5, 3) becomes (1, 1), after which the drawn delay no longer varies.
    if (range.x < minSpawnDelay || range.y < minSpawnDelay) range = eng::Vec2(minSpawnDelay);
    return range;
}

void Spawner_Base::InitObject() {
    // Nothing to draw from: no enemy is placed, and the delay already drawn still runs.
    if (otherPrefabs.empty()) return;
    // The same uniform pick as RandomIndex, without copying the tag.
    const std::string& tag =
        otherPrefabs[static_cast<size_t>(eng::Rng().Range(0, static_cast<int>(otherPrefabs.size())))];
    // The scatter moves the spawn along one world axis only; height and the other axis stay the
    // spawner's.
    eng::Vec3 p = transform().position();
    const float offset = eng::Rng().Range(spawnPosOffset.x, spawnPosOffset.y);
    if (axisRandom == AxisRandom::z)
        p.z += offset;
    else
        p.x += offset;

    ObjectPooler* pooler = ObjectPooler::instance.Get();
    eng::Entity* spawnedObject = pooler ? pooler->SpawnFromPool(tag, p, transform().rotation()) : nullptr;
    if (!spawnedObject) return;  // the pool has warned

    if (const GameManager* gm = GameManager::instance.Get())
        if (eng::Entity* parent = gm->enemyParent.Get())
            spawnedObject->transform().SetParent(&parent->transform(), true);
    // Enemy_Base::Move runs along this facing while the enemy is not chasing.
    spawnedObject->transform().SetRotation(eng::LookRotation(transform().forward()));
    if (Enemy_Base* enemy = spawnedObject->Get<Enemy_Base>()) {
        enemy->spawned = true;
        // The pool may hand out a copy still alive and listed; listing it twice would leave an
        // entry behind at its death and the level could never be won.
        if (GameData* data = GameData::instance.Get()) {
            auto& enemies = data->allEnemies;
            if (std::find(enemies.begin(), enemies.end(), enemy) == enemies.end())
                enemies.emplace_back(enemy);
        }
    }
    ++spawnIndex;
}
