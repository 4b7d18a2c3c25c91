// The game manager's squad-wide commands and super-power dispatch, on the test level's squad.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <utility>

#include "flow/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/camera.h"
#include "platform/core/tween.h"
#include "squad/formation.h"
#include "test_level.h"
#include "weapons/gun_base.h"
#include "weapons/min_gun.h"

namespace {

using flow_test::TestLevel;

// Every test starts from a freshly loaded level with only the leader in the registry. Member 0 is
// the leader and followers come after it, which the index loops below rely on.
class SquadCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        level_.Load();
        level_.Frame();  // pools built
    }
    // The leader and n followers.
    void Squad(int followers) {
        for (int i = 0; i < followers; ++i) level_.formation().SpawnFollower({0, 0, 0}, {0, 0, 0});
        ASSERT_EQ(level_.squadSize(), size_t(followers + 1));
    }
    // Looks up the gun at each call, so after a switch it gives the new gun, while a reference
    // kept from before still means the old one.
    Gun_Base& Held(size_t member) { return *level_.member(member).currentGun.Get(); }
    bool HintShown() { return level_.Object("hint").activeSelf(); }

    TestLevel level_;
};

TEST_F(SquadCommandsTest, MultipleForcesMultipliesTheFollowers) {
    // The gain is followers * (multiplier - 1), but at least one for a positive multiplier: 2
    // followers times 3 gain 4, while 3 times 1 and 0 times 5 each gain 1. A multiplier of 0 gains
    // nothing and removes nobody.
    const struct {
        int followers;
        int multiplier;
        int gained;
    } table[] = {{4, 2, 4}, {0, 2, 1}, {3, 1, 1}, {2, 0, 0}, {2, 3, 4}, {0, 5, 1}};
    for (const auto& row : table) {
        // A new level for each row, so that the gains of one row don't count in the next.
        TestLevel level;
        level.Load();
        level.Frame();
        for (int i = 0; i < row.followers; ++i) level.formation().SpawnFollower({0, 0, 0}, {0, 0, 0});
        level.game().MultipleForces(row.multiplier);
        EXPECT_EQ(level.squadSize(), size_t(1 + row.followers + row.gained))
            << row.followers << " followers x " << row.multiplier;
        // The formation keeps one point per member, the leader included.
        EXPECT_EQ(level.formation().pointCount(), int(level.squadSize()));
    }
}

TEST_F(SquadCommandsTest, AHugeMultiplierIsBoundedByTheFollowerPoolWithAWarning) {
    Squad(3);
    // With three followers the first value asks for 3 * 2000000000 - 3 = 5999999997 more, which
    // doesn't fit in 32 bits, so the exact number in the message also shows that the product
    // didn't wrap. The negative one must pass without a warning.
    for (int multiplier : {2000000000, INT_MIN}) {
        SCOPED_TRACE(multiplier);
        eng::LogCapture log;
        const size_t before = level_.squadSize();
        level_.game().MultipleForces(multiplier);
        EXPECT_LE(level_.squadSize(), before + size_t(Formation::kLargestSquad));
        EXPECT_EQ(log.Lines().size(), multiplier > 0 ? 1u : 0u);
        if (multiplier > 0) {
            EXPECT_NE(
                log.Lines()[0].text.find("[GameManager] MultipleForces(2000000000) asks for 5999999997"),
                std::string::npos)
                << log.Lines()[0].text;
        }
    }
}

// Scripts and scene events call through the declared ranges: arguments outside them are
// refused with a message, and nothing changes.
TEST_F(SquadCommandsTest, OperationArgumentsOutsideTheirRangesAreRefused) {
    Squad(2);
    // None of the refused calls asks for 0.5, so any of them taking effect on the time scale would
    // show at the end.
    level_.world().time().timeScale = 0.5f;
    struct Case {
        eng::Component* self;
        const char* method;
        eng::Json args;
        const char* message;
    };
    eng::Component* gun = &Held(0);
    // Each message starts with the position of the bad argument, counted from 0. For 1e39, which
    // is beyond the range of a float, only that position is compared.
    const Case cases[] = {
        {&level_.game(), "SetTimescale", {-1, 1}, "/0: must be at least 0, got -1"},
        {&level_.game(), "SetTimescale", {1, -2}, "/1: must be at least 0, got -2"},
        {&level_.game(), "SetTimescale", {1e39, 1}, "/0: "},
        {&level_.game(), "SetFireRate", {0}, "/0: must be above 0, got 0"},
        {&level_.game(), "SetFireRate", {-0.5}, "/0: must be above 0, got -0.5"},
        {&level_.game(), "AddMin", {2, 2147483647}, "/1: must be 0 to 1000000, got 2147483647"},
        {&level_.game(), "AddMin", {-1, 3}, "/0: must be at least 0, got -1"},
        {gun, "ActiveFireRateBoost", {1, 0}, "/1: must be above 0, got 0"},
        {gun, "ActiveFireRateBoost", {-1, 2}, "/0: must be at least 0, got -1"},
    };
    const float minFireRate = Held(0).minFireRate;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.args.dump());
        const eng::MethodInfo* m = c.self->type().FindMethod(c.method);
        ASSERT_NE(m, nullptr);
        // A status that tests true carries an error, so a refusal is true here and an accepted
        // call is false, as at the end of this test.
        eng::ReadStatus s = m->check(c.args);
        ASSERT_TRUE(s) << "the check at load refuses it too";
        // The call must refuse by itself as well, without relying on an earlier check.
        s = m->call(*c.self, c.args);
        ASSERT_TRUE(s);
        EXPECT_NE((s->path + ": " + s->reason).find(c.message), std::string::npos)
            << s->path << ": " << s->reason;
    }
    // Two seconds of frames, so that a time scale change or a fire rate boost started by mistake
    // would have time to show.
    for (int i = 0; i < 120; ++i) level_.Frame();
    EXPECT_EQ(level_.world().time().timeScale, 0.5f);
    EXPECT_EQ(Held(0).minFireRate, minFireRate);
    EXPECT_NE(level_.member(0).AcitveGun(), GunType::Min);
    // The edges themselves are taken.
    EXPECT_FALSE(level_.game().type().FindMethod("AddMin")->call(level_.game(), {0, 1000000}));
    // Zero is allowed for both arguments here, whereas SetFireRate above needs a value greater
    // than 0.
    EXPECT_FALSE(level_.game().type().FindMethod("SetTimescale")->call(level_.game(), {0, 0}));
}

TEST_F(SquadCommandsTest, AddMinSkipsHoldersAndStopsAtTheAmount) {
    Squad(4);
    level_.member(0).SwitchGun(GunType::Min);
    // The amount counts members switched, not members looked at: member 0 already holds the gun,
    // so 1, 2 and 3 are served and 4 is left out.
    level_.game().AddMin(3, 10);
    EXPECT_EQ(level_.member(0).AcitveGun(), GunType::Min);
    // The cast to a reference throws if the gun is of another class, so it also checks what the
    // member holds.
    EXPECT_EQ(dynamic_cast<Min_Gun&>(Held(0)).ammo, 0) << "a holder is skipped and gets nothing";
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(level_.member(i).AcitveGun(), GunType::Min) << i;
        EXPECT_EQ(dynamic_cast<Min_Gun&>(Held(i)).ammo, 10) << i;
    }
    EXPECT_NE(level_.member(4).AcitveGun(), GunType::Min) << "the fourth keeps its gun";
}

TEST_F(SquadCommandsTest, AddMinForMoreThanTheSquadSwitchesWhatItFinds) {
    Squad(2);
    level_.game().AddMin(10, 5);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(dynamic_cast<Min_Gun&>(Held(i)).ammo, 5) << i;
    level_.game().AddMin(0, 5);
    // A direct C++ call doesn't pass through the range check of the method table, so here -1
    // reaches AddMin itself, which has to cope with it.
    level_.game().AddMin(-1, 5);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(dynamic_cast<Min_Gun&>(Held(i)).ammo, 5) << "no amount, nothing";
}

TEST_F(SquadCommandsTest, FireRateCompoundsOnTheHeldGunOnly) {
    Squad(2);
    level_.game().SwitchAllPlayersGun(GunType::Rifle);
    level_.game().SetFireRate(0.5f);
    level_.game().SetFireRate(0.5f);
    for (size_t i = 0; i < 3; ++i) {
        // The argument multiplies the current rates, so two calls with 0.5 leave a quarter: 0.2
        // becomes 0.1 and then 0.05.
        EXPECT_FLOAT_EQ(Held(i).minFireRate, 0.2f / 4) << i;
        EXPECT_FLOAT_EQ(Held(i).maxFireRate, 0.3f / 4) << i;
    }
    level_.game().SwitchAllPlayersGun(GunType::Pistol);
    // 0.4 and 0.6 are the Pistol template's values in the test level.
    EXPECT_FLOAT_EQ(Held(1).minFireRate, 0.4f) << "the other guns keep their rates";
    EXPECT_FLOAT_EQ(Held(1).maxFireRate, 0.6f);
}

TEST_F(SquadCommandsTest, BulletTypeChangesTheHeldGunsPool) {
    Squad(2);
    level_.game().SetBulletType("FireBullet");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Held(i).bulletTag, "FireBullet") << i;
    // The tag belongs to the gun, not to the member, so the next gun brings its own from its
    // template.
    level_.game().SwitchAllPlayersGun(GunType::Bazooka);
    EXPECT_EQ(Held(1).bulletTag, "Rocket");
}

TEST_F(SquadCommandsTest, ShieldGoesUpOnFollowersOnly) {
    Squad(2);
    level_.game().SetShield();
    EXPECT_FALSE(level_.member(0).hasShield);
    EXPECT_TRUE(level_.member(1).hasShield);
    EXPECT_TRUE(level_.member(2).hasShield);
}

TEST_F(SquadCommandsTest, BazookaPeriodGivesEveryoneTheLeadersFormerGunBack) {
    Squad(2);
    level_.game().SwitchAllPlayersGun(GunType::Rifle);
    level_.game().SwitchGunsToBazooka();
    EXPECT_EQ(level_.game().TempPlayerGun(), GunType::Rifle);
    // This follower never held a rifle. It gets one below because a single remembered gun, the
    // leader's, is handed to everybody.
    level_.formation().SpawnFollower({0, 0, 0}, {0, 0, 0});  // joins during the period
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(level_.member(i).AcitveGun(), GunType::Bazooka) << i;
    level_.game().SwitchBazookaToGun();
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(level_.member(i).AcitveGun(), GunType::Rifle) << i;
}

TEST_F(SquadCommandsTest, CommandsOnAnEmptyRegistryDoNothing) {
    // Without a leader there is no gun to remember, so TempPlayerGun still reports Pistol at the
    // end.
    level_.data().allPlayers.clear();
    GameManager& game = level_.game();
    game.SwitchGunsToBazooka();
    game.SetShield();
    game.SetFireRate(0.5f);
    game.AddMin(2, 2);
    EXPECT_EQ(game.TempPlayerGun(), GunType::Pistol);
}

// --- super powers ---

TEST_F(SquadCommandsTest, ArmedStrikeFiresOnceOnTheFirstHeldTouch) {
    for (SuperPowerState strike : {SuperPowerState::WeightDrop, SuperPowerState::Missile}) {
        TestLevel level;
        level.Load();
        level.Frame();
        GameManager& game = level.game();
        eng::World& world = level.world();
        world.time().timeScale = 1;
        if (strike == SuperPowerState::WeightDrop)
            game.ActiveWeightDropSuperPower();
        else
            game.ActiveMissileSuperPower();
        EXPECT_EQ(game.currentSuperPower, strike);
        EXPECT_TRUE(game.IsInSuperPower());
        EXPECT_TRUE(level.Object("hint").activeSelf()) << "aiming hint shown";
        // One second at 60 frames plus one frame to spare. The slowdown has to run on real time:
        // measured in game time it would stretch as the scale falls and not be done by now.
        level.Frame(61);
        EXPECT_FLOAT_EQ(world.time().timeScale, 0.025f) << "slowed over a second";
        level.Frame(10);
        EXPECT_TRUE(game.IsInSuperPower()) << "waits for a touch";

        // Input goes in this order: begin the input frame, set pointer and button, then run the
        // frame that reads them.
        world.input().BeginFrame();
        world.input().SetPointer({540, 960});
        world.input().SetButton(0, true);
        level.Frame();
        EXPECT_FALSE(game.IsInSuperPower());
        EXPECT_FALSE(level.Object("hint").activeSelf());
        EXPECT_EQ(game.currentSuperPower, strike) << "the last strike is remembered";
        // Taken after the strike has started its own tweens. The button is never released below,
        // so a strike fired for each held frame would raise the count, while tweens that end may
        // lower it.
        const size_t tweens = world.tweens().activeCount();
        for (int i = 0; i < 5; ++i) {
            world.input().BeginFrame();
            level.Frame();  // still held
        }
        EXPECT_LE(world.tweens().activeCount(), tweens) << "one touch, one strike";
        level.Frame(121);
        EXPECT_FLOAT_EQ(world.time().timeScale, 1) << "back to full speed over two seconds";
    }
}

TEST_F(SquadCommandsTest, AimFindsTheGroundUnderThePointerOrTheOrigin) {
    eng::World& world = level_.world();
    // The main camera shows the rig's virtual camera: 10 up and 15 behind, looking down by 20 degrees.
    const eng::Camera& camera = *world.mainCamera();
    // The rig stands at (3, 0, 5) turned by 90 degrees, so the holder's 15 units back lie along
    // negative x: 3 - 15 = -12, at height 10.
    ASSERT_LT(glm::distance(camera.transform().position(), eng::Vec3(-12, 10, 5)), 1e-3f);
    // The ground plane is y = 0: where the camera's ray through the pixel meets it.
    auto groundUnder = [&](eng::Vec2 pixel) {
        eng::Ray ray = camera.ScreenPointToRay(pixel);
        // Solves origin.y + t * direction.y = 0 for t; a ray from height 10 falling 0.5 per unit
        // lands at t = 20. It needs a ray that points down, as those of the three pixels below do.
        return ray.At(-ray.origin.y / ray.direction.y);
    };
    const eng::Vec2 pixels[] = {{540, 960}, {100, 300}, {1000, 1200}};
    for (eng::Vec2 pixel : pixels) {
        world.input().SetPointer(pixel);
        const eng::Vec3 got = level_.game().AimPoint();
        EXPECT_LT(glm::distance(got, groundUnder(pixel)), 1e-2f) << pixel.x << ", " << pixel.y;
    }
    // Past the wall (not ground) the ray goes on to the ground beyond it.
    world.input().SetPointer({540, 1310});
    EXPECT_GT(level_.game().AimPoint().x, 40);
    // Into the sky: no ground within reach, so the origin.
    world.input().SetPointer({540, 1910});
    EXPECT_EQ(level_.game().AimPoint(), eng::Vec3(0));
}

TEST_F(SquadCommandsTest, SweepingStrikesOnlyTouchTheTimeScale) {
    GameManager& game = level_.game();
    eng::World& world = level_.world();
    world.time().timeScale = 1;
    game.ActiveHellBladeSuperPower();
    EXPECT_FALSE(game.IsInSuperPower());
    EXPECT_EQ(game.currentSuperPower, SuperPowerState::None);
    level_.Frame(61);
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.05f);
    game.DeactiveHellBladeSuperPower();
    // A quarter of a second plus one frame, much shorter than the two seconds an aimed strike
    // takes to return to full speed.
    level_.Frame(16);
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);

    // No frame runs from here on, so no tween can end and the count moves only by what the calls
    // start: none going in, one coming out.
    const size_t tweens = world.tweens().activeCount();
    game.ActiveTimberDropSuperPower();
    EXPECT_EQ(world.tweens().activeCount(), tweens) << "the timber flies at full speed";
    game.DeactiveTimberDropSuperPower();
    EXPECT_EQ(world.tweens().activeCount(), tweens + 1);
}

}  // namespace
