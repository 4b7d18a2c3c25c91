/*
 * Does the arithmetic of the camera stages: following a target, looking at it and shaking. The
 * body and the aim keep no state between calls and work from the target transform they are given.
 * The noise reads its offsets from its seed and running time, so both stay the same until that
 * time is advanced.
 */
#include "platform/presentation/virtual_camera_parts.h"

#include "platform/base/mathx.h"
#include "platform/base/smooth_noise.h"
#include "platform/core/describe.h"
#include "platform/core/transform.h"

namespace eng {

void VirtualCameraBody::Describe(TypeBuilder<VirtualCameraBody>& t) {
    t.Field("followOffset", &VirtualCameraBody::followOffset)
        .Doc("offset from the follow target to the camera, in units")
        .Field("bindingMode", &VirtualCameraBody::bindingMode)
        .Doc("TargetFrame: the offset turns with the target; World: along the world axes");
}

Vec3 VirtualCameraBody::Place(const Transform& target) const {
    // With the default offset (0, 0, -10), TargetFrame keeps the camera behind a target that
    // turns, while World keeps it on the world's -z side.
    Vec3 offset = bindingMode == BodyBinding::TargetFrame ? target.rotation() * followOffset : followOffset;
    return target.position() + offset;
}

void VirtualCameraAim::Describe(TypeBuilder<VirtualCameraAim>& t) {
    t.Field("trackedObjectOffset", &VirtualCameraAim::trackedObjectOffset)
        .Doc("point looked at, relative to the look-at target in its own frame, in units");
}

Quat VirtualCameraAim::Aim(Vec3 cameraPosition, const Transform& target, Quat fallback) const {
    Vec3 point = target.position() + target.rotation() * trackedObjectOffset;
    Vec3 dir = point - cameraPosition;
    // The squared length is compared, so this catches points closer than 0.000001 units, where no
    // direction can be relied on.
    if (glm::dot(dir, dir) < 1e-12f) return fallback;
    return LookRotation(dir);
}

void CameraOffsetExtension::Describe(TypeBuilder<CameraOffsetExtension>& t) {
    t.Field("offset", &CameraOffsetExtension::offset)
        .Doc("extra move along the camera's own axes (x right, y up, z forward), in units");
}

void VirtualCameraNoise::Describe(TypeBuilder<VirtualCameraNoise>& t) {
    t.Field("amplitudeGain", &VirtualCameraNoise::amplitudeGain)
        .Doc("scale of the shake; 0 is no shake")
        .Field("frequencyGain", &VirtualCameraNoise::frequencyGain)
        .Doc("speeds the shake up (above 1) or slows it down")
        .Field("positionAmplitude", &VirtualCameraNoise::positionAmplitude)
        .Doc("largest shake offset along the camera's axes, in units")
        .Field("rotationAmplitude", &VirtualCameraNoise::rotationAmplitude)
        .Doc("largest shake of pitch, yaw and roll, in degrees")
        .Field("frequency", &VirtualCameraNoise::frequency, AtLeast(0))
        .Doc("new shake values per second at frequency gain 1")
        .Field("seed", &VirtualCameraNoise::seed)
        .Doc("same seed, same shake on every run");
}

Vec3 VirtualCameraNoise::PositionOffset() const {
    if (amplitudeGain == 0) return Vec3(0);
    // Position takes the even noise seed and rotation the odd one, so they do not shake in step:
    // seed 3 uses 6 and 7, seed 4 uses 8 and 9. The unsigned cast lets negative seeds wrap instead
    // of overflowing.
    return SmoothNoise3(static_cast<uint32_t>(seed) * 2u, time_) * positionAmplitude * amplitudeGain;
}

Quat VirtualCameraNoise::RotationOffset() const {
    if (amplitudeGain == 0) return Quat(1, 0, 0, 0);
    // Scaled per axis, in degrees: a noise value of 0.5 for pitch, with amplitude 1 and gain 2,
    // gives 1 degree.
    return QuatFromEuler(SmoothNoise3(static_cast<uint32_t>(seed) * 2u + 1u, time_) * rotationAmplitude *
                         amplitudeGain);
}

}  // namespace eng
