#pragma once
// The runner's track as the rig will ride it, worked out from the scene without running it:
// the first straight from the rig's Slide (heading, pinned line, AxisLimit), then corner after
// corner (each Turn trigger the straight runs into, its turner's quarter turn and the straight
// after it). Content checks measure gates, pickups and corners against it.
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace eng {
class World;
class Entity;
}  // namespace eng

class Turn;

namespace app {

// An axis-aligned box in world space.
struct WorldBox {
    eng::Vec3 min{0}, max{0};
};

// The world box of an object's colliders (its subtree's), or its position when it has none.
WorldBox BoundsOf(const eng::Entity& e);

struct Straight {
    eng::Vec3 centre{0};           // a point on the centre line
    eng::Vec3 direction{0};        // unit, horizontal: where the rig runs
    eng::Vec3 side{0};             // unit, horizontal: the rig's right
    float lo = 0, hi = 0;          // lateral offsets (along side) the rig can steer to
    float start = 0, end = 0;      // along direction, from centre; end is huge for the last straight
    const Turn* corner = nullptr;  // the corner that ends it, if any

    float Along(eng::Vec3 p) const;
    float Lateral(eng::Vec3 p) const;
    // The box's extent along and across the straight.
    void Extent(const WorldBox& box, float& along0, float& along1, float& lateral0, float& lateral1) const;
};

struct TrackProblem {
    const eng::Entity* where = nullptr;
    std::string what;
};

struct TrackWalk {
    std::vector<Straight> straights;
    std::vector<TrackProblem> problems;  // corners that cannot work as laid out
};

// Empty when the scene has no Slide.
TrackWalk WalkTrack(const eng::World& world);

}  // namespace app
