/*
 * Checks how RTSCam turns held keys and the wheel into motion, by running a small world frame by
 * frame and comparing the camera's pose before and after. The fixture owns the world and one
 * tilted camera; Frame feeds the input, then advances the world one step. Expected motion is
 * written in the camera's own axes and rotated into world space, so mixing up camera and world
 * axes fails the checks.
 */
#include "sandbox/rts_cam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/mathx.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"

namespace {

constexpr double kFrame = 0.02;  // 50 frames a second: steps of speed / 50

class RTSCamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::InstallEngineSystems(world);
        eng::Entity& e = world.Create("Camera");
        e.transform().SetPosition(eng::Vec3(10, 20, 30));
        e.transform().SetEulerAngles(eng::Vec3(40, 90, 0));  // tilted down, facing +x
        cam = &e.Add<RTSCam>();
        cam->cameraSpeed = 10;
    }

    // One frame with these keys held and this wheel value.
    void Frame(const std::vector<std::string>& keys, float wheel = 0) {
        eng::Input& input = world.input();
        input.BeginFrame();
        // Releases all six keys first, so a key held in an earlier call cannot leak into this
        // frame.
        for (const char* k : {"w", "a", "s", "d", "q", "e"}) input.SetKey(k, false);
        for (const std::string& k : keys) input.SetKey(k, true);
        input.SetScroll(wheel);
        world.Frame(kFrame);
    }

    eng::Transform& T() { return cam->transform(); }

    eng::World world;
    RTSCam* cam = nullptr;
};

TEST_F(RTSCamTest, KeysAndWheelMoveAlongTheCameraAxes) {
    const float step = 10 * static_cast<float>(kFrame);
    struct Case {
        std::vector<std::string> keys;
        float wheel;
        eng::Vec3 local;  // expected motion in the camera's axes (right, up, forward)
    };
    // Wheel cases differ in size but not in distance: with step = 10 * 0.02 = 0.2, both -1 and
    // -0.1 expect 5 * 0.2 = 1 unit up and 0.5 expects 1 unit down, so just the sign counts.
    const Case cases[] = {
        {{"w"}, 0, {0, 0, step}},      {{"s"}, 0, {0, 0, -step}},
        {{"d"}, 0, {step, 0, 0}},      {{"a"}, 0, {-step, 0, 0}},
        {{"w", "s"}, 0, {0, 0, 0}},    {{"w", "d"}, 0, {step, 0, step}},
        {{}, -1, {0, 5 * step, 0}},  // towards the user: up
        {{}, 0.5f, {0, -5 * step, 0}}, {{"a"}, -0.1f, {-step, 5 * step, 0}},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since the camera stays where the previous case left it.
        const eng::Vec3 start = T().position();
        const eng::Quat rotation = T().rotation();
        Frame(c.keys, c.wheel);
        const eng::Vec3 expected = start + rotation * c.local;
        EXPECT_NEAR(glm::length(T().position() - expected), 0, 1e-4f)
            << (c.keys.empty() ? "wheel" : c.keys[0]);
        EXPECT_LT(eng::Angle(T().rotation(), rotation), 1e-3f) << "moving does not turn";
    }
}

TEST_F(RTSCamTest, ForwardOnATiltedCameraAlsoChangesHeight) {
    const float y = T().position().y;
    // Ten frames cover 2 units along the view direction; at 40 degrees of pitch that is 2 * sin
    // 40, about 1.29 units of descent, enough to clear the margin of 1.
    for (int i = 0; i < 10; i++) Frame({"w"});
    EXPECT_LT(T().position().y, y - 1) << "pitched down 40 degrees, forward goes down";
}

TEST_F(RTSCamTest, QAndETurnAboutTheCameraUpAxis) {
    const float step = 10 * static_cast<float>(kFrame);
    const eng::Quat before = T().rotation();
    const eng::Vec3 up = T().up();
    Frame({"e"});
    EXPECT_NEAR(eng::Angle(before, T().rotation()), 10 * step, 1e-2f);
    EXPECT_NEAR(glm::length(T().up() - up), 0, 1e-5f) << "the turn is about the up axis";
    // e turns right (clockwise seen from above the camera), q back.
    EXPECT_GT(glm::dot(T().forward(), before * eng::Vec3(1, 0, 0)), 0);
    Frame({"q"});
    EXPECT_LT(eng::Angle(before, T().rotation()), 1e-2f);
    const eng::Vec3 p = T().position();
    Frame({"q", "e"});
    EXPECT_LT(eng::Angle(before, T().rotation()), 1e-2f);
    EXPECT_EQ(T().position(), p);
}

TEST_F(RTSCamTest, NothingMovesWithoutSpeedOrGameTime) {
    const eng::Vec3 p = T().position();
    const eng::Quat r = T().rotation();
    cam->cameraSpeed = 0;
    Frame({"w", "d", "e"}, -1);
    EXPECT_EQ(T().position(), p);
    // Speed is restored so that the zero time scale alone has to hold the camera still.
    cam->cameraSpeed = 10;
    world.time().timeScale = 0;
    Frame({"w", "d", "e"}, -1);
    EXPECT_EQ(T().position(), p);
    EXPECT_LT(eng::Angle(T().rotation(), r), 1e-4f);
}

TEST_F(RTSCamTest, TheWheelIsIgnoredOverTheUiButTheKeysAreNot) {
    world.input().SetPointerOverUiQuery([](eng::Vec2) { return true; });
    const eng::Vec3 start = T().position();
    const eng::Quat rotation = T().rotation();
    // Away from the UI this wheel value would also lift the camera by 1 unit; here the sideways
    // 0.2 must be the whole motion.
    Frame({"d"}, -1);
    const float step = 10 * static_cast<float>(kFrame);
    EXPECT_NEAR(glm::length(T().position() - (start + rotation * eng::Vec3(step, 0, 0))), 0, 1e-4f);
}

}  // namespace
