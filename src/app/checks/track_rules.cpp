/*
 * Judges a level against the path its rig will take. The rules here start from the context's
 * TrackWalk, a chain of straights each with its own direction, side and steering limits, and give
 * up when it is empty, which means the scene has no rig. Steering and Corners pass on what the
 * walk shows, Reach measures pickups and gates against the steering limits, and Sightlines moves
 * the rig's cameras along the straights and tests drawn objects against them.
 */
#include <algorithm>
#include <cmath>

#include "app/checks/content_rules.h"
#include "app/checks/rule_context.h"
#include "enemies/skinned_mesh_renderer.h"
#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/mesh_renderer.h"
#include "platform/presentation/virtual_camera.h"
#include "platform/scene/project_settings.h"
#include "squad/slide.h"
#include "track/end_point.h"
#include "track/shield_upgrade.h"
#include "track/upgrade_gate.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"

namespace app {

void Steering(RuleContext& c) {
    const TrackWalk& walk = c.walk();
    if (walk.straights.empty() || walk.straights.front().hi > walk.straights.front().lo) return;
    std::vector<Slide*> slides;
    c.world().FindAll<Slide>(slides, true);
    if (slides.empty()) return;
    const Slide& slide = *slides.front();
    c.Add(&slide.entity(), "the rig's AxisLimit [" + Num(slide.AxisLimit.x) + ", " + Num(slide.AxisLimit.y) +
                               "] leaves a steering range of zero width: the squad cannot steer");
}

void Corners(RuleContext& c) {
    const TrackWalk& walk = c.walk();
    if (walk.straights.empty()) return;
    // The walk finds these while it builds the straights; adding them here puts them under this
    // rule's name, whichever rule caused the walk.
    for (const TrackProblem& p : walk.problems) c.Add(p.where, p.what);
}

// An object needs only to overlap the steering range, not lie inside it. With limits -3 to 3, a
// gate spanning 2 to 5 passes, while one spanning 4 to 6 is 1 away and is reported.
void Reach(RuleContext& c) {
    const TrackWalk& walk = c.walk();
    if (walk.straights.empty()) return;
    auto reach = [&](const eng::Entity& e, const char* what) {
        // The straight it stands on: the nearest one whose stretch it lies in.
        const WorldBox box = BoundsOf(e);
        const Straight* on = nullptr;
        float best = 0, l0 = 0, l1 = 0;
        for (const Straight& s : walk.straights) {
            float a0, a1, c0, c1;
            s.Extent(box, a0, a1, c0, c1);
            // Compares the object's whole extent with the stretch, so one that straddles an end
            // still belongs to it.
            if (a1 < s.start || a0 > s.end) continue;
            const float away = std::max({0.0f, c0 - s.hi, s.lo - c1});
            // Near a corner an object can lie within the stretch of two straights. The smaller
            // sideways gap wins, so a gate in reach of one is not reported for being far from the
            // other.
            if (!on || away < best) {
                on = &s;
                best = away;
                l0 = c0;
                l1 = c1;
            }
        }
        // An object beside no straight at all gets no finding here.
        if (on && best > 0)
            c.Add(&e, std::string(what) + " spans offsets " + Num(l0) + " to " + Num(l1) +
                          " of its straight, outside the steering limits " + Num(on->lo) + " to " +
                          Num(on->hi) + ": the squad can never reach it");
    };
    for (UpgradeGate* g : c.InScene<UpgradeGate>()) reach(g->entity(), "the gate");
    for (GunUpgrade* p : c.InScene<GunUpgrade>()) reach(p->entity(), "the pickup");
    for (GunData* p : c.InScene<GunData>()) reach(p->entity(), "the pickup");
    for (ShieldUpgrade* p : c.InScene<ShieldUpgrade>()) reach(p->entity(), "the pickup");
}

// The cameras the rig carries ride every straight, at every offset it can steer to; the
// others stay where the scene puts them. An object drawn on screen that none of them ever
// has in view is wasted, or misplaced.
void Sightlines(RuleContext& c) {
    const TrackWalk& walk = c.walk();
    if (walk.straights.empty()) return;
    std::vector<Slide*> slides;
    c.world().FindAll<Slide>(slides, true);
    // There is a first slide here: the walk has straights only when the same search found a rig.
    const eng::Transform& rig = slides.front()->entity().transform();
    struct View {
        eng::Vec3 position;
        eng::Quat rotation;
        float fov, far;
    };
    std::vector<View> fixed, carried;  // carried: relative to the rig
    auto look = [&](const eng::Entity& e, float fov, float far) {
        const eng::Transform& t = e.transform();
        if (e.transform().IsChildOf(rig)) {
            // Undoing the rig's rotation gives the camera's pose in the rig's own frame, which can
            // then be placed at any sampled pose along the track.
            const eng::Quat unturn = glm::inverse(rig.rotation());
            carried.push_back({unturn * (t.position() - rig.position()), unturn * t.rotation(), fov, far});
        } else {
            fixed.push_back({t.position(), t.rotation(), fov, far});
        }
    };
    for (eng::VirtualCamera* v : c.InScene<eng::VirtualCamera>())
        look(v->entity(), v->lens.fieldOfView, v->lens.farClipPlane);
    for (eng::Camera* cam : c.InScene<eng::Camera>())
        look(cam->entity(), cam->fieldOfView, cam->farClipPlane);
    if (fixed.empty() && carried.empty()) return;
    // Width over height, or square when the project gives no screen height.
    const float aspect = c.settings().screen.y > 0 ? c.settings().screen.x / c.settings().screen.y : 1;
    // Samples of the rig's pose along the track, up to the finish line.
    float finish = 0;
    bool hasFinish = false;
    std::vector<EndPoint*> ends = c.InScene<EndPoint>();
    std::vector<View> views = fixed;
    for (const Straight& s : walk.straights) {
        float end = s.end;
        // Only the last straight can be open-ended, with an end far beyond any level. It is cut at
        // the nearest finish line ahead of its start, or after 300 units if there is none, so that
        // the sampling below ends.
        if (end > 1e6f) {
            end = s.start + 300;
            for (EndPoint* e : ends) {
                const float at = s.Along(e->transform().position());
                if (at > s.start && (!hasFinish || at < finish)) {
                    finish = at;
                    hasFinish = true;
                }
            }
            if (hasFinish) end = finish;
        }
        // The rig's heading, from its right (a rig may run against its heading).
        const eng::Vec3 facing(-s.side.z, 0, s.side.x);
        // Turns the flat heading into a yaw: facing +z gives 0 degrees, facing +x gives 90.
        const float yaw = glm::degrees(std::atan2(facing.x, facing.z));
        const eng::Quat heading = eng::QuatFromEuler(eng::Vec3(0, yaw, 0));
        // Steps 2 units at a time, with three poses across at each step; the small allowance keeps
        // rounding from dropping a sample that falls on the end.
        for (float a = s.start; a <= end + 1e-3f; a += 2)
            for (float l : {s.lo, 0.0f, s.hi}) {
                const eng::Vec3 at = s.centre + s.direction * a + s.side * l;
                for (const View& v : carried)
                    views.push_back({at + heading * v.position, heading * v.rotation, v.fov, v.far});
            }
    }
    auto seen = [&](const WorldBox& box) {
        for (const View& v : views) {
            // Brings box corners into the camera's own frame, where z is depth in front of it.
            const eng::Quat unturn = glm::inverse(v.rotation);
            // Generous margins: the cameras' aim and follow settings turn them somewhat.
            const float tanV = std::tan(glm::radians(std::min(170.0f, v.fov + 20) * 0.5f));
            // A field of view of 60 is widened to 80, so tanV is tan 40, about 0.84. On a screen
            // half as wide as it is high, tanH is then 0.42 + 0.4 = 0.82.
            const float tanH = tanV * aspect + 0.4f;
            for (int corner = 0; corner < 8; ++corner) {
                const eng::Vec3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                                  (corner & 4) ? box.max.z : box.min.z);
                const eng::Vec3 local = unturn * (p - v.position);
                if (local.z <= 0 || local.z > v.far) continue;
                // One corner in one view is enough for the object to count as seen.
                if (std::fabs(local.x) <= local.z * tanH && std::fabs(local.y) <= local.z * tanV) return true;
            }
        }
        return false;
    };
    auto check = [&](const eng::Entity& e, const WorldBox& box) {
        // Inactive objects are not drawn, and those under the rig travel with its cameras, so
        // neither is judged.
        if (!e.activeInHierarchy() || e.transform().IsChildOf(rig)) return;
        if (!seen(box)) c.Add(&e, "no camera ever has this object in view");
    };
    for (eng::MeshRenderer* r : c.InScene<eng::MeshRenderer>()) {
        const eng::Transform& t = r->entity().transform();
        WorldBox box;
        // Starts the box at a point of the mesh; starting from zero would stretch it to the
        // world's origin. Each corner is transformed by itself, so rotation and scale are
        // included.
        box.min = box.max = t.TransformPoint(r->center);
        for (int corner = 0; corner < 8; ++corner) {
            const eng::Vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const eng::Vec3 p = t.TransformPoint(r->center + sign * r->size * 0.5f);
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
        check(r->entity(), box);
    }
    // These are judged by their colliders, or by their position alone when they have none.
    for (SkinnedMeshRenderer* r : c.InScene<SkinnedMeshRenderer>()) check(r->entity(), BoundsOf(r->entity()));
}

}  // namespace app
