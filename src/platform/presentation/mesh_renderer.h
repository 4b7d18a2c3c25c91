#pragma once
// A simple shape drawn by the viewer, in one colour, in its object's frame. Headless nothing is
// drawn; the renderer is plain data the window reads each frame.
//
// Scene fields:
//   shape   Box, Sphere, Capsule, Cylinder or Plane
//   size    [x, y, z] in the object's units (before its scale):
//             Box       the edge lengths
//             Sphere    the diameters along each axis (unequal ones give an ellipsoid)
//             Capsule   x the diameter, y the whole height (caps included, at least x), along y
//             Cylinder  x and z the diameters, y the height, along y
//             Plane     x by z, facing up (+y); y is not used
//   center  [x, y, z] the shape's middle in the object's frame
//   color   [r, g, b, a]
//   enabled (the component flag) hides the shape while false
#include "platform/core/reflect.h"

namespace eng {

enum class MeshShape { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };

class MeshRenderer : public Component {
  public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1};
    Vec3 center{0};
    Color color{0.8f, 0.8f, 0.8f, 1};

    static void Describe(TypeBuilder<MeshRenderer>& t);

    // Drawn now: enabled, on an object active in the hierarchy, not a template.
    bool visible() const;
    // The colour by script (tints a figure on a hit, for instance).
    void SetColor(Color c) { color = c; }
};

}  // namespace eng

ENG_ENUM(eng::MeshShape, {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}});
