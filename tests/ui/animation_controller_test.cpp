/*
 * Checks the fades and the scale pulse by stepping a world frame by frame and reading canvas
 * groups and transforms in between. Each case builds its objects, starts an animation through
 * AnimationController and runs a counted number of frames, so that an end can be pinned to an
 * exact frame. Fades share one slot across groups: starting one cuts off the one still running,
 * and the completion that would have switched its flags on never runs. A pulse is stopped through
 * the handle of its first leg.
 */
#include "ui/animation_controller.h"

#include <gtest/gtest.h>

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas_group.h"

namespace {

// Frames of 1/64 s: the durations below are whole numbers of frames.
constexpr double kDt = 1.0 / 64;

class AnimationControllerTest : public ::testing::Test {
  protected:
    eng::CanvasGroup& Group(const char* name, float alpha) {
        eng::CanvasGroup& g = world.Create(name).Add<eng::CanvasGroup>();
        g.alpha = alpha;
        g.interactable = alpha > 0.5f;
        g.blocksRaycasts = alpha > 0.5f;
        return g;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kDt);
    }
    // True when either flag is on, so a false result proves both are off; cases that need both on
    // check each flag by itself.
    static bool Catches(const eng::CanvasGroup& g) { return g.interactable || g.blocksRaycasts; }

    eng::World world;
};

TEST_F(AnimationControllerTest, FadeInMakesTheGroupUsableOnlyOnceItHasFadedIn) {
    eng::CanvasGroup& g = Group("Panel", 0);
    AnimationController::FadeIn(0.5f, &g);
    // 0.5 s is 32 frames, so 31 stop one short of the end.
    Run(31);
    EXPECT_GT(g.alpha, 0.9f);
    EXPECT_LT(g.alpha, 1);
    EXPECT_FALSE(Catches(g)) << "not before the fade has ended";
    Run(1);
    EXPECT_EQ(g.alpha, 1);
    EXPECT_TRUE(g.interactable);
    EXPECT_TRUE(g.blocksRaycasts);
}

TEST_F(AnimationControllerTest, ALaterFadeKillsTheEarlierOneWithoutItsCompletion) {
    eng::CanvasGroup& g = Group("Panel", 0);
    AnimationController::FadeIn(0.5f, &g);
    Run(16);  // a quarter second into the fade-in
    float reached = g.alpha;
    EXPECT_GT(reached, 0);
    AnimationController::FadeOut(0.5f, &g);
    // The fade-in had 16 frames left and the fade-out needs 32; 40 frames outlast both.
    for (int i = 0; i < 40; ++i) {
        world.Frame(kDt);
        EXPECT_FALSE(Catches(g)) << "the fade-in's completion never runs, frame " << i;
        EXPECT_LE(g.alpha, reached);
    }
    EXPECT_EQ(g.alpha, 0);

    // The fade-out turns the flags off only at its end.
    eng::CanvasGroup& h = Group("Other", 1);
    AnimationController::FadeOut(0.25f, &h);
    Run(15);
    EXPECT_TRUE(h.interactable);
    EXPECT_TRUE(h.blocksRaycasts);
    Run(1);
    EXPECT_FALSE(h.interactable);
    EXPECT_FALSE(h.blocksRaycasts);
}

TEST_F(AnimationControllerTest, OneFadeAtATimeAcrossAllGroups) {
    eng::CanvasGroup& a = Group("A", 0);
    eng::CanvasGroup& b = Group("B", 1);
    AnimationController::FadeIn(0.5f, &a);
    Run(8);
    AnimationController::FadeOut(0.5f, &b);
    float left = a.alpha;
    // Longer than the 24 frames the first fade still had and the 32 of the second.
    Run(64);
    EXPECT_EQ(a.alpha, left) << "the first group stays where its fade was cut";
    EXPECT_FALSE(Catches(a));
    EXPECT_EQ(b.alpha, 0);
    EXPECT_FALSE(Catches(b));
}

TEST_F(AnimationControllerTest, ScaleInOutPulsesUntilItsFirstLegIsKilled) {
    eng::Entity& obj = world.Create("Badge");
    // 0.25 s legs: 16 frames each.
    AnimationController::ScaleInOutAnimation(obj.transform(), 1.1f, 1.0f, 0.25f);
    for (float expected : {1.1f, 1.0f, 1.1f, 1.0f}) {
        Run(16);
        EXPECT_NEAR(obj.transform().localScale().x, expected, 1e-5f);
        EXPECT_FLOAT_EQ(obj.transform().localScale().z, obj.transform().localScale().x);
    }

    eng::Entity& other = world.Create("Other");
    eng::TweenHandle first = AnimationController::ScaleInOutAnimation(other.transform(), 2, 1, 0.25f);
    Run(8);
    first.Kill();
    float stopped = other.transform().localScale().x;
    // Room for four more legs of 16 frames, had the pulse gone on.
    Run(64);
    EXPECT_EQ(other.transform().localScale().x, stopped) << "killing the first leg ends the pulse";
}

}  // namespace
