/*
 * Finds the object under a ray and the ground point for a drag. Pick gathers boxes for each active
 * object with BoxesOf, measures them with RayHitsBox, keeps the nearest hit and climbs from there
 * to the entry in the scene file. RayOnPlane and SnapToGrid are separate arithmetic on their
 * arguments. No state is kept between calls.
 */
#include "app/editor/pick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/presentation/mesh_renderer.h"
#include "platform/scene/scene_loader.h"

namespace app {
namespace {

// Transforms the eight corners and grows the box around them, so a turned shape gets larger
// bounds: a unit cube turned 45 degrees about y becomes about 1.41 wide in x and z.
PickBox Around(const eng::Transform& t, eng::Vec3 center, eng::Vec3 size) {
    PickBox box;
    box.min = box.max = t.TransformPoint(center);
    for (int corner = 0; corner < 8; ++corner) {
        const eng::Vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
        const eng::Vec3 p = t.TransformPoint(center + sign * size * 0.5f);
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

}  // namespace

std::vector<PickBox> BoxesOf(const eng::Entity& e) {
    std::vector<PickBox> out;
    const eng::Transform& t = e.transform();
    for (const auto& c : e.components()) {
        if (const auto* r = dynamic_cast<const eng::MeshRenderer*>(c.get()))
            out.push_back(Around(t, r->center, r->size));
        else if (const auto* b = dynamic_cast<const eng::BoxCollider*>(c.get()))
            out.push_back(Around(t, b->center, b->size));
        else if (const auto* s = dynamic_cast<const eng::SphereCollider*>(c.get()))
            out.push_back(Around(t, s->center, eng::Vec3(s->radius * 2)));
    }
    return out;
}

float RayHitsBox(const eng::Ray& ray, const PickBox& box) {
    // Starting `near` at 0 limits the test to what lies ahead: a box behind the origin ends with
    // far below near, and an origin inside the box gives 0.
    float near = 0, far = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis], d = ray.direction[axis];
        // The ray runs along this pair of faces, so it misses unless it starts between them;
        // dividing by d would be useless here.
        if (std::fabs(d) < 1e-9f) {
            if (o < box.min[axis] || o > box.max[axis]) return -1;
            continue;
        }
        // Where the ray crosses the two faces: origin 0, direction 1 and a box from 2 to 5 give 2
        // and 5. A negative direction gives them in reverse, hence the swap.
        float t0 = (box.min[axis] - o) / d, t1 = (box.max[axis] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return -1;
    }
    return near;
}

eng::Entity* Pick(const eng::World& world, const eng::SceneLoader& loader, const eng::Ray& ray) {
    eng::Entity* best = nullptr;
    float bestAt = std::numeric_limits<float>::max();
    world.Visit(
        [&](eng::Entity& e) {
            if (!e.activeInHierarchy()) return false;
            std::vector<PickBox> boxes = BoxesOf(e);
            // Something to click on for objects that show nothing of their own but stand for a place.
            if (boxes.empty() && e.childCount() == 0) {
                const eng::Vec3 p = e.transform().position();
                boxes.push_back({p - eng::Vec3(0.25f), p + eng::Vec3(0.25f)});
            }
            for (const PickBox& b : boxes) {
                const float at = RayHitsBox(ray, b);
                // A miss is negative and must not win as the smallest distance; at equal distances
                // the object visited first stays.
                if (at >= 0 && at < bestAt) {
                    bestAt = at;
                    best = &e;
                }
            }
            return false;
        },
        false);
    if (!best) return nullptr;
    // Up to the outermost object the file writes as an entry of its own: a click on a gate's
    // frame selects the gate (its parts are in the hierarchy).
    eng::Entity* entry = nullptr;
    // Runs on to the root without stopping at the first match, so the outermost one is what
    // remains.
    for (eng::Entity* e = best; e; e = e->parent())
        if (const eng::ObjectOrigin* o = loader.OriginOf(*e); o && o->inside.empty()) entry = e;
    return entry ? entry : best;
}

bool RayOnPlane(const eng::Ray& ray, float y, eng::Vec3& at) {
    if (std::fabs(ray.direction.y) < 1e-6f) return false;
    const float t = (y - ray.origin.y) / ray.direction.y;
    // The plane lies behind the ray or at its origin; `at` is left untouched. From y 10 with
    // direction -0.5, the plane at 0 gives t = 20.
    if (t <= 0) return false;
    at = ray.At(t);
    return true;
}

eng::Vec3 SnapToGrid(eng::Vec3 v, float step) {
    // Also avoids a division by zero. With a step of 0.5, x = 1.3 becomes 1.5.
    if (step <= 0) return v;
    return {std::round(v.x / step) * step, v.y, std::round(v.z / step) * step};
}

}  // namespace app
