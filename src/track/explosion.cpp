/*
 * Carries out one blast: it finds the colliders in a sphere, makes the effect, reduces the
 * colliders to distinct enemies and calls DoExplosionAim on each with the blast's centre. Explode
 * can be called again; exploded limits only the effect, not the throw.
 */
#include "track/explosion.h"

#include <algorithm>
#include <vector>

#include "enemies/enemy_base.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/debug_draw.h"

namespace {
const eng::Color kBlastColor{1, 0, 0, 0.24f};
}  // namespace

void Explosion::Describe(eng::TypeBuilder<Explosion>& t) {
    t.Field("DestructibleMask", &Explosion::DestructibleMask)
        .Doc("layers of the enemies the blast throws")
        .Field("radius", &Explosion::radius, eng::AtLeast(0))
        .Doc("blast radius, in units")
        .Field("power", &Explosion::power)
        .Doc("kept for the scene")
        .Field("lift", &Explosion::lift)
        .Doc("kept for the scene")
        .Field("explosionParticle", &Explosion::explosionParticle)
        .Doc("effect copied the first time the blast goes off")
        .Field("exploded", &Explosion::exploded)
        .Doc("true once the blast has gone off")
        .Method("Explode", &Explosion::Explode)
        .Doc("sets the blast off now");
}

void Explosion::Explode() {
    const eng::Vec3 at = transform().position();
    std::vector<eng::Collider*> hits;
    // Only layers in DestructibleMask are searched, so an enemy on another layer is not hit
    // however close it is.
    eng::OverlapSphere(world(), at, radius, DestructibleMask, hits);

    if (!exploded) {
        if (const eng::Entity* effect = explosionParticle.Get())
            world().Copy(*effect, at, eng::Quat(1, 0, 0, 0));
        // Set even when there is no effect template, so it tells that the blast went off, not that
        // an effect was shown.
        exploded = true;
    }

    // Handles first: a blast's throw can change what the colliders belong to. An enemy with
    // several colliders in the sphere is hit once, so a titan loses half its health per blast.
    std::vector<eng::Ref<Enemy_Base>> enemies;
    for (eng::Collider* c : hits) {
        Enemy_Base* enemy = c ? c->entity().Get<Enemy_Base>() : nullptr;
        if (!enemy) continue;
        eng::Ref<Enemy_Base> ref(enemy);
        // Hits on A, A and B leave A and B, in the order first found.
        if (std::find(enemies.begin(), enemies.end(), ref) == enemies.end()) enemies.push_back(ref);
    }
    // Each handle is resolved just before its use, because throwing one enemy may have removed a
    // later one.
    for (const eng::Ref<Enemy_Base>& ref : enemies)
        if (Enemy_Base* enemy = ref.Get()) enemy->DoExplosionAim(at);
}

void Explosion::OnFrame() {
    eng::DebugDraw::Sphere(transform().position(), radius, kBlastColor);
}
