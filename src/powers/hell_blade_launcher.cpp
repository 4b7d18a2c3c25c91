/*
 * Hands the blade template to the shared launch helper, which places the copy, and returns the
 * copy's HellBlade so the caller can work with the new blade.
 */
#include "powers/hell_blade_launcher.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "powers/hell_blade.h"
#include "powers/sweep_launch.h"

void HellBladeLauncher::Describe(eng::TypeBuilder<HellBladeLauncher>& t) {
    t.Field("hellBladePrefab", &HellBladeLauncher::hellBladePrefab)
        .Doc("blade template copied for each launch");
    t.Method("LaunchHellBlade", &HellBladeLauncher::LaunchHellBlade)
        .Doc("places a blade ahead of the leader, facing back down the track");
}

HellBlade* HellBladeLauncher::LaunchHellBlade() {
    const HellBlade* prefab = hellBladePrefab.Get();
    if (!prefab) return nullptr;
    eng::Entity* blade = strikes::LaunchAhead(world(), prefab->entity(), 10, 0);
    // The component is looked up on the copy, so the caller never receives the template itself.
    return blade ? blade->Get<HellBlade>() : nullptr;
}
