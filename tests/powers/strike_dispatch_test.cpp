// The meter's five buttons in a level: each fires its own power through the game manager and its
// launcher, the aimed strikes land where the touch aims, the sweeping ones start ahead of the
// leader, and the bazooka period arms and disarms the whole squad.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include "platform/base/mathx.h"
#include "platform/core/transform.h"
#include "platform/core/tween.h"
#include "powers/hell_blade.h"
#include "powers/hell_blade_launcher.h"
#include "powers/missile.h"
#include "powers/missile_launcher.h"
#include "powers/timber.h"
#include "powers/timber_launcher.h"
#include "powers/weight_drop.h"
#include "powers/weight_drop_launcher.h"
#include "powers_level.h"
#include "squad/slide.h"

namespace {

using powers_test::PowersLevel;

class StrikeDispatchTest : public PowersLevel {
  protected:
    // Fills the bar until button i is unlocked (one unit per step).
    void UnlockUpTo(int i) {
        for (int k = 0; k <= i; ++k) meter().AddValueSuperPowerSlider(100);
        ASSERT_EQ(static_cast<int>(meter().superPowerCurrentState), i + 1);
    }
    void Touch(eng::Vec2 pixel) {
        world.input().BeginFrame();
        world.input().SetPointer(pixel);
        world.input().SetButton(0, true);
    }
    eng::Entity* Copy(const char* name) { return world.FindByName(name); }
};

TEST_F(StrikeDispatchTest, TheGameManagerFindsLaunchersPlacedAfterItInTheFile) {
    eng::Entity& launchers = Object("launchers");
    EXPECT_EQ(game().weightLauncher.Get(), launchers.FindChild("Weights")->Get<WeightDropLauncher>());
    EXPECT_EQ(game().missileLauncher.Get(), launchers.FindChild("Missiles")->Get<MissileLauncher>());
    EXPECT_EQ(game().timberLauncher.Get(), launchers.FindChild("Timbers")->Get<TimberLauncher>());
    EXPECT_EQ(game().hellBladeLauncher.Get(), launchers.FindChild("Blades")->Get<HellBladeLauncher>());
}

// Each button runs its own power: pressing button i, with i the highest unlocked, shows exactly
// that power and no other.
TEST_F(StrikeDispatchTest, EachButtonFiresItsOwnPower) {
    game().SwitchAllPlayersGun(GunType::Rifle);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        UnlockUpTo(i);
        button(i).Click();
        const bool weight = i == 0, timber = i == 1, missile = i == 2, blade = i == 3, bazooka = i == 4;
        EXPECT_EQ(game().IsInSuperPower(), weight || missile);
        if (weight || missile) {
            EXPECT_EQ(game().currentSuperPower,
                      weight ? SuperPowerState::WeightDrop : SuperPowerState::Missile);
        }
        EXPECT_EQ(Copy("Timber") != nullptr, timber);
        EXPECT_EQ(Copy("Blade") != nullptr, blade);
        EXPECT_EQ(data().allPlayers[0].Get()->AcitveGun(), bazooka ? GunType::Bazooka : GunType::Rifle);
        EXPECT_EQ(meter().superPowerCurrentState, SuperPowerState::None) << "the bar is spent";
        // Clear the stage for the next button.
        if (game().IsInSuperPower()) {
            if (weight) game().DeactiveWeightDropSuperPower();
            if (missile) game().DeactiveMissileSuperPower();
        }
        for (const char* name : {"Timber", "Blade"})
            if (eng::Entity* e = Copy(name)) world.Destroy(*e);
        Frames(1);
    }
}

TEST_F(StrikeDispatchTest, ArmedStrikesLandWhereTheTouchAims) {
    const eng::Vec2 pixel{600, 700};
    for (int button_index : {0, 2}) {
        SCOPED_TRACE(button_index);
        UnlockUpTo(button_index);
        button(button_index).Click();
        Frames(3);  // armed, waiting
        EXPECT_EQ(Copy("Weight"), nullptr);
        EXPECT_EQ(Copy("Missile"), nullptr);

        world.input().SetPointer(pixel);
        const eng::Vec3 aim = game().AimPoint();
        ASSERT_NE(aim, eng::Vec3(0)) << "the pixel shows the ground";
        Touch(pixel);
        world.Frame(powers_test::kFrame);  // the game manager launches during this frame
        if (button_index == 0) {
            eng::Entity* weight = Copy("Weight");
            ASSERT_NE(weight, nullptr);
            EXPECT_LT(glm::distance(weight->transform().position(), aim + eng::Vec3(0, 2, 0)), 1e-3f);
            EXPECT_EQ(Copy("Missile"), nullptr);
        } else {
            eng::Entity* missile = Copy("Missile");
            ASSERT_NE(missile, nullptr);
            const eng::Vec3 start = rig().transform().position() + eng::Vec3(0, 10, 0);
            EXPECT_LT(glm::distance(missile->transform().position(), start), 1e-3f);
            EXPECT_GT(glm::dot(missile->transform().forward(), glm::normalize(aim - start)), 0.9999f);
        }
        world.input().BeginFrame();
        world.input().SetButton(0, false);
        for (const char* name : {"Weight", "Missile"})
            if (eng::Entity* e = Copy(name)) world.Destroy(*e);
        Frames(1);
    }
}

TEST_F(StrikeDispatchTest, SweepingStrikesStartAheadOfTheLeaderFacingBack) {
    const struct {
        int button;
        const char* copy;
        float ahead;
        float raise;
    } rows[] = {{1, "Timber", 5, 0.1f}, {3, "Blade", 10, 0}};
    // Ahead is the way the rig runs: a rig laid out facing the camera runs backward.
    const struct {
        float yaw;
        bool backward;
    } headings[] = {{90, false}, {30, false}, {270, true}};
    for (const auto& heading : headings) {
        rig().transform().SetEulerAngles(eng::Vec3(0, heading.yaw, 0));
        if (heading.backward) rig().Add<Slide>().moveDirection = MoveDirections::Backward;
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.copy) + " at yaw " + std::to_string(heading.yaw));
            UnlockUpTo(row.button);
            button(row.button).Click();
            eng::Entity* strike = Copy(row.copy);
            ASSERT_NE(strike, nullptr);
            const eng::Transform& leader = rig().transform();
            const eng::Vec3 run = leader.forward() * (heading.backward ? -1.0f : 1.0f);
            const eng::Vec3 expected = leader.position() + run * row.ahead + eng::Vec3(0, row.raise, 0);
            EXPECT_LT(glm::distance(strike->transform().position(), expected), 1e-4f);
            EXPECT_LT(glm::distance(strike->transform().forward(), -run), 1e-4f);
            world.Destroy(*strike);
            Frames(1);
        }
    }
}

TEST_F(StrikeDispatchTest, TheBazookaPeriodArmsTheWholeSquadForItsGameTimeOnly) {
    Formation& formation = *Formation::instance.Get();
    formation.SpawnFollower({0, 0, 0}, {0, 0, 0});
    formation.SpawnFollower({0, 0, 0}, {0, 0, 0});
    game().SwitchAllPlayersGun(GunType::Rifle);
    meter().bazookaTime = 2;
    UnlockUpTo(4);
    button(4).Click();
    auto guns = [&] {
        std::vector<GunType> held;
        for (const auto& member : data().allPlayers) held.push_back(member.Get()->AcitveGun());
        return held;
    };
    EXPECT_EQ(guns(), std::vector<GunType>(3, GunType::Bazooka));
    formation.SpawnFollower({0, 0, 0}, {0, 0, 0});  // joins during the period

    world.time().timeScale = 0.5f;  // game time: two game seconds take four real ones
    Frames(60 * 4 - 5);
    EXPECT_EQ(guns()[0], GunType::Bazooka) << "still within the period";
    Frames(10);
    EXPECT_EQ(guns(), std::vector<GunType>(4, GunType::Rifle)) << "everyone gets the leader's former gun";

    // The period ended once: a gun taken afterwards is not switched back again.
    game().SwitchAllPlayersGun(GunType::Pistol);
    Frames(120);
    EXPECT_EQ(guns(), std::vector<GunType>(4, GunType::Pistol));
}

// A second bazooka fired while a period runs restarts the period; at its end the squad gets back
// the gun it held before the first one, not the bazooka.
TEST_F(StrikeDispatchTest, ABazookaFiredDuringAPeriodRestartsItAndStillGivesTheOldGunBack) {
    game().SwitchAllPlayersGun(GunType::Rifle);
    meter().bazookaTime = 2;
    UnlockUpTo(4);
    button(4).Click();
    Frames(60);  // one second into the period
    UnlockUpTo(4);
    button(4).Click();
    EXPECT_FLOAT_EQ(meter().bazookaTimeRemaining, 2);
    Frames(110);
    EXPECT_EQ(data().allPlayers[0].Get()->AcitveGun(), GunType::Bazooka) << "the restarted period runs on";
    Frames(20);
    EXPECT_EQ(data().allPlayers[0].Get()->AcitveGun(), GunType::Rifle);
    EXPECT_EQ(game().TempPlayerGun(), GunType::Rifle);
}

}  // namespace
