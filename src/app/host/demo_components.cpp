/*
 * Runs a small demo from two components: one uses a coroutine to copy a template near itself at
 * intervals, the other chains scale tweens, each starting the next when it completes. Both
 * describe their fields for reflection, and RegisterDemoTypes puts them in the registry.
 */
#include "app/host/demo_components.h"

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/describe.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/core/world.h"

namespace app {

void DemoSpawner::Describe(eng::TypeBuilder<DemoSpawner>& t) {
    t.Field("prefab", &DemoSpawner::prefab)
        .Doc("template copied")
        .Field("interval", &DemoSpawner::interval, eng::AtLeast(0))
        .Doc("seconds of game time between copies")
        .Field("count", &DemoSpawner::count, eng::Between(0, 10000))
        .Doc("most copies made")
        .Field("spread", &DemoSpawner::spread)
        .Doc("half-size of the box around the spawner the copies land in, in units")
        .Property("spawned", &DemoSpawner::spawned)
        .Doc("copies made so far");
}

void DemoSpawner::OnFirstFrame() {
    world().routines().Start(*this, SpawnLoop(), "SpawnLoop");
}

eng::Routine DemoSpawner::SpawnLoop() {
    // The wait comes before the copy, so with interval 0.5 and count 5 the first copy is due after
    // about half a second. Both fields are read again on each turn.
    while (spawned_ < count) {
        co_await eng::WaitSeconds{interval};
        // Fetched after the wait, as the template may have gone meanwhile; without it the routine
        // ends for good.
        eng::Entity* source = prefab.Get();
        if (!source) co_return;
        eng::Random& rng = eng::Rng();
        // The default spread of 4, 0, 4 keeps copies at the spawner's height.
        eng::Vec3 at =
            transform().position() + eng::Vec3(rng.Range(-spread.x, spread.x), rng.Range(-spread.y, spread.y),
                                               rng.Range(-spread.z, spread.z));
        world().Copy(*source, at, source->transform().rotation());
        ++spawned_;
        eng::Log::Message("Spawned " + source->name() + " " + std::to_string(spawned_) + " of " +
                          std::to_string(count));
    }
}

void DemoPulse::Describe(eng::TypeBuilder<DemoPulse>& t) {
    t.Field("scale", &DemoPulse::scale)
        .Doc("largest scale of the pulse")
        .Field("duration", &DemoPulse::duration, eng::AtLeast(0))
        .Doc("seconds of each grow or shrink");
}

void DemoPulse::OnEnable() {
    transform().SetLocalScale(eng::Vec3(0));
    Grow(true);
}

void DemoPulse::Grow(bool up) {
    // Each completion flips the direction: with scale 1.5 the targets run 1.5, 1, 1.5. Zero is
    // just the starting size set in OnEnable.
    eng::TweenScale(transform(), up ? scale : 1.0f, duration).OnComplete([this, up] { Grow(!up); });
}

void RegisterDemoTypes(eng::TypeRegistry& registry) {
    registry.Register<DemoSpawner>();
    registry.Register<DemoPulse>();
}

}  // namespace app
