#include "powers/timber_launcher.h"

#include "platform/core/world.h"
#include "powers/sweep_launch.h"
#include "powers/timber.h"

void TimberLauncher::Describe(eng::TypeBuilder<TimberLauncher>& t) {
    t.Field("timberPrefab", &TimberLauncher::timberPrefab);
    t.Method("LaunchTimber", &TimberLauncher::LaunchTimber);
}

Timber* TimberLauncher::LaunchTimber() {
    const Timber* prefab = timberPrefab.Get();
    if (!prefab) return nullptr;
    eng::Entity* log = strikes::LaunchAhead(world(), prefab->entity(), 5, 0.1f);
    return log ? log->Get<Timber>() : nullptr;
}
