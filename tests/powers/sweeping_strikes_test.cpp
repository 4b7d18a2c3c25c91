// The timber and the hell blade sweeping back along the level's first straight: their blows, the
// timber's kill limit, their lifetimes and the slow motion around their hits.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "powers/hell_blade.h"
#include "powers/hell_blade_launcher.h"
#include "powers/strike_support.h"
#include "powers/timber.h"
#include "powers/timber_launcher.h"
#include "powers_level.h"

namespace {

using powers_test::PowersLevel;

// An idle countdown starts at the largest int and loses only the running frame count each frame.
constexpr int kIdle = INT_MAX / 2;

// The rig stands at (3, 0, 5) facing +x: the strikes start ahead of it and sweep towards -x.
class SweepingStrikesTest : public PowersLevel {
  protected:
    Timber& LaunchTimber() {
        Timber* timber = game().timberLauncher.Get()->LaunchTimber();
        EXPECT_NE(timber, nullptr);
        return *timber;
    }
    HellBlade& LaunchBlade() {
        HellBlade* blade = game().hellBladeLauncher.Get()->LaunchHellBlade();
        EXPECT_NE(blade, nullptr);
        return *blade;
    }
    // An enemy standing on the straight at x.
    template <class E = Normal_Enemy>
    E& EnemyAt(float x, float maxHealth = 4) {
        return AddEnemy<E>("Enemy at " + std::to_string(x), eng::Vec3(x, 0.9f, 5), maxHealth);
    }
    // Frames until the reference empties (or a cap); returns whether it did.
    template <class T>
    bool RunUntilGone(const eng::Ref<T>& strike, int cap = 20000) {
        for (int i = 0; i < cap && strike; ++i) Frames(1);
        return !strike;
    }
};

TEST(SlowMotionCountdown, TheRunningFrameCountComesOffEachFrame) {
    const struct {
        int countdown;
        uint64_t frameCount;
        bool ends;
        int left;
    } rows[] = {
        {INT_MAX, 100, false, INT_MAX - 100},   // idle: far from 0
        {60, 60, false, 0},                     // reaching 0 is not below it
        {60, 61, true, INT_MAX},                // a kill's 60 ends at once after 60 frames
        {60, 20, false, 40},                    // early in the run it takes a few frames
        {0, 1, true, INT_MAX},                  // the kill limit's 0 ends on the next frame
        {5, uint64_t(1) << 40, true, INT_MAX},  // a frame count past the int range does not wrap
    };
    for (const auto& row : rows) {
        int countdown = row.countdown;
        EXPECT_EQ(strikes::CountDownSlowMo(countdown, row.frameCount), row.ends) << row.countdown;
        EXPECT_EQ(countdown, row.left) << row.countdown;
    }
}

TEST_F(SweepingStrikesTest, ABlowIsFullHealthHalvedForTitans) {
    Normal_Enemy& grunt = EnemyAt(0);
    Titan_Enemy& titan = EnemyAt<Titan_Enemy>(-3, 20);
    const eng::Ref<Titan_Enemy> titanRef = &titan;  // a dead titan is destroyed where it fell
    eng::Ref<Timber> timber = &LaunchTimber();
    ASSERT_TRUE(RunUntilGone(timber));
    EXPECT_FALSE(grunt.isAlive) << "one blow kills";
    EXPECT_TRUE(titan.isAlive);
    EXPECT_FLOAT_EQ(titan.currentHealth, 10) << "half its full health";

    eng::Ref<HellBlade> blade = &LaunchBlade();
    ASSERT_TRUE(RunUntilGone(blade));
    EXPECT_TRUE(!titanRef.Get() || !titanRef->isAlive) << "a second blow, from any strike, finishes it";
}

// The limit of 40 lets the log strike 41 enemies; the next contact of any kind strikes nothing
// and ends the log.
TEST_F(SweepingStrikesTest, TheTimberStrikes41EnemiesThenEndsOnTheNextContact) {
    for (bool enemyAfterLimit : {true, false}) {
        SCOPED_TRACE(enemyAfterLimit ? "an enemy comes next" : "a post comes next");
        std::vector<Normal_Enemy*> struck;
        for (int i = 0; i < 41; ++i) struck.push_back(&EnemyAt(6 - 0.5f * static_cast<float>(i)));
        const float next = 6 - 0.5f * 41;
        Normal_Enemy* spared = enemyAfterLimit ? &EnemyAt(next) : nullptr;
        if (!enemyAfterLimit) AddPost("Post", eng::Vec3(next, 1, 5));
        Normal_Enemy& beyond = EnemyAt(next - 3);

        eng::Ref<Timber> timber = &LaunchTimber();
        ASSERT_TRUE(RunUntilGone(timber));
        EXPECT_EQ(std::count_if(struck.begin(), struck.end(), [](Normal_Enemy* e) { return !e->isAlive; }),
                  41);
        if (spared) {
            EXPECT_TRUE(spared->isAlive);
            EXPECT_FLOAT_EQ(spared->currentHealth, spared->InitHealth())
                << "the contact after the limit deals nothing";
        }
        EXPECT_TRUE(beyond.isAlive) << "the log ended before it got there";
        Frames(30);
        EXPECT_FLOAT_EQ(world.time().timeScale, 1) << "eased back as it went";
        for (Normal_Enemy* e : struck) world.Destroy(e->entity());
        if (spared) world.Destroy(spared->entity());
        if (eng::Entity* post = world.FindByName("Post")) world.Destroy(*post);
        world.Destroy(beyond.entity());
        Frames(1);
    }
}

// Hits never slow a strike: the distance swept is its speed times the game time passed.
TEST_F(SweepingStrikesTest, StrikesSweepAtTheirOwnSpeedWhateverTheyHit) {
    for (int i = 0; i < 6; ++i) EnemyAt<Titan_Enemy>(5 - 1.5f * static_cast<float>(i), 100);
    AddPost("Member", eng::Vec3(0, 1, 5)).SetTag("Player");
    Timber& timber = LaunchTimber();
    HellBlade& blade = LaunchBlade();
    const eng::Vec3 timberFrom = timber.transform().position(), bladeFrom = blade.transform().position();
    const double from = world.time().time;
    while (world.time().time - from < 3) Frames(1);
    const float swept = 6 * static_cast<float>(world.time().time - from);
    ASSERT_GT(swept, 10) << "both have passed all six titans";
    EXPECT_LT(glm::distance(timber.transform().position(), timberFrom - eng::Vec3(swept, 0, 0)), 1e-3f);
    EXPECT_LT(glm::distance(blade.transform().position(), bladeFrom - eng::Vec3(swept, 0, 0)), 1e-3f);
    EXPECT_EQ(timber.killCount, 6) << "the member counts for nothing";
}

// Both live 20 s of game time; as it goes the log eases the time scale to 1, the blade leaves it.
TEST_F(SweepingStrikesTest, StrikesLiveTwentyGameSecondsAndOnlyTheLogRestoresTheTimeScale) {
    for (bool isTimber : {true, false}) {
        SCOPED_TRACE(isTimber ? "timber" : "hell blade");
        eng::Ref<eng::Component> strike;
        if (isTimber)
            strike = &LaunchTimber();
        else
            strike = &LaunchBlade();
        world.time().timeScale = 0.5f;
        const double from = world.time().time;
        while (strike && world.time().time - from < 19.9) Frames(1);
        EXPECT_TRUE(strike) << "alive at 19.9 s";
        Frames(12);  // 0.1 game seconds
        EXPECT_FALSE(strike) << "gone after 20 s";
        Frames(12);
        EXPECT_FLOAT_EQ(world.time().timeScale, isTimber ? 1 : 0.5f);
        world.time().timeScale = 1;
    }
}

TEST_F(SweepingStrikesTest, TheTimberAsksForSlowMotionOnItsFirstKillOnly) {
    Frames(70);  // past 60 frames of the run, a kill's countdown ends on the next frame
    Normal_Enemy& first = EnemyAt(6);
    Normal_Enemy& second = EnemyAt(-8);
    Timber& timber = LaunchTimber();
    while (first.isAlive) Frames(1);
    EXPECT_FALSE(timber.slowMotionStart);
    Frames(1);
    EXPECT_GT(timber.currentSlowMoFrame, kIdle) << "the kill's countdown has run out: idle again";
    // The restore that the countdown starts owns the time scale from then on: the first kill's
    // slow-down, replaced before its first step, leaves the scale where it was.
    for (int i = 0; i < 20; ++i) Frames(1);
    EXPECT_FLOAT_EQ(world.time().timeScale, 1) << "back to 1 within a quarter second";

    float lowest = 1;
    while (second.isAlive) Frames(1), lowest = std::min(lowest, world.time().timeScale);
    for (int i = 0; i < 20; ++i) Frames(1), lowest = std::min(lowest, world.time().timeScale);
    EXPECT_FLOAT_EQ(lowest, 1) << "later kills bring no slow motion";
}

TEST_F(SweepingStrikesTest, TheBladeEasesTheSlowMotionOutAfterEachHit) {
    Frames(70);
    Normal_Enemy& enemy = EnemyAt(0);
    HellBlade& blade = LaunchBlade();
    world.time().timeScale = 0.05f;  // where the game manager's ease leaves it
    while (enemy.isAlive) Frames(1);
    Frames(20);
    EXPECT_GT(blade.currentSlowMoFrame, kIdle);
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
}

}  // namespace
