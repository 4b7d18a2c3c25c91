#pragma once
// Yes/no overlap of two primitive shapes (sphere, capsule, box) as they stand in Bullet,
// for trigger pairs: a trigger only needs to know whether the two touch, and Bullet's
// narrowphase would work out the full penetration depth and contact points of each pair.
//
// The tests mirror the shapes Bullet itself sees: a sphere or capsule against a box meets
// the box with its edges rounded by the box's collision margin (Bullet's sphere-box and
// convex-convex algorithms both work on the box shrunk by its margin, then grown by it),
// two boxes meet as sharp boxes (Bullet's box-box detector), and touching counts.
#include <btBulletCollisionCommon.h>

namespace eng::physics {

// Whether the pair can be decided here (both shapes are spheres, capsules or boxes).
bool SimpleShape(const btCollisionShape* shape);

// The two shapes at these transforms touch or overlap. Both must be simple shapes.
bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb);

}  // namespace eng::physics
