/*
 * Moves one spawn point at a time along with the squad and decides when its spawners run. The
 * game's start activates the point at currentSpawnPointIndex; DisableMovement halts it, and
 * GoToNextSpwaner advances the index and activates the next. Activation and stopping each start a
 * routine that waits stopSpawnTime before changing the spawners again, so the old and the new
 * point can both be working for a while. An index outside the list is ignored through PointAt.
 */
#include "enemies/spawn_manager.h"

#include "flow/game_manager.h"
#include "platform/core/describe.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"

eng::Ref<SpawnManager> SpawnManager::instance;

void SpawnManager::Describe(eng::TypeBuilder<SpawnManager>& t) {
    t.Field("dynamicSpawners", &SpawnManager::dynamicSpawners)
        .Doc("spawn points in track order: the first straight, then one per corner");
    t.Field("staticSpawners", &SpawnManager::staticSpawners).Doc("spawn points fixed in the level");
    t.Field("distanceFromPlayer", &SpawnManager::distanceFromPlayer)
        .Doc("distance kept between the squad and the current point, in units");
    t.Field("stopSpawnTime", &SpawnManager::stopSpawnTime)
        .Doc("seconds a new point stays suspended, and a stopped one keeps spawning");
    t.Property("currentSpawnPointIndex", &SpawnManager::CurrentSpawnPointIndex)
        .Doc("index of the current spawn point");
    t.Property("canMove", &SpawnManager::CanMove).Doc("true while the current point follows the squad");
    t.Method("DisableMovement", &SpawnManager::DisableMovement)
        .Doc("stops the current point; its spawners stop after stopSpawnTime");
    t.Method("GoToNextSpwaner", &SpawnManager::GoToNextSpwaner).Doc("makes the next point current");
    t.Method("ActivateSpawnPoint", &SpawnManager::ActivateSpawnPoint)
        .Doc("makes the point with the given index current, following the squad");
    t.Method("DeactivateSpawnPoint", &SpawnManager::DeactivateSpawnPoint)
        .Doc("suspends the point with the given index and stops it after stopSpawnTime");
}

void SpawnManager::OnCreate() {
    instance = this;
}

void SpawnManager::OnFirstFrame() {
    if (GameManager* gm = GameManager::instance.Get()) {
        eng::Ref<SpawnManager> self(this);  // the game manager may outlive this one
        // The index is read when the game starts, not when subscribing, so a change made in
        // between counts.
        gm->OnStart.Subscribe([self] {
            if (SpawnManager* manager = self.Get())
                manager->ActivateSpawnPoint(manager->currentSpawnPointIndex);
        });
    }
    // No dynamic spawner runs before the run starts, whatever the scene set.
    for (const eng::Ref<DynamicSpawnPoint>& p : dynamicSpawners)
        if (DynamicSpawnPoint* point = p.Get()) point->ActivateSpawners(false);
}

void SpawnManager::OnFrame() {
    DynamicSpawnPoint* point = currentDynamicSpawn.Get();
    // After DisableMovement the point stays current but keeps its place.
    if (!point || !canMove) return;
    const GameManager* gm = GameManager::instance.Get();
    const eng::Entity* rig = gm ? gm->mainPlayer.Get() : nullptr;
    if (!rig) return;
    const eng::Vec3 p = rig->transform().position();
    eng::Transform& t = point->transform();
    const eng::Vec3 s = t.position();
    const float d = static_cast<float>(distanceFromPlayer);
    eng::Vec3 next(0);
    switch (point->lockAxis) {
        // With d = 20 and the squad at x = 100, nX puts the point at 120 and X at 80. The height
        // follows the squad, and the coordinate across the track stays the point's own.
        case SpawnAxis::nX:
            next = eng::Vec3(p.x + d, p.y, s.z);
            break;
        case SpawnAxis::X:
            next = eng::Vec3(p.x - d, p.y, s.z);
            break;
        case SpawnAxis::nZ:
            next = eng::Vec3(s.x, p.y, p.z + d);
            break;
        case SpawnAxis::Z:
            next = eng::Vec3(s.x, p.y, p.z - d);
            break;
    }
    t.SetPosition(next);
}

void SpawnManager::DisableMovement() {
    canMove = false;
    DeactivateSpawnPoint(currentSpawnPointIndex);
}

void SpawnManager::GoToNextSpwaner() {
    // Past the last point the index still grows but nothing is activated, so the former point
    // stays current and canMove keeps its value.
    ++currentSpawnPointIndex;
    ActivateSpawnPoint(currentSpawnPointIndex);
}

void SpawnManager::ActivateSpawnPoint(int index) {
    DynamicSpawnPoint* point = PointAt(index);
    if (!point) return;
    // Set before Suspender starts, because that routine reads currentDynamicSpawn to find the
    // point to suspend.
    currentDynamicSpawn = point;
    canMove = true;
    world().routines().Start(*this, Suspender(), "Suspender");
    point->ActivateSpawners(true);
}

void SpawnManager::DeactivateSpawnPoint(int index) {
    DynamicSpawnPoint* point = PointAt(index);
    if (!point) return;
    point->SuspendSpawners(true);
    // Passes the index, not the current point: if point 1 takes over during the wait, point 0 is
    // still the one switched off.
    world().routines().Start(*this, Deactivate(index), "Deactivate");
}

eng::Routine SpawnManager::Deactivate(int index) {
    co_await eng::WaitSeconds{stopSpawnTime};
    if (DynamicSpawnPoint* point = PointAt(index)) point->ActivateSpawners(false);
}

eng::Routine SpawnManager::Suspender() {
    if (DynamicSpawnPoint* point = currentDynamicSpawn.Get()) point->SuspendSpawners(true);
    co_await eng::WaitSeconds{stopSpawnTime};
    // Whichever point is current now: one made current meanwhile is the one lifted.
    if (DynamicSpawnPoint* point = currentDynamicSpawn.Get()) point->SuspendSpawners(false);
}

DynamicSpawnPoint* SpawnManager::PointAt(int index) const {
    // An entry whose spawn point is gone gives null too, so callers test the result in every case.
    if (index < 0 || index >= static_cast<int>(dynamicSpawners.size())) return nullptr;
    return dynamicSpawners[static_cast<size_t>(index)].Get();
}
