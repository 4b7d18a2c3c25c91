// Touch-aimed strikes on the test track with quick clicks: a mouse click can go down and up between
// two frames, so the frame sees the press and the release but never a held button.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "../app/test_host.h"
#include "app/host/host.h"
#include "flow/game_manager.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "powers/super_power_slider.h"

namespace {

// Runs the whole host on a track rather than a bare world. SetUp presses the start button and
// charges the meter, so each test begins in a running game with the missile unlocked.
class StrikeClick : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        ASSERT_TRUE(test_host::Start(host, "Test Track 1"));
        Step();
        world().FindByName("StartButton")->Get<eng::Button>()->Click();
        Step();
        game = GameManager::instance.Get();
        ASSERT_NE(game, nullptr);
        SuperPower_Slider* meter = world().FindFirst<SuperPower_Slider>();
        ASSERT_NE(meter, nullptr);
        // One call unlocks at most one further power however large the amount, so the third power
        // takes three calls.
        for (int i = 0; i < 3; ++i) meter->AddValueSuperPowerSlider(100);  // up to the missile
    }
    eng::World& world() { return host.world(); }
    void Step() {
        world().input().BeginFrame();
        host.Step();
    }
    // Down and up before the frame runs.
    void QuickClick(eng::Vec2 at) {
        world().input().BeginFrame();
        world().input().SetPointer(at);
        world().input().SetButton(0, true);
        // Both changes follow the same BeginFrame, so the button is already up when the step reads
        // it; only the press and release marks remain.
        world().input().SetButton(0, false);
        host.Step();
    }
    eng::Vec2 CentreOf(const char* name) {
        const eng::Rect r = world().FindByName(name)->Get<eng::UiRect>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    app::Host host;
    GameManager* game = nullptr;
};

TEST_F(StrikeClick, AQuickClickArmsTheStrikeAndTheNextOneLaunchesIt) {
    QuickClick(CentreOf("MissileButton"));
    EXPECT_TRUE(game->IsInSuperPower()) << "the meter button's click arms the missile";
    EXPECT_EQ(world().FindByName("Missile"), nullptr) << "the arming click itself aims nothing";
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_TRUE(game->IsInSuperPower()) << "still waiting for the aiming touch";

    const eng::Vec2 ground(540, 1100);
    // Moving the pointer without pressing lets AimPoint be read for this pixel before the launch;
    // the later click uses the same pixel, so the two can be compared.
    world().input().SetPointer(ground);
    const eng::Vec3 aim = game->AimPoint();
    ASSERT_NE(aim, eng::Vec3(0)) << "the pixel shows the ground";
    QuickClick(ground);
    EXPECT_FALSE(game->IsInSuperPower());
    eng::Entity* missile = world().FindByName("Missile");
    ASSERT_NE(missile, nullptr) << "a one-frame click aims the armed strike";
    const eng::Vec3 from = missile->transform().position();
    // A dot product above 0.999 allows about 2.5 degrees between the missile's heading and the
    // line to the aim point.
    EXPECT_GT(glm::dot(missile->transform().forward(), glm::normalize(aim - from)), 0.999f);
}

}  // namespace
