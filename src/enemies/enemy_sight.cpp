/*
 * Keeps the list of living enemies inside the sight volume, fed by trigger entries and cut by
 * exits and deaths, from which Spawner_Base counts when choosing its delays.
 */
#include "enemies/enemy_sight.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/physics/collider.h"

void EnemySight::Describe(eng::TypeBuilder<EnemySight>& t) {
    t.Field("inSightEnemies", &EnemySight::inSightEnemies)
        .Doc("enemies inside the sight volume, in order of entry");
    t.Field("hordeInitialized", &EnemySight::hordeInitialized)
        .Doc("true once an enemy has come into sight, until the volume empties");
}

void EnemySight::OnCreate() {
    inSightEnemies.clear();
}

void EnemySight::OnTriggerEnter(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (!enemy || !enemy->isAlive) return;
    inSightEnemies.emplace_back(enemy);
    hordeInitialized = true;
}

void EnemySight::OnTriggerExit(eng::Collider& other) {
    Enemy_Base* enemy = other.entity().Get<Enemy_Base>();
    if (!enemy) return;
    // Takes out one entry per exit, so an enemy that entered twice stays listed until its second
    // exit; death goes through DeleteEnemyFromList instead.
    auto it = std::find(inSightEnemies.begin(), inSightEnemies.end(), enemy);
    if (it != inSightEnemies.end()) inSightEnemies.erase(it);
    // Also checked when the enemy had no entry left, as after its death.
    if (inSightEnemies.empty()) hordeInitialized = false;
}

void EnemySight::DeleteEnemyFromList(Enemy_Base* enemy) {
    // Every entry goes: an enemy that entered twice is listed twice.
    std::erase_if(inSightEnemies, [enemy](const eng::Ref<Enemy_Base>& e) { return e.Get() == enemy; });
}
