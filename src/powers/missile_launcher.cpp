/*
 * Copies the missile template to a point above the leader and turns it towards a target. The
 * copy's facing is all it needs to fly, because Missile takes its velocity from it on its first
 * frame.
 */
#include "powers/missile_launcher.h"

#include <glm/geometric.hpp>

#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "powers/missile.h"
#include "powers/strike_support.h"

void MissileLauncher::Describe(eng::TypeBuilder<MissileLauncher>& t) {
    t.Field("missilePrefab", &MissileLauncher::missilePrefab).Doc("missile template copied for each launch");
    t.Method("LaunchMissile", &MissileLauncher::LaunchMissile)
        .Doc("fires a missile from above the leader at the given point");
}

Missile* MissileLauncher::LaunchMissile(eng::Vec3 targetPos) {
    const Missile* prefab = missilePrefab.Get();
    const eng::Entity* leader = strikes::LeaderRig();
    if (!prefab || !leader) return nullptr;
    const eng::Entity& source = prefab->entity();
    const eng::Vec3 from = leader->transform().position() + eng::Vec3(0, 10, 0);
    // With the leader at the origin and a target at (0, 0, 10), the start is (0, 10, 0) and the
    // aim (0, -10, 10), 45 degrees downwards.
    const eng::Vec3 aim = targetPos - from;
    // Aimed at its own start it has no direction and keeps its template's facing.
    const eng::Quat facing =
        glm::length(aim) > 1e-5f ? eng::LookRotation(aim) : source.transform().rotation();
    return world().Copy(source, from, facing).Get<Missile>();
}
