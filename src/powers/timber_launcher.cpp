/*
 * Copies the log template ahead of the leader and returns the copy's Timber, or null without a
 * template or leader.
 */
#include "powers/timber_launcher.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "powers/sweep_launch.h"
#include "powers/timber.h"

void TimberLauncher::Describe(eng::TypeBuilder<TimberLauncher>& t) {
    t.Field("timberPrefab", &TimberLauncher::timberPrefab).Doc("log template copied for each launch");
    t.Method("LaunchTimber", &TimberLauncher::LaunchTimber)
        .Doc("places a log just ahead of the leader, facing back down the track");
}

Timber* TimberLauncher::LaunchTimber() {
    const Timber* prefab = timberPrefab.Get();
    if (!prefab) return nullptr;
    // With the leader at (0, 0, 10) running along +z, the log starts at (0, 0.1, 15).
    eng::Entity* log = strikes::LaunchAhead(world(), prefab->entity(), 5, 0.1f);
    return log ? log->Get<Timber>() : nullptr;
}
