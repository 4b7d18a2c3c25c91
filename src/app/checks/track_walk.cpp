/*
 * Works out the route the rig will take without running the game. WalkTrack starts at the rig's
 * pose, finds the first corner trigger ahead within its steering range, ends the straight there,
 * swings the turner's waypoint a quarter turn about its pivot, and starts the next straight from
 * that point. This repeats until no corner lies ahead or one cannot be followed. Distances along
 * and across are measured from each straight's own centre, so they cannot be compared between
 * straights. Problems met on the way are collected beside the straights.
 */
#include "app/checks/track_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "platform/base/mathx.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"
#include "squad/turn.h"

namespace app {
namespace {

// Stands for no end. A quarter of the largest float leaves room to subtract or add two such values
// without overflowing.
constexpr float kFar = std::numeric_limits<float>::max() / 4;
// How far a turner's waypoint may stand from where the rig is taken over or handed back.
constexpr float kWaypointSlack = 1.0f;
// Sideways tolerance for rounding and small placement errors.
constexpr float kLineSlack = 0.05f;

// Drops the height and scales to length 1. A vector pointing straight up or down has no flat
// direction and gives zero instead of a division by zero.
eng::Vec3 Flat(eng::Vec3 v) {
    v.y = 0;
    const float n = glm::length(v);
    return n > 1e-6f ? v / n : eng::Vec3(0);
}

// Local to this file. Including rule_context.h here would make calls to Num ambiguous, as it
// declares one with the same parameter.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100 + 0.0f);  // + 0: never "-0"
    return buf;
}

// The first point sets both ends of the box, so its initial contents never matter.
void Grow(WorldBox& box, bool& any, eng::Vec3 p) {
    if (!any) {
        box.min = box.max = p;
        any = true;
        return;
    }
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
}

}  // namespace

// The world box around all colliders of the object and its children, inactive ones too. Without
// colliders it shrinks to the object's position, so callers still get a usable place.
WorldBox BoundsOf(const eng::Entity& e) {
    WorldBox box;
    bool any = false;
    std::vector<eng::Collider*> colliders;
    e.GetAllInChildren<eng::Collider>(colliders, true);
    for (const eng::Collider* c : colliders) {
        const eng::ShapeDesc s = c->Shape();
        // Shapes other than boxes start as a cube around their radius. A capsule is then stretched
        // along its axis: radius 0.5 and height 2 give a half length of 1, while a height under
        // twice the radius leaves the cube.
        eng::Vec3 half(s.radius);
        if (s.kind == eng::ShapeKind::Box) half = s.size * 0.5f;
        if (s.kind == eng::ShapeKind::Capsule && s.axis >= 0 && s.axis < 3)
            half[s.axis] = std::max(s.radius, s.height * 0.5f);
        const eng::Transform& t = c->entity().transform();
        for (int corner = 0; corner < 8; ++corner) {
            const eng::Vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            Grow(box, any, t.TransformPoint(s.center + sign * half));
        }
    }
    if (!any) box.min = box.max = e.transform().position();
    return box;
}

float Straight::Along(eng::Vec3 p) const {
    return glm::dot(p - centre, direction);
}

float Straight::Lateral(eng::Vec3 p) const {
    return glm::dot(p - centre, side);
}

// The range the box covers along (a0 to a1) and across (l0 to l1) the straight. Height plays no
// part, so the four ground corners are enough. The results start inverted so that the first corner
// replaces them.
void Straight::Extent(const WorldBox& box, float& a0, float& a1, float& l0, float& l1) const {
    a0 = l0 = kFar;
    a1 = l1 = -kFar;
    for (int boxCorner = 0; boxCorner < 4; ++boxCorner) {
        const eng::Vec3 p((boxCorner & 1) ? box.max.x : box.min.x, 0,
                          (boxCorner & 2) ? box.max.z : box.min.z);
        const eng::Vec3 q(p.x, centre.y, p.z);
        a0 = std::min(a0, Along(q));
        a1 = std::max(a1, Along(q));
        l0 = std::min(l0, Lateral(q));
        l1 = std::max(l1, Lateral(q));
    }
}

TrackWalk WalkTrack(const eng::World& world) {
    TrackWalk walk;
    std::vector<Slide*> slides;
    world.FindAll<Slide>(slides, true);
    if (slides.empty()) return walk;
    const Slide& slide = *slides.front();
    const eng::Transform& rig = slide.entity().transform();

    // A rig set to run backward runs against its heading, before and after every corner.
    const float running = static_cast<float>(slide.moveDirection) < 0 ? -1.0f : 1.0f;
    Straight s;
    s.direction = Flat(rig.forward()) * running;
    s.side = Flat(rig.right());
    // The rig stands at centre - diff * right, diff within AxisLimit.
    s.lo = -slide.AxisLimit.y;
    // Negating swaps the ends: AxisLimit of -3 to 2 gives lo = -2 and hi = 3.
    s.hi = -slide.AxisLimit.x;
    s.centre = rig.position();
    if (slide.followZ)
        s.centre.z = slide.offsetZ;
    else
        s.centre.x = slide.offsetX;
    s.start = s.Along(rig.position());

    std::vector<Turn*> corners;
    world.FindAll<Turn>(corners, true);
    std::set<const Turn*> reached;
    // Each pass either uses up one corner or leaves the loop, so with n corners the last pass,
    // number n + 1, finds none left and adds the open final straight.
    for (size_t guard = 0; guard <= corners.size(); ++guard) {
        // The corner this straight runs into first.
        const Turn* next = nullptr;
        float nearest = kFar, l0 = 0, l1 = 0;
        for (const Turn* corner : corners) {
            if (reached.count(corner)) continue;
            float a0, a1, c0, c1;
            s.Extent(BoundsOf(corner->entity()), a0, a1, c0, c1);
            // Leaves out triggers wholly behind the start and those that do not overlap the
            // steering range.
            if (a1 <= s.start || c1 < s.lo || c0 > s.hi) continue;
            if (a0 < nearest) {
                nearest = a0;
                next = corner;
                l0 = c0;
                l1 = c1;
            }
        }
        if (!next) {
            s.end = kFar;
            walk.straights.push_back(s);
            break;
        }
        // A corner is used once, so a track that loops back on itself cannot keep the walk going
        // forever.
        reached.insert(next);
        s.end = nearest;
        s.corner = next;
        walk.straights.push_back(s);
        const eng::Entity& at = next->entity();
        // The trigger has to cover the full steering range. With limits -3 to 3, a trigger from -2
        // to 4 lets a rig at -2.5 pass beside it.
        if (l0 > s.lo || l1 < s.hi)
            walk.problems.push_back({&at, "the corner's trigger spans offsets " + Num(l0) + " to " + Num(l1) +
                                              " of its straight, but the rig steers from " + Num(s.lo) +
                                              " to " + Num(s.hi) + ": it can run past the corner"});
        const RotateInTurn* turner = next->turner.Get();
        const eng::Entity* waypoint = turner ? turner->waypoint.Get() : nullptr;
        // Where the rig would go next is unknown, so the walk ends with this straight; corners
        // further on then count as not reached.
        if (!waypoint) break;  // reported by the turner rules
        const eng::Vec3 pivot = turner->transform().position();
        const eng::Vec3 w0 = waypoint->transform().position();
        // A turn to the right is +90 degrees of yaw, which takes +z to +x.
        const float sign = next->jahat == HorizontalJahat::Right ? 1.0f : -1.0f;
        const eng::Quat quarter = eng::QuatFromEuler(eng::Vec3(0, sign * 90, 0));
        // Where the waypoint ends up after the turn. With the pivot at x 10, z 50 and the waypoint
        // at x 0, z 50, a right turn brings it to x 10, z 60.
        const eng::Vec3 w1 = pivot + quarter * (w0 - pivot);
        const eng::Quat heading = quarter * waypoint->transform().rotation();

        const float off = s.Lateral(w0);
        // The waypoint should start where the rig can be: within the steering range, and at most 1
        // unit before or after the trigger's near edge.
        if (off < s.lo - kLineSlack || off > s.hi + kLineSlack ||
            std::fabs(s.Along(w0) - nearest) > kWaypointSlack)
            walk.problems.push_back({&turner->entity(), "the turner's waypoint starts at offset " + Num(off) +
                                                            ", " + Num(s.Along(w0) - nearest) +
                                                            " along from where the rig enters the corner: "
                                                            "the rig jumps onto it"});
        Straight after;
        after.direction = Flat(heading * eng::Vec3(0, 0, 1)) * running;
        after.side = Flat(heading * eng::Vec3(1, 0, 0));
        after.lo = s.lo;
        after.hi = s.hi;
        after.centre = w1;
        const eng::Vec3 trigger = at.transform().position();
        const bool alongZ = next->afterAxis == AfterTurnAxis::Z;
        // The next straight's fixed coordinate comes from the corner object's position, not from
        // the waypoint: x when running along z, z when running along x.
        float pinned = alongZ ? trigger.x : trigger.z;
        float ends = alongZ ? w1.x : w1.z;
        const float runs = std::fabs(alongZ ? after.direction.z : after.direction.x);
        // The direction has length 1, so 0.99 allows about 8 degrees off the axis.
        if (runs < 0.99f) {
            walk.problems.push_back({&at, std::string("the corner turns the rig off the ") +
                                              (alongZ ? "z" : "x") +
                                              " axis its afterAxis names: the next straight goes nowhere"});
        } else if (std::fabs(ends - pinned) > kLineSlack) {
            walk.problems.push_back({&turner->entity(), std::string("the turner hands the rig over at ") +
                                                            (alongZ ? "x " : "z ") + Num(ends) +
                                                            ", off the next straight's line at " +
                                                            (alongZ ? "x " : "z ") + Num(pinned)});
        }
        if (alongZ)
            after.centre.x = pinned;
        else
            after.centre.z = pinned;
        // Taken after the centre was moved onto the line, since Along measures from the centre.
        after.start = after.Along(w1);
        s = after;
    }
    // Judged after the walk, as a corner passed over on one straight may be met on a later one.
    for (const Turn* corner : corners)
        if (!reached.count(corner))
            walk.problems.push_back(
                {&corner->entity(),
                 "no straight of the track runs into this corner: the rig never turns here"});
    return walk;
}

}  // namespace app
