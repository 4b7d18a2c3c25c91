/*
 * Plays sets of feedbacks (scale punches, sounds, particles, camera shakes) on a button in a World
 * and checks their effect frame by frame. PlayFeedbacks starts a set, world.Frame moves it on, and
 * a set ends by itself or through StopFeedbacks. Scale effects are read from the transform, while
 * sounds are looked up in EffectsLog, which is static and so shared by all tests; SetUp clears it.
 */
#include "platform/presentation/feedback_player.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/camera_brain.h"
#include "platform/presentation/effects_log.h"
#include "platform/presentation/virtual_camera.h"

namespace eng {
namespace {

// A sixteenth of a second: a punch of 0.25 s takes exactly four frames, with its peak on the
// second.
constexpr float kDt = 0.0625f;  // exact in binary: durations land on frames

class FeedbackTest : public ::testing::Test {
  protected:
    void SetUp() override { EffectsLog::Clear(); }
    // The scale differs on each axis, so a punch that returned to 1 or to one uniform value would
    // show up.
    FeedbackPlayer& MakePlayer(std::vector<Feedback> set) {
        Entity& e = world.Create("Button");
        e.transform().SetLocalScale({2, 1, 0.5f});
        auto& p = e.Add<FeedbackPlayer>();
        p.feedbacks = std::move(set);
        return p;
    }
    static Feedback Punch(float duration, Vec3 amount) {
        Feedback f;
        f.kind = FeedbackKind::ScalePunch;
        f.duration = duration;
        f.punch = amount;
        return f;
    }
    Vec3 Scale(const FeedbackPlayer& p) const { return p.entity().transform().localScale(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    World world;
};

TEST_F(FeedbackTest, ScalePunchSwellsAndReturnsToTheOriginalScale) {
    FeedbackPlayer& p = MakePlayer({Punch(0.25f, Vec3(0.5f))});
    const Vec3 original(2, 1, 0.5f);
    p.PlayFeedbacks();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(Scale(p), original) << "time runs from the next frame";
    // The factor is 1 + 0.5 * sin(pi * t / duration), so at 0.125 of 0.25 s the scale is 1.5 times
    // the original.
    Frames(2);  // half way: sin(pi/2) = 1
    EXPECT_NEAR(glm::distance(Scale(p), original * 1.5f), 0, 1e-4f);
    Frames(2);
    // Compared without a tolerance: the end must restore the scale, not merely come near it.
    EXPECT_EQ(Scale(p), original) << "exactly back";
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(FeedbackTest, PunchKeepsScaleChangesMadeMeanwhileAndDoesNotRatchet) {
    FeedbackPlayer& p = MakePlayer({Punch(0.25f, Vec3(0.5f))});
    p.PlayFeedbacks();
    Frames(1);
    // An unlock enlarges the button while its punch runs.
    Transform& tr = p.entity().transform();
    // Multiplies the scale as it is at that moment, punch included. Only the 1.25 may remain at
    // the end, so the punch has to take out its own share and not put back a scale saved at the
    // start.
    tr.SetLocalScale(tr.localScale() * 1.25f);
    Frames(1);
    // The scale is swollen at this point. A replay that took it for the resting scale would leave
    // the button larger after each click.
    p.PlayFeedbacks();  // replayed mid-punch
    // Four frames finish the replayed punch and the fifth shows that it stays finished.
    Frames(5);
    EXPECT_NEAR(glm::distance(Scale(p), Vec3(2, 1, 0.5f) * 1.25f), 0, 1e-5f);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(FeedbackTest, StopEndsEverythingAtOnce) {
    Entity& fx = world.Create("Glow");
    auto& glow = fx.Add<ParticleEffect>();
    // Looping means the glow has no end of its own, and the punch below lasts 16 frames, so after
    // three frames it is StopFeedbacks that ends both.
    glow.playOnAwake = false;
    glow.looping = true;
    Feedback particle;
    particle.kind = FeedbackKind::Particle;
    particle.particle = &glow;
    FeedbackPlayer& p = MakePlayer({Punch(1, Vec3(1)), particle});
    p.PlayFeedbacks();
    Frames(3);
    EXPECT_TRUE(glow.isPlaying());
    EXPECT_NE(Scale(p), Vec3(2, 1, 0.5f));
    p.StopFeedbacks();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(glow.isPlaying());
    EXPECT_EQ(Scale(p), Vec3(2, 1, 0.5f));
    Frames(3);
    EXPECT_EQ(Scale(p), Vec3(2, 1, 0.5f)) << "a stopped set does nothing more";
}

TEST_F(FeedbackTest, DelaysSoundsAndTargets) {
    Entity& other = world.Create("Enemy");
    Feedback sound;
    sound.kind = FeedbackKind::Sound;
    sound.sound = "Hit";
    // The delay falls between frames: nothing at 0.0625 s, the sound at 0.125 s.
    sound.delay = 0.1f;
    Feedback punch = Punch(0.25f, Vec3(1));
    punch.target = &other;
    FeedbackPlayer& p = MakePlayer({sound, punch});
    p.entity().transform().SetPosition({3, 0, 0});
    p.PlayFeedbacks();
    Frames(1);
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::SoundPlay, "Hit"), 0u);
    EXPECT_EQ(Scale(p), Vec3(2, 1, 0.5f)) << "the punch works on its target only";
    EXPECT_GT(other.transform().localScale().x, 1.0f);
    Frames(1);
    ASSERT_EQ(EffectsLog::Count(EffectEventKind::SoundPlay, "Hit"), 1u);
    // A sound carries the position of the player, which was moved to x = 3 before playing.
    EXPECT_EQ(EffectsLog::Events().back().position, Vec3(3, 0, 0));

    // A target that is gone: nothing is punched, not even the player.
    world.Destroy(other);
    Frames(1);
    p.PlayFeedbacks();
    Frames(5);
    EXPECT_EQ(Scale(p), Vec3(2, 1, 0.5f));
}

TEST_F(FeedbackTest, CameraShakeGoesThroughTheBrain) {
    auto owned = std::make_unique<CameraBrain>(world);
    // The reference is taken before the pointer moves into the world, which owns the brain from
    // then on; the move leaves the object where it is.
    CameraBrain& brain = *owned;
    world.AddSystem(std::move(owned));
    Entity& cam = world.Create("Main");
    cam.SetTag("MainCamera");
    cam.Add<Camera>();
    // The virtual camera is left at the origin, so an offset of the main camera from there comes
    // from the shake.
    world.Create("Vcam").Add<VirtualCamera>();
    Feedback shake;
    shake.kind = FeedbackKind::CameraShake;
    shake.amplitude = 0.3f;
    shake.duration = 0.25f;
    FeedbackPlayer& p = MakePlayer({shake});
    world.Frame(kDt);
    p.PlayFeedbacks();
    EXPECT_EQ(brain.shakeCount(), 1u);
    world.Frame(kDt);
    EXPECT_GT(glm::length(cam.transform().position()), 0.0f);
    // Five frames in all, 0.3125 s, outlast the shake's 0.25 s. The brain must then drop it and
    // put the camera exactly back.
    Frames(4);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(brain.shakeCount(), 0u);
    EXPECT_EQ(cam.transform().position(), Vec3(0));
}

TEST_F(FeedbackTest, FeedbacksFromTheScene) {
    Entity& e = world.Create("Pickup");
    auto& p = e.Add<FeedbackPlayer>();
    NullReadContext ctx;
    Json set = Json::parse(
        R"([{"kind": "Sound", "sound": "Coin"}, {"kind": "ScalePunch", "punch": [0.3, 0.3, 0.3]}])");
    ASSERT_FALSE(SetField(p, "feedbacks", set, ctx));
    ASSERT_EQ(p.feedbacks.size(), 2u);
    EXPECT_EQ(p.feedbacks[0].kind, FeedbackKind::Sound);
    EXPECT_EQ(p.feedbacks[1].punch, Vec3(0.3f));
    ReadStatus bad = SetField(p, "feedbacks", Json::parse(R"([{"kind": "Wobble"}])"), ctx);
    ASSERT_TRUE(bad);
    // rfind from position 0 tests for a prefix: the error path names the list entry and then the
    // member.
    EXPECT_EQ(bad->path.rfind("/0/kind", 0), 0u) << bad->path;
    ASSERT_NE(p.type().FindMethod("PlayFeedbacks"), nullptr);
    EXPECT_FALSE(p.type().FindMethod("PlayFeedbacks")->call(p, Json::array()));
    // No frame has run, so a sound without a delay is played inside the call. It also shows that
    // the refused list above left the earlier one in place.
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::SoundPlay, "Coin"), 1u);
}

}  // namespace
}  // namespace eng
