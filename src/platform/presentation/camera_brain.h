#pragma once
// The camera brain: after the after-all-per-frame steps, the main camera (World::mainCamera())
// takes the pose and lens of the live virtual camera, the highest-priority one that is enabled
// on an active object; on a tie the one that became live most recently wins.
//
// When the choice changes, the main camera blends from the outgoing camera (which keeps moving
// while it stays live) to the new one over `defaultBlend` (2 s ease in-out; style Cut or time 0
// switches at once). On the frame of the change the picture is still the outgoing camera's;
// each later frame advances the blend by the frame's game time (real time with
// ignoreTimeScale). A change during a blend starts a new blend from the picture as it is. The
// first camera, and one that follows a time with no live camera, is cut to.
//
// Shakes added with AddShake move the main camera on top of the chosen pose, fading out over
// their duration. With no live virtual camera the brain leaves the main camera alone.
#include <cstdint>
#include <vector>

#include "platform/core/refs.h"
#include "platform/core/world_system.h"
#include "platform/presentation/virtual_camera.h"

namespace eng {

enum class CameraBlendStyle { Cut, EaseInOut, Linear };

struct CameraBlend {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2;  // seconds

    static void Describe(TypeBuilder<CameraBlend>& t);
    bool IsCut() const { return style == CameraBlendStyle::Cut || time <= 0; }
    // The new camera's weight after `elapsed` seconds, 0..1.
    float Weight(float elapsed) const;
};

class CameraBrain : public WorldSystem {
  public:
    explicit CameraBrain(World& world) : world_(world) {}

    CameraBlend defaultBlend;
    bool ignoreTimeScale = false;

    // Called by a virtual camera each time it becomes live.
    void Register(VirtualCamera& camera);

    // The chosen camera (the blend's target during a blend); null when none is live.
    VirtualCamera* liveCamera() const { return live_.Get(); }
    // The camera blended from, while it still exists; null for a blend from a frozen picture.
    VirtualCamera* blendSource() const { return blending_ ? from_.Get() : nullptr; }
    bool isBlending() const { return blending_; }
    // The live camera's share of the picture: 1 when no blend runs.
    float blendWeight() const;
    // The pose and lens given to the main camera last frame, before shakes.
    const CameraState& output() const { return output_; }
    bool hasOutput() const { return hasOutput_; }

    // A shake of the main camera: up to `amplitude` units, fading to nothing over `duration`
    // seconds, `frequency` new values per second. Returns an id for StopShake.
    int AddShake(float amplitude, float duration, float frequency = 15);
    void StopShake(int id);
    size_t shakeCount() const { return shakes_.size(); }

    void AfterLateFrame() override;
    void OnSceneUnload() override;

  private:
    struct Shake {
        int id;
        float amplitude;
        float duration;
        float frequency;
        float elapsed;
    };

    VirtualCamera* Choose();
    Vec3 ShakeOffset(float dt);

    World& world_;
    std::vector<Ref<VirtualCamera>> cameras_;
    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;
    CameraState fromState_;
    CameraState output_;
    CameraBlend blend_;
    float elapsed_ = 0;
    bool blending_ = false;
    bool hasOutput_ = false;
    bool liveLastFrame_ = false;  // a camera was shown last frame: a change blends
    std::vector<Shake> shakes_;
    int nextShakeId_ = 1;
};

}  // namespace eng

ENG_ENUM(eng::CameraBlendStyle, {{"Cut", 0}, {"EaseInOut", 1}, {"Linear", 2}});
