/*
 * Checks the mapping between world points, screen points and view rays, one direction against the
 * other and both against the matrices. A screen point holds pixels counted from the bottom left in
 * x and y, and the distance along the camera's forward axis in z. The centre, the sides and the
 * field of view are pinned on their own, because a round trip would still pass if both directions
 * shared the same error. Several tests run over the same set of poses.
 */
#include "platform/core/projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/mathx.h"

namespace eng {
namespace {

// A portrait screen with an aspect of 1080 / 1920 = 0.5625. Its centre, (540, 960), stands as
// plain numbers in the tests.
const Vec2 kScreen(1080, 1920);

// The tolerance has no default here, as pixels, world units and unit directions each need their
// own.
void ExpectVec(Vec3 expected, Vec3 actual, float tol) {
    EXPECT_NEAR(expected.x, actual.x, tol);
    EXPECT_NEAR(expected.y, actual.y, tol);
    EXPECT_NEAR(expected.z, actual.z, tol);
}

// The identity pose would hide a mistake in the order of moving and turning; the poses away from
// the origin that are turned as well bring it out.
std::vector<CameraPose> Poses() {
    return {
        {Vec3(0), Quat(1, 0, 0, 0)},
        {Vec3(1, 2, 3), QuatFromEuler(Vec3(20, 35, 0))},
        {Vec3(-40, 15, 7), QuatFromEuler(Vec3(60, 200, 10))},
        {Vec3(0, 30, 0), QuatFromEuler(Vec3(90, 0, 0))},  // looking straight down
    };
}

TEST(Projection, CentreOfScreenIsTheForwardAxis) {
    Lens lens;
    for (const CameraPose& pose : Poses()) {
        Vec3 ahead = pose.position + Forward(pose.rotation) * 10.0f;
        ExpectVec(Vec3(540, 960, 10), WorldToScreen(pose, lens, kScreen, ahead), 1e-2f);
        Ray ray = ScreenPointToRay(pose, lens, kScreen, Vec2(540, 960));
        // A tolerance of 0 asks for the exact camera position: the ray starts there and not on the
        // near plane.
        ExpectVec(pose.position, ray.origin, 0);
        ExpectVec(Forward(pose.rotation), ray.direction, 1e-5f);
    }
}

TEST(Projection, SidesOfTheCameraMapToSidesOfTheScreen) {
    Lens lens;
    CameraPose pose{Vec3(5, 1, -2), QuatFromEuler(Vec3(0, 90, 0))};  // looking along +x; right is -z
    Vec3 ahead = pose.position + Forward(pose.rotation) * 10.0f;
    Vec3 right = WorldToScreen(pose, lens, kScreen, ahead + Right(pose.rotation));
    Vec3 up = WorldToScreen(pose, lens, kScreen, ahead + Up(pose.rotation));
    EXPECT_GT(right.x, 540.0f);
    EXPECT_NEAR(right.y, 960.0f, 1e-2f);
    EXPECT_GT(up.y, 960.0f) << "y counts from the bottom";
    EXPECT_NEAR(up.x, 540.0f, 1e-2f);
    // Depth keeps its sign, so a caller can tell a point behind the camera by z; here it is one
    // unit behind.
    EXPECT_LT(WorldToScreen(pose, lens, kScreen, pose.position - Forward(pose.rotation)).z, 0.0f)
        << "behind the camera";
}

TEST(Projection, FieldOfViewIsVerticalAndWidthFollowsTheAspect) {
    Lens lens;
    lens.fieldOfView = 60;
    CameraPose pose;
    float d = 8.0f;
    // Half of the 60 degrees lies above the axis, so the top edge is at 8 * tan(30°), about 4.62.
    // Half the width is that times 0.5625, about 2.60.
    float halfHeight = d * std::tan(30.0f * kDegToRad);
    float halfWidth = halfHeight * kScreen.x / kScreen.y;
    ExpectVec(Vec3(540, 1920, d), WorldToScreen(pose, lens, kScreen, Vec3(0, halfHeight, d)), 1e-2f);
    ExpectVec(Vec3(0, 960, d), WorldToScreen(pose, lens, kScreen, Vec3(-halfWidth, 0, d)), 1e-2f);
    ExpectVec(Vec3(1080, 0, d), WorldToScreen(pose, lens, kScreen, Vec3(halfWidth, -halfHeight, d)), 1e-2f);
}

TEST(Projection, RoundTrips) {
    Lens lens;
    lens.fieldOfView = 45;
    const Vec3 screenPoints[] = {{0, 0, 10}, {1080, 1920, 0.5f}, {300, 1500, 250}, {540, 960, 1}};
    for (const CameraPose& pose : Poses()) {
        for (Vec3 s : screenPoints) {
            Vec3 world = ScreenToWorld(pose, lens, kScreen, s);
            ExpectVec(s, WorldToScreen(pose, lens, kScreen, world), 2e-2f);
            Ray ray = ScreenPointToRay(pose, lens, kScreen, Vec2(s));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-6f);
            // Any distance along the ray must show at the same pixel, so the 7 is arbitrary and
            // only x and y are compared.
            Vec3 along = WorldToScreen(pose, lens, kScreen, ray.At(7.0f));
            EXPECT_NEAR(along.x, s.x, 2e-2f);
            EXPECT_NEAR(along.y, s.y, 2e-2f);
            // The world point at depth z lies on the ray through that pixel.
            float t = glm::dot(world - ray.origin, ray.direction);
            // The tolerance grows with depth, since float error does too: at depth 250 it is 0.25.
            ExpectVec(world, ray.At(t), 1e-3f * std::max(1.0f, s.z));
        }
        const Vec3 worldPoints[] = {{0, 0, 5}, {3, -2, 40}, {-10, 4, -3}};
        for (Vec3 w : worldPoints) {
            Vec3 s = WorldToScreen(pose, lens, kScreen, w);
            // The margin of 0.1 also leaves out points almost level with the camera, where
            // dividing by a tiny depth magnifies rounding.
            if (s.z <= 0.1f) continue;  // behind the camera nothing maps back
            ExpectVec(w, ScreenToWorld(pose, lens, kScreen, s), 1e-3f);
        }
    }
}

TEST(Projection, DutchRollsThePicture) {
    Lens lens;
    lens.dutch = 90;
    CameraPose pose;
    // With the picture rolled a quarter turn, what is above the camera shows to its right.
    Vec3 s = WorldToScreen(pose, lens, kScreen, Vec3(0, 1, 10));
    EXPECT_GT(s.x, 540.0f);
    // The offset upwards moves wholly into x, so y stays at the centre.
    EXPECT_NEAR(s.y, 960.0f, 1e-2f);
    Vec3 back = ScreenToWorld(pose, lens, kScreen, s);
    ExpectVec(Vec3(0, 1, 10), back, 1e-3f);
}

TEST(Projection, MatricesAgreeWithTheDirectMapping) {
    Lens lens;
    lens.fieldOfView = 50;
    lens.nearClip = 0.5f;
    lens.farClip = 200;
    lens.dutch = 15;
    for (const CameraPose& pose : Poses()) {
        // The right factor acts first: world to view, then view to clip.
        Mat4 clipFromWorld = ProjectionMatrix(lens, kScreen) * ViewMatrix(pose, lens);
        // The depths 0.5 and 200 equal the near and far clip distances, which brings in the two
        // checks at the end of the loop.
        for (Vec3 s : {Vec3(100, 200, 3), Vec3(540, 960, 0.5f), Vec3(1000, 1800, 200)}) {
            Vec3 w = ScreenToWorld(pose, lens, kScreen, s);
            Vec4 clip = clipFromWorld * Vec4(w, 1);
            Vec3 ndc = Vec3(clip) / clip.w;
            // Takes -1 to 1 across the screen to pixels: ndc.x = 0 gives (0 + 1) * 0.5 * 1080 =
            // 540.
            EXPECT_NEAR((ndc.x + 1) * 0.5f * kScreen.x, s.x, 5e-2f);
            EXPECT_NEAR((ndc.y + 1) * 0.5f * kScreen.y, s.y, 5e-2f);
            EXPECT_NEAR(clip.w, s.z, 1e-3f * s.z) << "clip w is the forward distance";
            // Exact equality works because s.z and the clip distance come from the same value,
            // with no arithmetic between. Near maps to -1 and far to 1, as in OpenGL.
            if (s.z == lens.nearClip) {
                EXPECT_NEAR(ndc.z, -1.0f, 1e-4f);
            }
            if (s.z == lens.farClip) {
                EXPECT_NEAR(ndc.z, 1.0f, 1e-3f);
            }
        }
    }
}

TEST(Projection, EmptyScreenDoesNotBreak) {
    Lens lens;
    // With no width or height the aspect would be 0 / 0, which is NaN. The test asks for finite
    // numbers only, not for particular ones.
    Vec3 s = WorldToScreen(CameraPose{}, lens, Vec2(0, 0), Vec3(1, 1, 5));
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    Ray r = ScreenPointToRay(CameraPose{}, lens, Vec2(0, 0), Vec2(0, 0));
    EXPECT_TRUE(std::isfinite(r.direction.x));
}

}  // namespace
}  // namespace eng
