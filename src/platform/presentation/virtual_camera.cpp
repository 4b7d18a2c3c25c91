/*
 * Works out the pose and lens a virtual camera asks for, and blends two such results. State()
 * starts from the object's own transform and passes it through the live parts in a fixed order,
 * each building on the result before it. It changes nothing, so it can be asked repeatedly; the
 * shake moves on only through AdvanceNoise. Enabling a camera numbers it and registers it with the
 * brain, if the world has one.
 */
#include "platform/presentation/virtual_camera.h"

#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/camera_brain.h"
#include "platform/presentation/virtual_camera_parts.h"

namespace eng {

namespace {
// Shared by all virtual cameras, so their activation numbers can be compared.
uint64_t g_activations = 0;

template <class T>
T* LivePart(const Entity& e) {
    // A disabled part counts as missing, so callers need a single null test.
    T* part = e.Get<T>();
    return part && part->enabled() ? part : nullptr;
}
}  // namespace

void LensSettings::Describe(TypeBuilder<LensSettings>& t) {
    t.Field("fieldOfView", &LensSettings::fieldOfView, Inside(0, 180))
        .Doc("vertical field of view, in degrees")
        .Field("nearClipPlane", &LensSettings::nearClipPlane, Above(0))
        .Doc("nearest distance drawn, in units")
        .Field("farClipPlane", &LensSettings::farClipPlane, Above(0))
        .Doc("farthest distance drawn, in units")
        .Field("dutch", &LensSettings::dutch)
        .Doc("roll of the view, in degrees");
}

CameraState BlendCameraStates(const CameraState& a, const CameraState& b, float w) {
    if (w >= 1) return b;  // exact at the end
    if (w <= 0) return a;
    // For example, fields of view of 60 and 40 at w = 0.25 give 55.
    CameraState s;
    s.position = LerpUnclamped(a.position, b.position, w);
    s.rotation = SlerpUnclamped(a.rotation, b.rotation, w);
    s.lens.fieldOfView = LerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, w);
    s.lens.nearClipPlane = LerpUnclamped(a.lens.nearClipPlane, b.lens.nearClipPlane, w);
    s.lens.farClipPlane = LerpUnclamped(a.lens.farClipPlane, b.lens.farClipPlane, w);
    s.lens.dutch = LerpUnclamped(a.lens.dutch, b.lens.dutch, w);
    return s;
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("priority", &VirtualCamera::priority)
        .Doc("the live camera is the enabled one with the highest priority")
        .Field("follow", &VirtualCamera::follow)
        .Doc("object the camera's body follows")
        .Field("lookAt", &VirtualCamera::lookAt)
        .Doc("object the camera's aim looks at")
        .Field("lens", &VirtualCamera::lens)
        .Doc("field of view, clip planes and roll the camera asks for")
        .Method("SetPriority", &VirtualCamera::SetPriority)
        .Doc("changes the priority (a higher one takes over the screen)");
}

CameraState VirtualCamera::State() const {
    const Entity& e = entity();
    CameraState s;
    s.lens = lens;
    s.position = transform().position();
    s.rotation = transform().rotation();
    if (Entity* target = follow.Get())
        if (auto* body = LivePart<VirtualCameraBody>(e)) s.position = body->Place(target->transform());
    // The aim runs after the body because it looks from the position the body chose; the other
    // order would aim from the old place.
    if (Entity* target = lookAt.Get())
        if (auto* aim = LivePart<VirtualCameraAim>(e))
            s.rotation = aim->Aim(s.position, target->transform(), s.rotation);
    // The offset turns with the aimed rotation, so x = 1 moves the camera to its own right.
    if (auto* extra = LivePart<CameraOffsetExtension>(e)) s.position += s.rotation * extra->offset;
    if (auto* noise = LivePart<VirtualCameraNoise>(e)) {
        // The position shake comes first, so it runs along the unshaken axes.
        s.position += s.rotation * noise->PositionOffset();
        s.rotation = s.rotation * noise->RotationOffset();
    }
    return s;
}

void VirtualCamera::AdvanceNoise(float dt) {
    // A disabled noise part does not advance: its shake resumes where it stopped.
    if (auto* noise = LivePart<VirtualCameraNoise>(entity())) noise->Advance(dt);
}

void VirtualCamera::OnEnable() {
    // Counting before the assignment gives the first camera 1 and leaves 0 for one never enabled.
    // Enabling again takes a new, larger number.
    activationOrder_ = ++g_activations;
    if (auto* brain = world().system<CameraBrain>()) brain->Register(*this);
}

}  // namespace eng
