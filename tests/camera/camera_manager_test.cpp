/*
 * Drives the camera effects through a real world, stepped at a fixed 60 frames a second, and
 * checks the values they write to the camera's components. The fixture builds one player camera
 * with all its parts and subscribes it to a manager; tests then start an effect, advance time and
 * read the parts back. Effects progress only while frames run, so each check depends on the time
 * stepped before it. The last two tests cover separate camera components in worlds of their own.
 */
#include "camera/camera_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "camera/camera_controller.h"
#include "camera/camera_shake.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/presentation/camera_brain.h"

namespace {

using eng::Vec3;

constexpr double kFrame = 1.0 / 60;

// The world owns the entities and components; the pointers below are plain views into it and
// dangle once their entity is destroyed.
class CameraManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::InstallEngineSystems(world);
        eng::Entity& cam = world.Create("PlayerCam");
        vcam = &cam.Add<eng::VirtualCamera>();
        body = &cam.Add<eng::VirtualCameraBody>();
        aim = &cam.Add<eng::VirtualCameraAim>();
        noise = &cam.Add<eng::VirtualCameraNoise>();
        offset = &cam.Add<eng::CameraOffsetExtension>();
        manager = &world.Create("CameraManager").Add<CameraManager>();
        // Subscribed after the parts are added, so that the manager finds each of them when it
        // caches them.
        manager->SubscribePlayerVcam(vcam);
    }

    void Frames(long n) {
        for (long i = 0; i < n; ++i) world.Frame(kFrame);
    }
    // Rounds to the nearest frame, since the division may land just under a whole number: 0.15 s
    // is 9 frames, and cutting off could give 8.
    void Seconds(double s) { Frames(std::lround(s / kFrame)); }

    eng::World world;
    eng::VirtualCamera* vcam = nullptr;
    eng::VirtualCameraBody* body = nullptr;
    eng::VirtualCameraAim* aim = nullptr;
    eng::VirtualCameraNoise* noise = nullptr;
    eng::CameraOffsetExtension* offset = nullptr;
    CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, TheFirstManagerStaysTheInstanceAndCachesTheCameraParts) {
    // Added while the fixture's manager is alive, so it must not replace the static instance.
    world.Create("Second").Add<CameraManager>();
    EXPECT_EQ(CameraManager::instance.Get(), manager);
    EXPECT_EQ(manager->vcam.Get(), vcam);
    EXPECT_EQ(manager->currentVirtualCameraNoise.Get(), noise);
    EXPECT_EQ(manager->transposer.Get(), body);
    EXPECT_EQ(manager->composer.Get(), aim);
    // The composer and the aim are one and the same component, cached under two names.
    EXPECT_EQ(manager->cameraAim.Get(), aim);
    EXPECT_EQ(manager->cameraOffset.Get(), offset);
}

// The duration is that of one direction: 0.3 s up and 0.3 s down, sampled every 9 frames. Both
// halves are eased out, so the amplitude is past 0.5 midway up and already below 0.5 midway down.
TEST_F(CameraManagerTest, AShakeRisesToFullAmplitudeAndFadesOverAsLong) {
    manager->magnitude = 5;  // not what the shake reaches
    noise->frequencyGain = 3;
    manager->StartCameraShake(0.3f);
    // Read before any frame runs: the call itself sets the frequency gain, and the shake leaves it
    // at 1.
    EXPECT_EQ(noise->frequencyGain, 1);
    Seconds(0.15);
    EXPECT_GT(noise->amplitudeGain, 0.5f);
    EXPECT_LT(noise->amplitudeGain, 1);
    Seconds(0.15);
    EXPECT_EQ(noise->amplitudeGain, 1);
    Seconds(0.15);
    EXPECT_GT(noise->amplitudeGain, 0);
    EXPECT_LT(noise->amplitudeGain, 0.5f);
    Seconds(0.15);
    EXPECT_EQ(noise->amplitudeGain, 0);
    EXPECT_EQ(noise->frequencyGain, 1);
}

// Each duration covers the way out, and the way back takes as long again. The cases share one
// world, so every effect has to be back at zero before the next one starts.
TEST_F(CameraManagerTest, EachParkourEffectReachesItsTargetAtHalfTimeAndIsBackAtZeroAtTheEnd) {
    manager->dutchVault = 8;
    manager->offsetDurationVault = 0.5f;  // the default offsets (-0.1, -0.1, -0.5)
    manager->xOffsetBigJump = 0.2f, manager->yOffsetBigJump = 1, manager->zOffsetBigJump = -1;
    manager->offsetDurationBigJump = 0.25f;
    manager->xOffsetSlide = 0, manager->yOffsetSlide = -0.4f, manager->zOffsetSlide = 0.3f;
    manager->offsetDurationSlide = 0.4f;
    manager->xOffsetGap = 0, manager->yOffsetGap = 2, manager->zOffsetGap = 1;
    manager->offsetDurationGap = 0.3f;
    struct Case {
        const char* what;
        std::function<void()> play;
        // Where the effect shows: the gap moves the aim's tracked offset, the others the camera's
        // offset extension.
        std::function<Vec3()> value;
        Vec3 target;
        float half;
    };
    const Case cases[] = {
        {"vault", [&] { manager->ValutCameraEffect(); }, [&] { return offset->offset; },
         Vec3(-0.1f, -0.1f, -0.5f), 0.5f},
        {"big jump", [&] { manager->BigJumpCameraEffect(); }, [&] { return offset->offset; },
         Vec3(0.2f, 1, -1), 0.25f},
        {"slide", [&] { manager->SlideCameraEffect(); }, [&] { return offset->offset; }, Vec3(0, -0.4f, 0.3f),
         0.4f},
        {"gap", [&] { manager->GapCameraEffect(); }, [&] { return aim->trackedObjectOffset; }, Vec3(0, 2, 1),
         0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long half = std::lround(c.half / kFrame);
        c.play();
        Frames(half / 2);
        const Vec3 rising = c.value();
        // The dot product measures progress along the target. For the gap, (0, 2, 1) with itself
        // gives 5, so the value must exceed 2.5, which a linear move would not do by this frame.
        EXPECT_GT(glm::dot(rising, c.target), 0.5f * glm::dot(c.target, c.target))
            << "eased out, past half way";
        // The remainder, not half / 2 again: 0.25 s is 15 frames, split into 7 and 8.
        Frames(half - half / 2);
        // Compared exactly, so the effect has to land on its target and not merely come close.
        EXPECT_EQ(c.value(), c.target);
        Seconds(c.half);
        EXPECT_EQ(c.value(), Vec3(0));
        EXPECT_EQ(offset->offset, Vec3(0)) << "each effect moves only its own value";
        EXPECT_EQ(aim->trackedObjectOffset, Vec3(0));
    }
}

// One call drives two values on different components over the same duration; a negative roll works
// like a positive one.
TEST_F(CameraManagerTest, AVaultRollsTheLensAlongsideTheOffset) {
    manager->dutchVault = -12;
    manager->offsetDurationVault = 0.5f;
    manager->ValutCameraEffect();
    Seconds(0.5);
    EXPECT_EQ(vcam->lens.dutch, -12);
    EXPECT_EQ(offset->offset, Vec3(-0.1f, -0.1f, -0.5f));
    Seconds(0.5);
    EXPECT_EQ(vcam->lens.dutch, 0);
    EXPECT_EQ(offset->offset, Vec3(0));
}

// The first slide runs from 0 to 1 s and the second from 0.25 to 1.25 s. At 0.5 s the first is at
// its peak of 1 while the second is only halfway through its rise, and the later writer's value is
// what remains.
TEST_F(CameraManagerTest, OverlappingEffectsBothWriteUntilEachEnds) {
    manager->yOffsetSlide = 1;
    manager->offsetDurationSlide = 0.5f;
    manager->SlideCameraEffect();
    Seconds(0.25);
    manager->SlideCameraEffect();  // the first is not stopped
    Seconds(0.25);
    // The first has reached its target and turned back; the second, started later, writes last.
    EXPECT_LT(offset->offset.y, 1);
    // Takes the clock to 1.5 s, past the end of the second slide at 1.25 s.
    Seconds(1);
    EXPECT_EQ(offset->offset, Vec3(0));
}

TEST_F(CameraManagerTest, ACameraDestroyedMidEffectOnlyEndsTheEffect) {
    manager->yOffsetBigJump = 1;
    manager->offsetDurationBigJump = 0.5f;
    manager->dutchVault = 5;
    manager->offsetDurationVault = 0.5f;
    manager->BigJumpCameraEffect();
    manager->ValutCameraEffect();
    manager->StartCameraShake(0.3f);
    // Short enough that all three effects are still on their way out when the camera goes.
    Seconds(0.2);
    world.Destroy(vcam->entity());
    // Longer than the slowest effect, which takes 1 s in all, so no tween may be left over.
    Seconds(1.5);
    EXPECT_EQ(world.tweens().activeCount(), 0u);
    manager->StartCameraShake(0.3f);  // the cached parts are gone: nothing to shake
    manager->SlideCameraEffect();
    // No expectation follows: the test passes if starting effects without a camera and running
    // frames does not crash.
    Seconds(0.1);
}

TEST_F(CameraManagerTest, TheEndGameCameraTakesOverAtPriorityHundred) {
    eng::Entity& endCam = world.Create("EndCam");
    endCam.transform().SetPosition(Vec3(0, 20, 0));
    eng::VirtualCamera& end = endCam.Add<eng::VirtualCamera>();
    // Low enough that the player's camera is still the live one at the first check.
    end.priority = 5;
    manager->vcam_EndGame = &end;
    Seconds(0.1);
    eng::CameraBrain* brain = world.system<eng::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->liveCamera(), vcam);
    manager->TurnOnVcamEndGame();
    EXPECT_EQ(end.priority, 100);
    // The priority changes at once, but the brain picks its live camera while frames run.
    Seconds(0.1);
    EXPECT_EQ(brain->liveCamera(), &end);
}

// The start is recorded in world coordinates: the holder at (2, 0, 3) plus the local (1, 5, -4)
// gives x 3 and z -1.
TEST(CameraControllerTest, RecordsItsStartAndItsParentBeforeTheFirstFrame) {
    eng::World world;
    eng::Entity& holder = world.Create("Holder");
    holder.transform().SetPosition(Vec3(2, 0, 3));
    eng::Entity& cam = world.Create("Cam", &holder);
    cam.transform().SetLocalPosition(Vec3(1, 5, -4));
    CameraController& controller = cam.Add<CameraController>();
    world.Frame(kFrame);
    EXPECT_EQ(controller.startX, 3);
    EXPECT_EQ(controller.startZ, -1);
    EXPECT_EQ(controller.player.Get(), &holder);
}

// No frame runs here, so the trigger is still set when it is read.
TEST(CameraShakeTest, ShakingFiresTheAnimatorTrigger) {
    eng::World world;
    eng::Entity& cam = world.Create("Cam");
    eng::Animator& animator = cam.Add<eng::Animator>();
    CameraShake& shake = cam.Add<CameraShake>();
    shake.ShakeCamera();  // no animator set: nothing to shake
    shake.CamerShakeAnimator = &animator;
    shake.ShakeCamera();
    EXPECT_TRUE(animator.IsTriggerSet("CameraShakeTrigger"));
}

}  // namespace
