#pragma once
// The stages of a virtual camera, each an optional component on the camera's object (see
// virtual_camera.h for the order they apply in).
#include <cstdint>

#include "platform/core/reflect.h"

namespace eng {

enum class BodyBinding {
    TargetFrame,  // the offset turns with the follow target
    World,        // the offset is along the world axes
};

// Places the camera at the follow target plus `followOffset`.
class VirtualCameraBody : public Component {
  public:
    Vec3 followOffset{0, 0, -10};
    BodyBinding bindingMode = BodyBinding::TargetFrame;

    static void Describe(TypeBuilder<VirtualCameraBody>& t);
    Vec3 Place(const Transform& target) const;
};

// Turns the camera to look at the look-at target plus `trackedObjectOffset` (in the target's
// frame). The camera keeps its rotation when the point coincides with it.
class VirtualCameraAim : public Component {
  public:
    Vec3 trackedObjectOffset{0};

    static void Describe(TypeBuilder<VirtualCameraAim>& t);
    Quat Aim(Vec3 cameraPosition, const Transform& target, Quat fallback) const;
};

// An extra offset along the camera's own axes (x right, y up, z forward), applied after the
// body and the aim.
class CameraOffsetExtension : public Component {
  public:
    Vec3 offset{0};

    static void Describe(TypeBuilder<CameraOffsetExtension>& t);
};

// Procedural shake. The gains scale the profile: amplitudeGain 0 is no shake (the default),
// frequencyGain speeds the shake up or down. The same seed shakes the same way on every run.
class VirtualCameraNoise : public Component {
  public:
    float amplitudeGain = 0;
    float frequencyGain = 1;
    Vec3 positionAmplitude{0.15f, 0.15f, 0};  // units, along the camera's axes
    Vec3 rotationAmplitude{1, 1, 0.5f};       // degrees of pitch, yaw, roll
    float frequency = 8;                      // new shake values per second at frequencyGain 1
    int seed = 0;

    static void Describe(TypeBuilder<VirtualCameraNoise>& t);

    void Advance(float dt) { time_ += dt * frequency * frequencyGain; }
    Vec3 PositionOffset() const;  // in the camera's frame
    Quat RotationOffset() const;  // applied after the camera's rotation
    float noiseTime() const { return time_; }

  private:
    float time_ = 0;
};

}  // namespace eng

ENG_ENUM(eng::BodyBinding, {{"TargetFrame", 0}, {"World", 1}});
