/*
 * Plays short camera effects by tweening one value of a virtual camera or its parts to a target
 * and then back to zero. SubscribePlayerVcam looks up the parts and has to run before the shake,
 * offset and aim effects, which do nothing while their handle is empty. The vault roll needs only
 * vcam, and the end-of-level switch only vcam_EndGame. Vault, big jump and slide all move the same
 * camera offset, while the gap effect moves the aim point.
 */
#include "camera/camera_manager.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"

eng::Ref<CameraManager> CameraManager::instance;

namespace {

// Tweens a value of a camera part to `target` and, once there, back to zero over as long. The
// part is reached through a weak handle and the tweens are bound to its object, so a camera
// destroyed mid-effect only ends the effect.
template <class Part, class V>
void OutAndBack(eng::World& world, eng::Ref<Part> part, V Part::*value, V target, float halfDuration) {
    // A part that was not found or is already gone means no tween is started.
    Part* p = part.Get();
    if (!p) return;
    auto get = [part, value] {
        Part* q = part.Get();
        return q ? q->*value : V{};
    };
    // The handle is resolved again on each write, because the part can disappear between two steps
    // of the tween.
    auto set = [part, value](V v) {
        if (Part* q = part.Get()) q->*value = v;
    };
    const eng::EntityRef owner = &p->entity();
    // The return is created in OnComplete so that it starts from the value actually reached. A
    // halfDuration of 0.3 makes the whole effect last 0.6 seconds. The end value is V{}, so the
    // field is expected to rest at zero. The callback holds the world by reference and relies on
    // it outliving its tweens.
    world.tweens()
        .To(get, set, target, halfDuration)
        .SetTarget(owner)
        .OnComplete([&world, get, set, owner, halfDuration] {
            world.tweens().To(get, set, V{}, halfDuration).SetTarget(owner);
        });
}

}  // namespace

// The quoted names are separate from the C++ identifiers, so renaming a member does not change the
// name it is reflected under.
void CameraManager::Describe(eng::TypeBuilder<CameraManager>& t) {
    t.Field("vcam", &CameraManager::vcam).Doc("the squad's virtual camera");
    t.Field("vcam_EndGame", &CameraManager::vcam_EndGame)
        .Doc("camera that takes over at the end of the level");
    t.Field("magnitude", &CameraManager::magnitude).Doc("kept for the scene; the effects do not read it");
    t.Field("duration", &CameraManager::duration, eng::AtLeast(0))
        .Doc("kept for the scene; the effects do not read it");
    t.Field("BodyEndValue", &CameraManager::BodyEndValue)
        .Doc("kept for the scene; the effects do not read it");
    t.Field("xOffsetVault", &CameraManager::xOffsetVault)
        .Doc("camera offset along its x reached during a vault, in units");
    t.Field("yOffsetVault", &CameraManager::yOffsetVault)
        .Doc("camera offset along its y reached during a vault, in units");
    t.Field("zOffsetVault", &CameraManager::zOffsetVault)
        .Doc("camera offset along its z reached during a vault, in units");
    t.Field("dutchVault", &CameraManager::dutchVault).Doc("camera roll reached during a vault, in degrees");
    // Durations are declared with a lower bound of zero; the offsets have none because negative
    // ones are meaningful, such as the default zOffsetVault of -0.5.
    t.Field("offsetDurationVault", &CameraManager::offsetDurationVault, eng::AtLeast(0))
        .Doc("seconds of each half (out and back) of the vault effect");
    t.Field("xOffsetBigJump", &CameraManager::xOffsetBigJump)
        .Doc("camera offset along its x reached during a big jump, in units");
    t.Field("yOffsetBigJump", &CameraManager::yOffsetBigJump)
        .Doc("camera offset along its y reached during a big jump, in units");
    t.Field("zOffsetBigJump", &CameraManager::zOffsetBigJump)
        .Doc("camera offset along its z reached during a big jump, in units");
    t.Field("offsetDurationBigJump", &CameraManager::offsetDurationBigJump, eng::AtLeast(0))
        .Doc("seconds of each half (out and back) of the big jump effect");
    t.Field("xOffsetSlide", &CameraManager::xOffsetSlide)
        .Doc("camera offset along its x reached during a slide, in units");
    t.Field("yOffsetSlide", &CameraManager::yOffsetSlide)
        .Doc("camera offset along its y reached during a slide, in units");
    t.Field("zOffsetSlide", &CameraManager::zOffsetSlide)
        .Doc("camera offset along its z reached during a slide, in units");
    t.Field("offsetDurationSlide", &CameraManager::offsetDurationSlide, eng::AtLeast(0))
        .Doc("seconds of each half (out and back) of the slide effect");
    t.Field("xOffsetGap", &CameraManager::xOffsetGap)
        .Doc("aim point offset along x reached over a gap, in units");
    t.Field("yOffsetGap", &CameraManager::yOffsetGap)
        .Doc("aim point offset along y reached over a gap, in units");
    t.Field("zOffsetGap", &CameraManager::zOffsetGap)
        .Doc("aim point offset along z reached over a gap, in units");
    t.Field("offsetDurationGap", &CameraManager::offsetDurationGap, eng::AtLeast(0))
        .Doc("seconds of each half (out and back) of the gap effect");
    t.Method("StartCameraShake", &CameraManager::StartCameraShake)
        .Doc("shakes the squad's camera up to full over the given seconds and back over as long");
    t.Method("TurnOnVcamEndGame", &CameraManager::TurnOnVcamEndGame)
        .Doc("raises the end camera's priority so the view blends to it");
    t.Method("ValutCameraEffect", &CameraManager::ValutCameraEffect).Doc("plays the vault roll and offset");
    t.Method("BigJumpCameraEffect", &CameraManager::BigJumpCameraEffect).Doc("plays the big jump offset");
    t.Method("SlideCameraEffect", &CameraManager::SlideCameraEffect).Doc("plays the slide offset");
    t.Method("GapCameraEffect", &CameraManager::GapCameraEffect).Doc("plays the gap aim offset");
}

void CameraManager::OnCreate() {
    if (!instance) instance = this;
}

void CameraManager::OnDestroy() {
    // The check keeps the registered manager in place when a different one is destroyed.
    if (instance == this) instance = {};
}

// The parts are looked up once, so one added to the camera later is not seen until the camera is
// subscribed again. Passing null clears vcam and the cached handles, which turns the effects on
// them off. composer and cameraAim refer to the same component; GapCameraEffect uses cameraAim.
void CameraManager::SubscribePlayerVcam(eng::VirtualCamera* _vCam) {
    vcam = _vCam;
    eng::Entity* cam = _vCam ? &_vCam->entity() : nullptr;
    currentVirtualCameraNoise = cam ? cam->Get<eng::VirtualCameraNoise>() : nullptr;
    transposer = cam ? cam->Get<eng::VirtualCameraBody>() : nullptr;
    composer = cam ? cam->Get<eng::VirtualCameraAim>() : nullptr;
    cameraOffset = cam ? cam->Get<eng::CameraOffsetExtension>() : nullptr;
    cameraAim = cam ? cam->Get<eng::VirtualCameraAim>() : nullptr;
}

void CameraManager::StartCameraShake(float seconds) {
    eng::VirtualCameraNoise* noise = currentVirtualCameraNoise.Get();
    if (!noise) return;
    // The frequency stays at 1 after the shake; it is the amplitude returning to zero that ends
    // it. With seconds at 0.2 the amplitude peaks at 0.2 and is back to zero at 0.4 seconds.
    noise->frequencyGain = 1;
    // Up to 1, not to `magnitude`, and back down.
    OutAndBack(world(), currentVirtualCameraNoise, &eng::VirtualCameraNoise::amplitudeGain, 1.0f, seconds);
}

void CameraManager::TurnOnVcamEndGame() {
    // Nothing here lowers the priority again. 100 has to outrank the squad camera for the view to
    // move over.
    if (eng::VirtualCamera* end = vcam_EndGame.Get()) end->SetPriority(100);
}

void CameraManager::ValutCameraEffect() {
    // The roll first, then the offset: both run side by side.
    if (eng::VirtualCamera* cam = vcam.Get()) {
        // Written out instead of using OutAndBack because dutch lies inside lens, and a pointer to
        // member cannot name a member of a member.
        eng::Ref<eng::VirtualCamera> ref = cam;
        auto get = [ref] {
            eng::VirtualCamera* c = ref.Get();
            return c ? c->lens.dutch : 0.0f;
        };
        auto set = [ref](float v) {
            if (eng::VirtualCamera* c = ref.Get()) c->lens.dutch = v;
        };
        eng::World& w = world();
        const eng::EntityRef owner = &cam->entity();
        // Copied so that the way back takes as long as the way out even if the field changes
        // meanwhile. The callbacks do not capture this manager, so the roll does not depend on it
        // once started.
        const float half = offsetDurationVault;
        w.tweens().To(get, set, dutchVault, half).SetTarget(owner).OnComplete([&w, get, set, owner, half] {
            w.tweens().To(get, set, 0.0f, half).SetTarget(owner);
        });
    }
    // Outside the check on vcam, so the offset depends only on its own handle.
    OutAndBack(world(), cameraOffset, &eng::CameraOffsetExtension::offset,
               eng::Vec3(xOffsetVault, yOffsetVault, zOffsetVault), offsetDurationVault);
}

// The target is built from the fields at the time of the call; changing them affects the next
// jump, not a running one.
void CameraManager::BigJumpCameraEffect() {
    OutAndBack(world(), cameraOffset, &eng::CameraOffsetExtension::offset,
               eng::Vec3(xOffsetBigJump, yOffsetBigJump, zOffsetBigJump), offsetDurationBigJump);
}

void CameraManager::SlideCameraEffect() {
    OutAndBack(world(), cameraOffset, &eng::CameraOffsetExtension::offset,
               eng::Vec3(xOffsetSlide, yOffsetSlide, zOffsetSlide), offsetDurationSlide);
}

// Uses a different field from the other moves, so it can overlap a jump or slide without both
// writing the same value.
void CameraManager::GapCameraEffect() {
    OutAndBack(world(), cameraAim, &eng::VirtualCameraAim::trackedObjectOffset,
               eng::Vec3(xOffsetGap, yOffsetGap, zOffsetGap), offsetDurationGap);
}
