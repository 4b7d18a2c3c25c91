#include "platform/presentation/virtual_camera_parts.h"

#include "platform/base/mathx.h"
#include "platform/base/smooth_noise.h"
#include "platform/core/transform.h"

namespace eng {

void VirtualCameraBody::Describe(TypeBuilder<VirtualCameraBody>& t) {
    t.Field("followOffset", &VirtualCameraBody::followOffset)
        .Field("bindingMode", &VirtualCameraBody::bindingMode);
}

Vec3 VirtualCameraBody::Place(const Transform& target) const {
    Vec3 offset = bindingMode == BodyBinding::TargetFrame ? target.rotation() * followOffset : followOffset;
    return target.position() + offset;
}

void VirtualCameraAim::Describe(TypeBuilder<VirtualCameraAim>& t) {
    t.Field("trackedObjectOffset", &VirtualCameraAim::trackedObjectOffset);
}

Quat VirtualCameraAim::Aim(Vec3 cameraPosition, const Transform& target, Quat fallback) const {
    Vec3 point = target.position() + target.rotation() * trackedObjectOffset;
    Vec3 dir = point - cameraPosition;
    if (glm::dot(dir, dir) < 1e-12f) return fallback;
    return LookRotation(dir);
}

void CameraOffsetExtension::Describe(TypeBuilder<CameraOffsetExtension>& t) {
    t.Field("offset", &CameraOffsetExtension::offset);
}

void VirtualCameraNoise::Describe(TypeBuilder<VirtualCameraNoise>& t) {
    t.Field("amplitudeGain", &VirtualCameraNoise::amplitudeGain)
        .Field("frequencyGain", &VirtualCameraNoise::frequencyGain)
        .Field("positionAmplitude", &VirtualCameraNoise::positionAmplitude)
        .Field("rotationAmplitude", &VirtualCameraNoise::rotationAmplitude)
        .Field("frequency", &VirtualCameraNoise::frequency, AtLeast(0))
        .Field("seed", &VirtualCameraNoise::seed);
}

Vec3 VirtualCameraNoise::PositionOffset() const {
    if (amplitudeGain == 0) return Vec3(0);
    return SmoothNoise3(static_cast<uint32_t>(seed) * 2u, time_) * positionAmplitude * amplitudeGain;
}

Quat VirtualCameraNoise::RotationOffset() const {
    if (amplitudeGain == 0) return Quat(1, 0, 0, 0);
    return QuatFromEuler(SmoothNoise3(static_cast<uint32_t>(seed) * 2u + 1u, time_) * rotationAmplitude *
                         amplitudeGain);
}

}  // namespace eng
