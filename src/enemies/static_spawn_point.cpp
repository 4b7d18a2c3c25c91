/*
 * Turns its spawners off at creation and all of them on when a collider whose entity carries a
 * Player_Base enters. Later entries set the same flag again.
 */
#include "enemies/static_spawn_point.h"

#include "platform/core/describe.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"

void StaticSpawnPoint::Describe(eng::TypeBuilder<StaticSpawnPoint>& t) {
    t.Field("spawners", &StaticSpawnPoint::spawners).Doc("spawners switched on when a squad member enters");
}

void StaticSpawnPoint::OnCreate() {
    for (const eng::Ref<Spawner_Base>& s : spawners)
        if (Spawner_Base* spawner = s.Get()) spawner->canSpawning = false;
}

void StaticSpawnPoint::OnTriggerEnter(eng::Collider& other) {
    // Enemies, bullets and other colliders without a Player_Base leave the spawners untouched.
    if (!other.entity().Get<Player_Base>()) return;
    for (const eng::Ref<Spawner_Base>& s : spawners)
        if (Spawner_Base* spawner = s.Get()) spawner->canSpawning = true;
}
