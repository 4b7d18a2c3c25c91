/*
 * Starts a group of spawners when an object tagged Player enters the volume, using an event filled
 * on the first frame and raised once.
 */
#include "enemies/invation_data.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

void InvationData::Describe(eng::TypeBuilder<InvationData>& t) {
    t.Field("spawners", &InvationData::spawners).Doc("spawners started together when the player enters");
}

void InvationData::OnFirstFrame() {
    for (const eng::Ref<Spawner_Base>& s : spawners) {
        eng::Ref<Spawner_Base> spawner = s;  // weak: a spawner may be gone by the time it fires
        OnEnter.Subscribe([spawner] {
            if (Spawner_Base* live = spawner.Get()) live->StartSpawning();
        });
    }
}

void InvationData::OnTriggerEnter(eng::Collider& other) {
    if (fired || !other.entity().CompareTag("Player")) return;
    fired = true;
    // StartSpawning leaves each spawner switched on, so it goes on by its own timer, up to any
    // limit, after this volume is destroyed.
    OnEnter.Raise();
    world().Destroy(entity());
}
