#pragma once
// The view's free camera: it orbits a point it looks at, pans it, zooms towards it, focuses on
// an object and jumps along the track. While on, the scene is drawn and picked through it
// instead of the game's camera.
#include "platform/base/types.h"
#include "platform/core/projection.h"

namespace app {

class FreeCamera {
  public:
    bool on = false;

    // Takes over from where the game's camera stands.
    void StartFrom(const eng::CameraPose& pose);
    // Mouse movement in pixels: turns about the point, or slides it across the view.
    void Orbit(eng::Vec2 pixels);
    void Pan(eng::Vec2 pixels);
    // Wheel notches: nearer (positive) or farther.
    void Zoom(float notches);
    void Focus(eng::Vec3 point);
    eng::Vec3 target() const { return target_; }

    eng::CameraPose Pose() const;

  private:
    eng::Vec3 target_{0};
    float yaw_ = 0, pitch_ = 35, distance_ = 25;
};

}  // namespace app
