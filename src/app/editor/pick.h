#pragma once
// Which object a ray from the camera points at, from the editor's own bounds: each object's
// boxes (its drawn boxes and box colliders, its spheres as boxes), or a small box at its
// place when it has none; and the ground point a drag moves an object to.
#include <vector>

#include "platform/base/types.h"

namespace eng {
class Entity;
class World;
class SceneLoader;
}  // namespace eng

namespace app {

// An axis-aligned box in world space.
struct PickBox {
    eng::Vec3 min{0}, max{0};
};

// The world boxes of one object's own shapes (not its children's).
std::vector<PickBox> BoxesOf(const eng::Entity& e);

// Distance along the ray to the box, or a negative number when the ray misses it.
float RayHitsBox(const eng::Ray& ray, const PickBox& box);

// The nearest active scene object the ray hits, lifted to the outermost file entry it belongs to
// (the gate rather than its frame or label); null when it hits nothing.
eng::Entity* Pick(const eng::World& world, const eng::SceneLoader& loader, const eng::Ray& ray);

// Where the ray meets the level plane at height y; false when it runs parallel or away.
bool RayOnPlane(const eng::Ray& ray, float y, eng::Vec3& at);

// v with x and z on a grid of that step (y left as it is).
eng::Vec3 SnapToGrid(eng::Vec3 v, float step);

}  // namespace app
