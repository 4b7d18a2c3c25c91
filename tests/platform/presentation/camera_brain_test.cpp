/*
 * Steps a world holding a tagged main camera, several virtual cameras and a CameraBrain system,
 * then checks the pose and lens the brain gives the main camera. A change of priority, activation
 * or target shows up in the next frame, so tests make the change, run a frame and then look. The
 * frame that notices a new camera is time 0 of its blend. The later tests cover placing and aiming
 * by the virtual camera's components, repeatable noise, and shakes laid over the chosen pose.
 */
#include "platform/presentation/camera_brain.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/virtual_camera_parts.h"

namespace eng {
namespace {

constexpr float kDt = 0.125f;  // exact in binary: blend times land on frames

class CameraBrainTest : public ::testing::Test {
  protected:
    // The world owns the brain after AddSystem. The raw pointer is taken before the move and is
    // good for as long as the world keeps the system.
    void SetUp() override {
        auto owned = std::make_unique<CameraBrain>(world);
        brain = owned.get();
        world.AddSystem(std::move(owned));
        MakeMain();
    }
    // A fresh scene holding only the main camera.
    void Restart() {
        // Clearing removes the entities, so main and references to virtual cameras from the
        // earlier scene no longer hold, and main must be made again. The brain pointer stays in
        // use across the call.
        world.Clear();
        MakeMain();
    }
    // The brain is not handed this camera directly. The tag and the Camera component are what mark
    // it, as in NoisePath below.
    void MakeMain() {
        Entity& e = world.Create("Main Camera");
        e.SetTag("MainCamera");
        main = &e.Add<Camera>();
    }
    // Priority and lens are set before the next frame runs, so the brain does not choose on the
    // defaults. Without a body component the entity's own position is the camera's place.
    VirtualCamera& MakeVcam(const char* name, Vec3 position, int priority, float fov = 60) {
        Entity& e = world.Create(name);
        e.transform().SetPosition(position);
        VirtualCamera& v = e.Add<VirtualCamera>();
        v.priority = priority;
        v.lens.fieldOfView = fov;
        return v;
    }
    Vec3 MainPosition() const { return main->transform().position(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }

    World world;
    CameraBrain* brain = nullptr;
    Camera* main = nullptr;
};

TEST_F(CameraBrainTest, BlendsToTheNewHighestPriority) {
    struct Case {
        const char* label;
        CameraBlend blend;
        float xAtHalf;  // after 4 of 8 frames
    };
    const Case cases[] = {
        {"linear", {CameraBlendStyle::Linear, 1.0f}, 5.0f},
        {"ease in-out", {CameraBlendStyle::EaseInOut, 1.0f}, 5.0f},  // symmetric: halfway at half time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Restart();
        brain->defaultBlend = c.blend;
        VirtualCamera& a = MakeVcam("A", {0, 0, 0}, 10, 40);
        VirtualCamera& b = MakeVcam("B", {10, 0, 0}, 5, 80);
        world.Frame(kDt);
        EXPECT_EQ(brain->liveCamera(), &a);
        EXPECT_FALSE(brain->isBlending()) << "the first camera is cut to";
        EXPECT_EQ(MainPosition(), Vec3(0, 0, 0));
        EXPECT_EQ(main->fieldOfView, 40);

        // B overtakes A, 20 against 10. The next frame starts the blend at weight 0, which is why
        // the picture is still exactly A's.
        b.priority = 20;
        world.Frame(kDt);
        EXPECT_EQ(brain->liveCamera(), &b);
        EXPECT_TRUE(brain->isBlending());
        EXPECT_EQ(MainPosition(), Vec3(0, 0, 0)) << "the change's own frame still shows the outgoing camera";

        // A quarter of the way through the 1 s blend. Linear would be at x = 2.5 here, so a value
        // under 2 shows the slow start of easing.
        Frames(2);
        float quarter = MainPosition().x;
        // Four frames are 0.5 s: x is halfway from 0 to 10, and the field of view is halfway from
        // 40 to 80.
        Frames(2);
        EXPECT_NEAR(MainPosition().x, c.xAtHalf, 1e-4f);
        EXPECT_NEAR(main->fieldOfView, 60, 1e-3f);
        EXPECT_NEAR(brain->blendWeight(), 0.5f, 1e-5f);
        if (c.blend.style == CameraBlendStyle::EaseInOut) {
            EXPECT_LT(quarter, 2.0f) << "eases in";
        }
        // Seven frames make 0.875 s, so the blend is still on; the eighth lands on 1.0 s exactly
        // and ends it. This is also why the end values can be compared without a tolerance.
        Frames(3);
        EXPECT_TRUE(brain->isBlending());
        Frames(1);
        EXPECT_FALSE(brain->isBlending());
        EXPECT_EQ(MainPosition(), Vec3(10, 0, 0)) << "exact at the end";
        EXPECT_EQ(main->fieldOfView, 80);
    }
}

TEST_F(CameraBrainTest, ZeroTimeOrCutSwitchesAtOnce) {
    // Two separate ways to skip a blend: a zero time with a blending style, and the Cut style,
    // which wins over its own time of 2 s.
    for (CameraBlend blend :
         {CameraBlend{CameraBlendStyle::Linear, 0}, CameraBlend{CameraBlendStyle::Cut, 2}}) {
        Restart();
        brain->defaultBlend = blend;
        MakeVcam("A", {0, 0, 0}, 10);
        VirtualCamera& b = MakeVcam("B", {10, 0, 0}, 5);
        world.Frame(kDt);
        b.SetPriority(100);
        world.Frame(kDt);
        EXPECT_FALSE(brain->isBlending());
        EXPECT_EQ(MainPosition(), Vec3(10, 0, 0));
    }
}

TEST_F(CameraBrainTest, TiesGoToTheMostRecentlyActivated) {
    // With cuts, the main camera's position shows the choice in the same frame.
    brain->defaultBlend = {CameraBlendStyle::Cut, 0};
    VirtualCamera& a = MakeVcam("A", {1, 0, 0}, 10);
    VirtualCamera& b = MakeVcam("B", {2, 0, 0}, 10);
    world.Frame(kDt);
    EXPECT_EQ(brain->liveCamera(), &b);
    // Switching off and on between two frames still counts as a new activation, which moves A
    // ahead of B at equal priority.
    a.entity().SetActive(false);
    a.entity().SetActive(true);
    world.Frame(kDt);
    EXPECT_EQ(brain->liveCamera(), &a);
    EXPECT_EQ(MainPosition(), Vec3(1, 0, 0));
    a.SetEnabled(false);
    world.Frame(kDt);
    EXPECT_EQ(brain->liveCamera(), &b) << "a disabled camera is never chosen";
    // A was taken out by disabling the component, B by deactivating its entity. Either one removes
    // a camera from the choice.
    b.entity().SetActive(false);
    world.Frame(kDt);
    EXPECT_EQ(brain->liveCamera(), nullptr);
    EXPECT_EQ(MainPosition(), Vec3(2, 0, 0)) << "with no live camera the main camera stays put";
}

TEST_F(CameraBrainTest, OutgoingCameraKeepsMovingDuringTheBlend) {
    brain->defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    Entity& rig = world.Create("Rig");
    VirtualCamera& a = MakeVcam("A", {0, 0, 0}, 10);
    a.follow = &rig;
    // A zero offset puts A right on the rig, so moving the rig moves A by the same amount.
    a.entity().Add<VirtualCameraBody>().followOffset = Vec3(0, 0, 0);
    VirtualCamera& b = MakeVcam("B", {0, 0, 10}, 5);
    world.Frame(kDt);
    b.priority = 20;
    world.Frame(kDt);
    // Moved after the blend began. Halfway between A at (4, 0, 0) and B at (0, 0, 10) is (2, 0,
    // 5); a pose of A remembered from the start would give x = 0.
    rig.transform().SetPosition({4, 0, 0});
    Frames(4);
    EXPECT_NEAR(MainPosition().x, 2, 1e-4f) << "halfway between the moved rig camera and B";
    EXPECT_NEAR(MainPosition().z, 5, 1e-4f);
}

TEST_F(CameraBrainTest, ChangeDuringABlendStartsFromThePictureAsItIs) {
    brain->defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    MakeVcam("A", {0, 0, 0}, 10);
    VirtualCamera& b = MakeVcam("B", {10, 0, 0}, 5);
    VirtualCamera& c = MakeVcam("C", {10, 10, 0}, 1);
    world.Frame(kDt);
    b.priority = 20;
    world.Frame(kDt);
    Frames(4);  // halfway to B: (5, 0, 0)
    // C takes over while A and B are still mixed. There is no single outgoing camera now, so the
    // source is null and the mixed pose is held as the starting point.
    c.priority = 30;
    world.Frame(kDt);
    EXPECT_EQ(brain->blendSource(), nullptr) << "blends from a frozen picture";
    EXPECT_NEAR(MainPosition().x, 5, 1e-4f) << "no jump at the change";
    // Halfway from the held (5, 0, 0) to C at (10, 10, 0) is (7.5, 5, 0).
    Frames(4);
    EXPECT_NEAR(MainPosition().x, 7.5f, 1e-4f);
    EXPECT_NEAR(MainPosition().y, 5, 1e-4f);
}

TEST_F(CameraBrainTest, StagesPlaceAimAndOffsetTheCamera) {
    Entity& target = world.Create("Target");
    target.transform().SetPosition({0, 0, 10});
    target.transform().SetRotation(QuatFromEuler({0, 90, 0}));  // forward is +x
    // Placed far from the target, so a position near it can come only from the body component.
    VirtualCamera& v = MakeVcam("V", {100, 100, 100}, 10);
    v.follow = &target;
    v.lookAt = &target;
    v.lens.dutch = 15;
    auto& body = v.entity().Add<VirtualCameraBody>();
    // In the target's frame this is 10 behind it. The target faces +x, so the camera lands at (0,
    // 0, 10) + (-10, 0, 0) = (-10, 0, 10).
    body.followOffset = {0, 0, -10};
    auto& aim = v.entity().Add<VirtualCameraAim>();

    world.Frame(kDt);
    EXPECT_NEAR(glm::distance(MainPosition(), Vec3(-10, 0, 10)), 0, 1e-4f) << "offset turns with the target";
    EXPECT_NEAR(glm::distance(main->transform().forward(), Vec3(1, 0, 0)), 0, 1e-4f) << "looks at the target";
    EXPECT_EQ(main->dutch, 15);

    // The offset now ignores the target's rotation: (0, 0, 10) + (0, 0, -10) puts the camera at
    // the origin.
    body.bindingMode = BodyBinding::World;
    aim.trackedObjectOffset = {0, 0, 10};  // in the target's frame: 10 along +x, to (10, 0, 10)
    world.Frame(kDt);
    EXPECT_NEAR(glm::distance(MainPosition(), Vec3(0, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(main->transform().forward(), glm::normalize(Vec3(10, 0, 10))), 0, 1e-4f);

    // The offset uses the rotation after aiming. From the origin, looking along (1, 0, 1), one
    // unit back is about (-0.71, 0, -0.71).
    auto& extra = v.entity().Add<CameraOffsetExtension>();
    extra.offset = {0, 0, -1};  // one unit back along the camera's own forward
    world.Frame(kDt);
    EXPECT_NEAR(glm::distance(MainPosition(), -glm::normalize(Vec3(1, 0, 1))), 0, 1e-4f);

    extra.SetEnabled(false);
    body.SetEnabled(false);
    world.Frame(kDt);
    EXPECT_NEAR(MainPosition().y, 100, 1e-3f) << "without a live body the camera stays at its object";
}

// Runs a world with one noisy camera and returns the main camera's path.
std::vector<Vec3> NoisePath(float amplitudeGain, int seed) {
    // Each path gets its own world, so equal seeds start from equal conditions. The virtual camera
    // stays at the origin, which makes the main camera's position the shake itself.
    World world;
    world.AddSystem(std::make_unique<CameraBrain>(world));
    Entity& m = world.Create("Main");
    m.SetTag("MainCamera");
    Camera& cam = m.Add<Camera>();
    Entity& e = world.Create("V");
    e.Add<VirtualCamera>();
    auto& noise = e.Add<VirtualCameraNoise>();
    noise.amplitudeGain = amplitudeGain;
    noise.seed = seed;
    std::vector<Vec3> path;
    for (int i = 0; i < 30; ++i) {
        world.Frame(1 / 60.0f);
        path.push_back(cam.transform().position());
    }
    return path;
}

TEST(CameraNoise, ShakesRepeatablyAndNotAtAllWithZeroAmplitude) {
    for (Vec3 p : NoisePath(0, 1)) EXPECT_EQ(p, Vec3(0));
    std::vector<Vec3> a = NoisePath(1, 1);
    EXPECT_EQ(a, NoisePath(1, 1)) << "same seed, same shake";
    EXPECT_NE(a, NoisePath(1, 2));
    float largest = 0;
    // Starts at 1 because each point is compared with the one before it.
    for (size_t i = 1; i < a.size(); ++i) {
        largest = std::max(largest, glm::length(a[i]));
        EXPECT_LT(glm::distance(a[i], a[i - 1]), 0.12f) << "smooth from frame to frame";
    }
    EXPECT_GT(largest, 0.01f);
    // The bound is the length of (0.15, 0.15, 0), about 0.212: both axes at their peak together,
    // with no movement in depth.
    EXPECT_LE(largest, glm::length(Vec3(0.15f, 0.15f, 0)) + 1e-4f) << "within the profile's amplitude";
}

TEST_F(CameraBrainTest, ShakeMovesTheCameraAndFadesOut) {
    MakeVcam("V", {0, 0, 0}, 10);
    world.Frame(kDt);
    brain->AddShake(0.5f, 0.3f, 15);
    world.Frame(kDt);
    EXPECT_GT(glm::length(MainPosition()), 0.0f);
    // The shake is added on the way to the main camera, so output() and the main camera differ
    // while it lasts.
    EXPECT_EQ(brain->output().position, Vec3(0)) << "the chosen pose itself is not shaken";
    // Four frames after the call, 0.5 s in all, the shake has been dropped from the count and
    // leaves no remainder in the position.
    Frames(3);
    EXPECT_EQ(brain->shakeCount(), 0u);
    EXPECT_EQ(MainPosition(), Vec3(0));
}

}  // namespace
}  // namespace eng
