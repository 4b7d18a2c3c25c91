/*
 * An orbit camera is held as a target point, a distance and yaw and pitch in degrees. StartFrom
 * derives these from an existing pose, the mouse moves change them, and Pose backs away from the
 * target to get the position.
 */
#include "app/viewer/free_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/base/mathx.h"

namespace app {
namespace {

// Positive pitch looks down.
eng::Vec3 Forward(float yaw, float pitch) {
    const float y = glm::radians(yaw), p = glm::radians(pitch);
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

}  // namespace

void FreeCamera::StartFrom(const eng::CameraPose& pose) {
    const eng::Vec3 f = pose.rotation * eng::Vec3(0, 0, 1);
    yaw_ = glm::degrees(std::atan2(f.x, f.z));
    // The inner clamp keeps rounding from pushing asin out of its domain.
    pitch_ = std::clamp(glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f))), 5.0f, 89.0f);
    // The point looked at: where the view meets the ground, or a fixed way ahead.
    distance_ = f.y < -0.05f ? std::clamp(pose.position.y / -f.y, 2.0f, 200.0f) : 25.0f;
    // From height 10 with f.y at -0.5, the distance is 20.
    target_ = pose.position + Forward(yaw_, pitch_) * distance_;
}

void FreeCamera::Orbit(eng::Vec2 px) {
    yaw_ += px.x * 0.3f;
    pitch_ = std::clamp(pitch_ + px.y * 0.3f, -85.0f, 89.0f);
}

void FreeCamera::Pan(eng::Vec2 px) {
    const float y = glm::radians(yaw_);
    const eng::Vec3 right(std::cos(y), 0, -std::sin(y)), ahead(std::sin(y), 0, std::cos(y));
    const float scale = distance_ * 0.002f;
    target_ += (-right * px.x + ahead * px.y) * scale;
}

void FreeCamera::Zoom(float notches) {
    // Each notch scales the distance, so 100 becomes 85.
    distance_ = std::clamp(distance_ * std::pow(0.85f, notches), 1.0f, 500.0f);
}

void FreeCamera::Focus(eng::Vec3 point) {
    target_ = point;
    // Focusing moves closer but never farther out.
    distance_ = std::min(distance_, 15.0f);
}

eng::CameraPose FreeCamera::Pose() const {
    eng::CameraPose pose;
    pose.position = target_ - Forward(yaw_, pitch_) * distance_;
    pose.rotation = eng::QuatFromEuler(eng::Vec3(pitch_, yaw_, 0));
    return pose;
}

}  // namespace app
