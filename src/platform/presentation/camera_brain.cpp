/*
 * Picks one virtual camera per frame and writes its pose and lens, blended and shaken, to the main
 * camera. AfterLateFrame drives it in a fixed order: age the shakes, choose a camera, start or
 * finish a blend, compute output_, then copy it out. output_ doubles as the memory of the last
 * picture, from which the next blend starts.
 */
#include "platform/presentation/camera_brain.h"

#include <algorithm>

#include "platform/base/mathx.h"
#include "platform/base/smooth_noise.h"
#include "platform/core/camera.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {

void CameraBlend::Describe(TypeBuilder<CameraBlend>& t) {
    t.Field("style", &CameraBlend::style)
        .Doc("easing of the blend (EaseInOut by default, Cut for none)")
        .Field("time", &CameraBlend::time, AtLeast(0))
        .Doc("blend length, in seconds");
}

float CameraBlend::Weight(float elapsed) const {
    // Leaving early for a cut also keeps a zero time out of the division below.
    if (IsCut()) return 1;
    float t = Clamp01(elapsed / time);
    return style == CameraBlendStyle::Linear ? t : SmoothStep(0, 1, t);
}

void CameraBrain::Register(VirtualCamera& camera) {
    Ref<VirtualCamera> ref = &camera;
    // A camera registers each time it becomes live, so it may still be in the list from before.
    if (std::find(cameras_.begin(), cameras_.end(), ref) == cameras_.end()) cameras_.push_back(ref);
}

float CameraBrain::blendWeight() const {
    return blending_ ? blend_.Weight(elapsed_) : 1.0f;
}

VirtualCamera* CameraBrain::Choose() {
    // Cameras that are gone or not live leave the list; they register again when they return.
    VirtualCamera* best = nullptr;
    // Survivors are moved to the front in place; kept never passes the element being read, so no
    // unread entry is overwritten.
    size_t kept = 0;
    for (Ref<VirtualCamera>& ref : cameras_) {
        VirtualCamera* cam = ref.Get();
        if (!cam || !cam->IsLive()) continue;
        cameras_[kept++] = ref;
        if (!best || cam->priority > best->priority ||
            (cam->priority == best->priority && cam->activationOrder() > best->activationOrder()))
            best = cam;
    }
    cameras_.resize(kept);
    return best;
}

int CameraBrain::AddShake(float amplitude, float duration, float frequency) {
    int id = nextShakeId_++;
    // A shake without length or size still gets an id, and StopShake with it finds nothing.
    // Requiring a positive duration also protects the division in ShakeOffset.
    if (duration > 0 && amplitude != 0) shakes_.push_back({id, amplitude, duration, frequency, 0});
    return id;
}

void CameraBrain::StopShake(int id) {
    std::erase_if(shakes_, [id](const Shake& s) { return s.id == id; });
}

Vec3 CameraBrain::ShakeOffset(float dt) {
    Vec3 sum(0);
    for (Shake& s : shakes_) {
        s.elapsed += dt;
        // The fade is linear: 0.5 s into a 2 s shake of amplitude 2, fade is 0.75 and the noise is
        // scaled by 1.5.
        float fade = 1 - Clamp01(s.elapsed / s.duration);
        sum += SmoothNoise3(static_cast<uint32_t>(s.id), s.elapsed * s.frequency) * (s.amplitude * fade);
    }
    std::erase_if(shakes_, [](const Shake& s) { return s.elapsed >= s.duration; });
    return sum;
}

void CameraBrain::AfterLateFrame() {
    const Time& time = world_.time();
    const float dt = ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;

    const Vec3 shake = ShakeOffset(dt);  // shakes run out even while no camera is shown
    VirtualCamera* best = Choose();
    // Advanced before a change is looked for, so a blend started below is shown at elapsed 0 this
    // frame.
    if (blending_) elapsed_ += dt;
    if (best != live_.Get()) {
        if (best && liveLastFrame_ && !defaultBlend.IsCut()) {
            // A running blend freezes where it is; otherwise the outgoing camera keeps moving.
            from_ = blending_ ? Ref<VirtualCamera>() : live_;
            fromState_ = output_;
            blend_ = defaultBlend;
            elapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
            from_ = {};
        }
        live_ = best;
    }
    VirtualCamera* live = live_.Get();
    liveLastFrame_ = live != nullptr;
    if (!live) {
        blending_ = false;
        return;
    }
    // Tested before the states are mixed, so the last step shows the target itself and the source
    // is let go.
    if (blending_ && elapsed_ >= blend_.time) {
        blending_ = false;
        from_ = {};
    }

    live->AdvanceNoise(dt);
    CameraState target = live->State();
    if (blending_) {
        VirtualCamera* source = from_.Get();
        // If the source is gone or no longer live, fromState_ keeps its last state and the blend
        // carries on from there.
        if (source && source != live && source->IsLive()) {
            source->AdvanceNoise(dt);
            fromState_ = source->State();
        }
        output_ = BlendCameraStates(fromState_, target, blend_.Weight(elapsed_));
    } else {
        output_ = target;
    }
    hasOutput_ = true;

    Camera* cam = world_.mainCamera();
    if (!cam) return;
    // The shake is turned into the camera's own axes and left out of output_, so a later blend
    // does not start from a shaken pose.
    cam->transform().SetPositionAndRotation(output_.position + output_.rotation * shake, output_.rotation);
    cam->fieldOfView = output_.lens.fieldOfView;
    cam->nearClipPlane = output_.lens.nearClipPlane;
    cam->farClipPlane = output_.lens.farClipPlane;
    cam->dutch = output_.lens.dutch;
}

// nextShakeId_ is not reset, so an id kept from the old scene cannot stop a shake of the new one.
void CameraBrain::OnSceneUnload() {
    cameras_.clear();
    live_ = {};
    from_ = {};
    blending_ = false;
    hasOutput_ = false;
    liveLastFrame_ = false;
    shakes_.clear();
}

}  // namespace eng
