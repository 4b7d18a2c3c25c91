/*
 * Drives the power meter on a small hand-built scene: added value unlocks powers one by one, and a
 * press fires one power through the game manager and empties the bar. The fixture creates the
 * objects, fills in the meter's references and only then starts the scene, so the meter finds its
 * parts in place. Tests then add value, click buttons or run frames, and read the outcome from the
 * meter, bar, buttons, glows, feedbacks and game manager.
 */
#include "powers/super_power_slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

namespace {

using KT::UI::UI_Manager;

// Alpha expected on a locked button; an unlocked one has alpha 1.
constexpr float kLocked = 0.55f;

// The heads-up display of a level: the UI manager, the HUD page holding the meter (a bar of
// 0..10, five buttons each with a feedback set below it, five glows and the aiming hint), and a
// game manager for the powers to go through. Built as a scene load builds it.
class SuperPowerSliderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::InstallEngineSystems(world);
        ui = &world.BuildEntity("UI");
        manager = &ui->Add<UI_Manager>();
        eng::Entity& hudObject = world.BuildEntity("HUD", ui);
        hud = &hudObject.Add<HUDPage>();
        eng::Entity& meterObject = world.BuildEntity("Meter", &hudObject);
        meter = &meterObject.Add<SuperPower_Slider>();
        hud->superPowerManager = meter;

        bar = &world.BuildEntity("Bar", &meterObject).Add<eng::Slider>();
        // The range reaches past 5, where the last power unlocks, so the bar still has room to
        // move after that.
        bar->SetMaxValue(10);
        meter->spSlider = bar;
        for (int i = 0; i < 5; ++i) {
            eng::Entity& b = world.BuildEntity("Button" + std::to_string(i), &meterObject);
            eng::Button& button = b.Add<eng::Button>();
            // Three different colour values with full alpha, so a lock that replaced the whole
            // colour, not just its alpha, would be noticed.
            button.color = {0.2f, 0.4f, 0.6f, 1};
            buttons.push_back(&button);
            meter->spButtons.push_back(&button);
            // The feedback player is a child of its button and is not handed to the meter, which
            // has to find it by itself.
            feedbacks.push_back(&world.BuildEntity("Feedback", &b).Add<eng::FeedbackPlayer>());
            eng::Feedback punch;
            punch.duration = 0.5f;
            feedbacks.back()->feedbacks.push_back(punch);
            glows.push_back(
                &world.BuildEntity("Glow" + std::to_string(i), &meterObject).Add<eng::ParticleEffect>());
            meter->glows.push_back(glows.back());
        }
        hand = &world.BuildEntity("Hand", &meterObject);
        hand->SetActive(false);
        meter->handUI = hand;

        gameObject = &world.BuildEntity("Game");
        game = &gameObject->Add<GameManager>();

        eng::LogCapture quiet;  // the bare game manager reports its missing rig template
        // Must come after all the wiring above: starting the objects, with the first frame, is
        // when the meter locks its buttons and collects the feedbacks.
        world.StartSceneObjects({ui, gameObject});
        world.Frame(kDt);
        manager->OpenPage(hud);
    }

    // The amount is in hundredths of a bar unit: 99 moves the bar by 0.99.
    void Add(int val) { meter->AddValueSuperPowerSlider(val); }
    // Reads each glow object's own active flag, in button order, so the state of its parents does
    // not matter.
    std::vector<bool> GlowsOn() const {
        std::vector<bool> on;
        for (auto* g : glows) on.push_back(g->entity().activeSelf());
        return on;
    }
    static constexpr double kDt = 1.0 / 60;

    eng::World world;
    eng::Entity* ui = nullptr;
    UI_Manager* manager = nullptr;
    HUDPage* hud = nullptr;
    SuperPower_Slider* meter = nullptr;
    eng::Slider* bar = nullptr;
    std::vector<eng::Button*> buttons;
    std::vector<eng::FeedbackPlayer*> feedbacks;
    std::vector<eng::ParticleEffect*> glows;
    eng::Entity* hand = nullptr;
    eng::Entity* gameObject = nullptr;
    GameManager* game = nullptr;
};

TEST_F(SuperPowerSliderTest, CreationLocksEveryButtonGathersTheFeedbacksAndDimsTheGlows) {
    ASSERT_EQ(meter->mFeedbacks.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(meter->mFeedbacks[i].Get(), feedbacks[i]) << "the feedback set below button " << i;
        EXPECT_FALSE(buttons[i]->interactable);
        EXPECT_FLOAT_EQ(buttons[i]->color.a, kLocked);
        EXPECT_FLOAT_EQ(buttons[i]->color.r, 0.2f) << "only the alpha shows the lock";
        EXPECT_FLOAT_EQ(buttons[i]->transform().localScale().x, 1) << "nothing was unlocked, nothing shrinks";
        EXPECT_EQ(buttons[i]->onClick.listenerCount(), 0u);
    }
    EXPECT_EQ(GlowsOn(), std::vector<bool>(5, false));
    EXPECT_EQ(meter->superPowerCurrentState, SuperPowerState::None);
    EXPECT_FLOAT_EQ(meter->bazookaTimeRemaining, -1);
}

// Each row: the increment, then the state and bar value it leaves.
TEST_F(SuperPowerSliderTest, EachIncrementTakesAtMostOneUnlockStepAtWholeUnits) {
    // The rows build on each other, since one meter runs through them all: the bar column is the
    // running sum of the increments over 100, for example 99 + 102 = 201 gives 2.01.
    struct Step {
        int add;
        SuperPowerState state;
        float bar;
    };
    const Step steps[] = {
        {99, SuperPowerState::None, 0.99f},
        {102, SuperPowerState::WeightDrop, 2.01f},  // past 2 at once: still one step
        {1, SuperPowerState::TimberDrop, 2.02f},    // the next increment, however small
        {100, SuperPowerState::Missile, 3.02f},
        {50, SuperPowerState::Missile, 3.52f},
        {48, SuperPowerState::HellBlade, 4.0f},  // exactly the threshold unlocks
        {100, SuperPowerState::Bazooka, 5.0f},
        {300, SuperPowerState::Bazooka, 8.0f},  // the last power: only the bar moves
    };
    for (const Step& s : steps) {
        Add(s.add);
        EXPECT_EQ(meter->superPowerCurrentState, s.state) << "after adding " << s.add;
        EXPECT_NEAR(bar->value(), s.bar, 1e-4f) << "after adding " << s.add;
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(buttons[i]->interactable) << i;
        EXPECT_FLOAT_EQ(buttons[i]->color.a, 1) << i;
        // The enlargement must not be applied again by later unlocks: multiplied five times, the
        // first button would stand at about 3.05.
        EXPECT_FLOAT_EQ(buttons[i]->transform().localScale().x, 1.25f) << "enlarged once, at its unlock";
        // A second listener would fire the power twice on one press.
        EXPECT_EQ(buttons[i]->onClick.listenerCount(), 1u) << "one action per button";
    }
}

TEST_F(SuperPowerSliderTest, UnlockingShowsTheEarlierGlowsAndPlaysTheNewButtonsFeedback) {
    Add(100);
    Add(100);
    Add(100);  // Missile, index 2
    // Only the buttons before the newest one glow; the missile's own glow stays off, and its
    // feedback plays instead.
    EXPECT_EQ(GlowsOn(), (std::vector<bool>{true, true, false, false, false}));
    // No frame runs between the increments, so the half-second feedbacks of the first two buttons
    // cannot have run out by themselves. They must not be playing once the third one is.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(feedbacks[i]->isPlaying(), i == 2) << i;
    EXPECT_TRUE(meter->isMissileAvailable);
    EXPECT_FALSE(meter->isWeightDropAvailable);
    EXPECT_FALSE(meter->isTimberDropAvailable) << "only the power unlocked last is marked";
}

TEST_F(SuperPowerSliderTest, PressingALowerPowerFiresOnlyItAndSpendsTheWholeBar) {
    // The bar jumps to 3 but only the weight drop unlocks; the two small increments then bring the
    // timber and the missile.
    Add(300);
    Add(1);
    Add(1);  // Missile unlocked, bar 3.02
    ASSERT_EQ(meter->superPowerCurrentState, SuperPowerState::Missile);
    // Unlocking a higher power leaves the lower ones usable, so the first button still fires its
    // own power and not the missile.
    buttons[0]->Click();

    EXPECT_EQ(game->currentSuperPower, SuperPowerState::WeightDrop) << "the weight drop is armed";
    EXPECT_TRUE(game->IsInSuperPower());
    EXPECT_TRUE(hand->activeSelf()) << "the armed weight drop shows the aiming hint";
    EXPECT_FLOAT_EQ(bar->value(), bar->minValue());
    EXPECT_EQ(meter->superPowerCurrentState, SuperPowerState::None);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(buttons[i]->color.a, kLocked) << i;
        EXPECT_FALSE(buttons[i]->interactable) << i;
        // Buttons 3 and 4 were never enlarged, so shrinking must skip them: dividing all five by
        // 1.25 would leave these two at 0.8.
        EXPECT_FLOAT_EQ(buttons[i]->transform().localScale().x, 1) << "unlocked ones shrink back: " << i;
        EXPECT_EQ(buttons[i]->onClick.listenerCount(), 0u) << i;
        EXPECT_FALSE(feedbacks[i]->isPlaying()) << i;
    }
    EXPECT_EQ(GlowsOn(), std::vector<bool>(5, false));
    EXPECT_FALSE(meter->isMissileAvailable);

    // Locked again: a second press does nothing.
    game->currentSuperPower = SuperPowerState::None;
    // The armed state was cleared just before, so a missile state seen afterwards could come only
    // from this press.
    buttons[2]->Click();
    EXPECT_EQ(game->currentSuperPower, SuperPowerState::None);

    // The bar fills again from its minimum.
    Add(100);
    // One unit is enough for the first power again, which shows that nothing of the former 3.02
    // was kept.
    EXPECT_EQ(meter->superPowerCurrentState, SuperPowerState::WeightDrop);
    EXPECT_FLOAT_EQ(buttons[0]->transform().localScale().x, 1.25f);
}

TEST_F(SuperPowerSliderTest, ABarThatEndsBelowFiveNeverUnlocksTheBazooka) {
    bar->SetMaxValue(4.5f);
    // The bar goes 1, 2, 3, 4 and then sticks at 4.5, so the six remaining increments never reach
    // the fifth threshold.
    for (int i = 0; i < 10; ++i) Add(100);
    EXPECT_EQ(meter->superPowerCurrentState, SuperPowerState::HellBlade);
    EXPECT_FLOAT_EQ(bar->value(), 4.5f);
}

TEST_F(SuperPowerSliderTest, TheBazookaPeriodCountsGameTimeAndEndsOnce) {
    for (int i = 0; i < 5; ++i) Add(100);
    meter->bazookaTime = 1;
    buttons[4]->Click();
    EXPECT_FLOAT_EQ(meter->bazookaTimeRemaining, 1);
    EXPECT_EQ(meter->superPowerCurrentState, SuperPowerState::None);

    world.time().timeScale = 0.5f;  // half speed: the period lasts two real seconds
    // Sixty frames of 1/60 second at half speed take 0.5 from the period of 1.
    for (int i = 0; i < 60; ++i) world.Frame(kDt);
    EXPECT_NEAR(meter->bazookaTimeRemaining, 0.5f, 1e-3f);
    // Sixty frames would end right at zero, where rounding could leave a tiny rest; the extra
    // frame carries the countdown past it.
    for (int i = 0; i < 61; ++i) world.Frame(kDt);
    EXPECT_LE(meter->bazookaTimeRemaining, 0);
    float ended = meter->bazookaTimeRemaining;
    for (int i = 0; i < 10; ++i) world.Frame(kDt);
    // Exact equality is intended: a countdown still running would have lost about 0.083 more in
    // these ten frames.
    EXPECT_EQ(meter->bazookaTimeRemaining, ended) << "the countdown stops once it has run out";
}

TEST_F(SuperPowerSliderTest, OnlyTheTouchAimedStrikesHaveAnAimingHint) {
    const struct {
        SuperPowerState state;
        bool reacts;
    } rows[] = {{SuperPowerState::None, false},       {SuperPowerState::WeightDrop, true},
                {SuperPowerState::TimberDrop, false}, {SuperPowerState::Missile, true},
                {SuperPowerState::HellBlade, false},  {SuperPowerState::Bazooka, false}};
    // Each state is tried from both sides, hint off then switched on, and hint on then switched
    // off. A power without a hint must leave the object as it was, so for the timber it stays off
    // in the first half and on in the second.
    for (const auto& row : rows) {
        hand->SetActive(false);
        meter->SetUIActive(row.state, true);
        EXPECT_EQ(hand->activeSelf(), row.reacts) << static_cast<int>(row.state);
        hand->SetActive(true);
        meter->SetUIActive(row.state, false);
        EXPECT_EQ(hand->activeSelf(), !row.reacts) << static_cast<int>(row.state);
    }
}

TEST_F(SuperPowerSliderTest, DefaultActionLogsTheStateName) {
    eng::LogCapture log;
    // Sets the state directly, without filling the bar, because the logged text depends on the
    // state alone.
    meter->SetSuperPowerState(SuperPowerState::HellBlade);
    meter->DefaultAction();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Message, "HellBlade Action"));
}

}  // namespace
