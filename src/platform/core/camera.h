#pragma once
// A perspective camera on a scene object. The main camera is the first active one tagged
// "MainCamera" (World::mainCamera()); it looks along its object's +z.
#include "platform/core/projection.h"
#include "platform/core/reflect.h"

namespace eng {

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float dutch = 0;      // roll in degrees, set by virtual cameras
    float minAspect = 0;  // narrower screens keep this ratio's horizontal field (see Lens)
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    static void Describe(TypeBuilder<Camera>& t);

    Lens lens() const { return {fieldOfView, nearClipPlane, farClipPlane, dutch, minAspect}; }
    CameraPose pose() const;
    // Pixels with y from the bottom; z is the distance along the view direction.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // (x, y) pixels, z the distance from the camera along the view direction.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 pixel) const;
};

}  // namespace eng
