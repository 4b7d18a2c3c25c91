/*
 * Maps points between the world and the pixels of a perspective camera, and builds the matching
 * matrices for a renderer. The point conversions clamp the screen size, take the frustum's
 * half-extent at distance 1 and pass through coordinates from -1 to 1 across the picture. The roll
 * enters through ViewRotation alone, and ProjectionMatrix has to agree with HalfExtent, or
 * computed pixels would not match the rendered picture.
 */
#include "platform/core/projection.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/base/mathx.h"
#include "platform/base/portable_math.h"

namespace eng {

namespace {

// A window may briefly report no size and a lens may be set to nothing; neither may divide by 0.
Vec2 SafeScreen(Vec2 screen) {
    return Vec2(std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
}
float SafeFov(const Lens& lens) {
    // Half of 179 degrees stays short of 90, where the tangent has no finite value; the lower
    // limit keeps the half-extent, a divisor later, above zero.
    return std::clamp(lens.fieldOfView, 1e-3f, 179.0f);
}

// Half-extent of the picture at distance 1: x and y of the frustum's edge.
Vec2 HalfExtent(const Lens& lens, Vec2 screen) {
    float halfHeight = Tan(SafeFov(lens) * 0.5f * kDegToRad);
    float aspect = screen.x / screen.y;
    // With minAspect 2 and a square screen the half height doubles, so halfHeight * aspect equals
    // the half width of a 2:1 screen.
    if (lens.minAspect > 0 && aspect < lens.minAspect) halfHeight *= lens.minAspect / aspect;
    return Vec2(halfHeight * aspect, halfHeight);
}

}  // namespace

Quat ViewRotation(const CameraPose& pose, const Lens& lens) {
    if (lens.dutch == 0.0f) return pose.rotation;
    // Multiplied on the right, the roll turns about the camera's own forward axis.
    return pose.rotation * QuatFromEuler(Vec3(0, 0, lens.dutch));
}

Vec3 WorldToScreen(const CameraPose& pose, const Lens& lens, Vec2 screen, Vec3 worldPoint) {
    screen = SafeScreen(screen);
    Vec3 local = glm::inverse(ViewRotation(pose, lens)) * (worldPoint - pose.position);
    Vec2 half = HalfExtent(lens, screen);
    float depth = local.z != 0.0f ? local.z : 1e-20f;
    Vec2 ndc(local.x / (depth * half.x), local.y / (depth * half.y));
    return Vec3((ndc.x + 1.0f) * 0.5f * screen.x, (ndc.y + 1.0f) * 0.5f * screen.y, local.z);
}

Vec3 ScreenToWorld(const CameraPose& pose, const Lens& lens, Vec2 screen, Vec3 screenPointWithDepth) {
    screen = SafeScreen(screen);
    Vec2 half = HalfExtent(lens, screen);
    Vec2 ndc(screenPointWithDepth.x / screen.x * 2.0f - 1.0f,
             screenPointWithDepth.y / screen.y * 2.0f - 1.0f);
    float z = screenPointWithDepth.z;
    Vec3 local(ndc.x * half.x * z, ndc.y * half.y * z, z);
    return pose.position + ViewRotation(pose, lens) * local;
}

Ray ScreenPointToRay(const CameraPose& pose, const Lens& lens, Vec2 screen, Vec2 pixel) {
    screen = SafeScreen(screen);
    Vec2 half = HalfExtent(lens, screen);
    Vec2 ndc(pixel.x / screen.x * 2.0f - 1.0f, pixel.y / screen.y * 2.0f - 1.0f);
    Vec3 local(ndc.x * half.x, ndc.y * half.y, 1.0f);
    return Ray{pose.position, glm::normalize(ViewRotation(pose, lens) * local)};
}

Mat4 ViewMatrix(const CameraPose& pose, const Lens& lens) {
    Mat4 world = glm::translate(Mat4(1.0f), pose.position) * glm::mat4_cast(ViewRotation(pose, lens));
    // Our forward is +z; OpenGL's view space looks down -z.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 ProjectionMatrix(const Lens& lens, Vec2 screen) {
    screen = SafeScreen(screen);
    float nearClip = std::max(lens.nearClip, 1e-6f);
    // Far must stay beyond near, since the projection divides by their difference.
    float farClip = std::max(lens.farClip, nearClip * 1.0001f);
    // glm::perspective takes a vertical angle, so the widened picture is built from its edges on
    // the near plane instead.
    if (lens.minAspect > 0 && screen.x / screen.y < lens.minAspect) {
        Vec2 half = HalfExtent(lens, screen) * nearClip;
        return glm::frustum(-half.x, half.x, -half.y, half.y, nearClip, farClip);
    }
    return glm::perspective(SafeFov(lens) * kDegToRad, screen.x / screen.y, nearClip, farClip);
}

}  // namespace eng
