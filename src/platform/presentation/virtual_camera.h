#pragma once
// A virtual camera: a pose and lens that the main camera can take. The camera brain
// (camera_brain.h) hands the main camera to the highest-priority live one.
//
// The pose is built in stages from the parts on the same object (virtual_camera_parts.h):
//  1. position: the object's own world position, or, with a VirtualCameraBody and a `follow`
//     target, the target's position plus the body's offset;
//  2. rotation: the object's own world rotation, or, with a VirtualCameraAim and a `lookAt`
//     target, looking at the target (plus the aim's tracked-object offset);
//  3. a CameraOffsetExtension moves the result by its offset along the camera's own axes;
//  4. a VirtualCameraNoise shakes it.
// A part that is missing or disabled leaves its stage as it was.
#include "platform/core/reflect.h"

namespace eng {

struct LensSettings {
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float dutch = 0;  // roll in degrees

    static void Describe(TypeBuilder<LensSettings>& t);
};

// What a virtual camera asks of the main camera this frame.
struct CameraState {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};  // without the dutch roll, which travels in the lens
    LensSettings lens;
};

// Position and lens linearly, rotation the short way; w = 0 gives a, 1 gives b.
CameraState BlendCameraStates(const CameraState& a, const CameraState& b, float w);

class VirtualCamera : public Component {
  public:
    int priority = 10;
    EntityRef follow;
    EntityRef lookAt;
    LensSettings lens;

    static void Describe(TypeBuilder<VirtualCamera>& t);

    void SetPriority(int value) { priority = value; }
    // The pose and lens this camera asks for now.
    CameraState State() const;
    // Moves its noise on by dt seconds; the brain calls it for the cameras it shows.
    void AdvanceNoise(float dt);
    // Grows each time a virtual camera becomes live: the larger, the more recent.
    uint64_t activationOrder() const { return activationOrder_; }

    void OnEnable() override;

  private:
    uint64_t activationOrder_ = 0;
};

}  // namespace eng
