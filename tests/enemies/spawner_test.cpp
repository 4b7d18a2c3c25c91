// Spawners: the adaptive delay against the squad's target density, its bounds and suspension,
// the countdown with its first frame and limit, and what one spawn does to the enemy it takes.
#include "enemies/spawner_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/persist/save_temp_dir.h"
#include "enemies/dynamic_spawner.h"
#include "enemies/enemy_spawner.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/mathx.h"
#include "platform/persist/default_save.h"
#include "runner_fixture.h"

namespace runner_testing {
namespace {

using eng::Vec2;
using eng::Vec3;

// Adds control over the sight list to the shared runner fixture, so that a case can state how many
// spawned and placed enemies are in view without building that many objects.
class SpawnerTest : public RunnerFixture {
  protected:
    // Fills the sight list with `spawned` entries of spawned enemies and `placed` entries of an
    // enemy placed in the level. A few enemies stand for all entries: an enemy listed twice
    // counts twice.
    void FillSight(int spawned, int placed) {
        if (!spawnedEnemy) {
            spawnedEnemy = &MakeEnemy("Spawned", Vec3(300, 0, 0));
            spawnedEnemy->spawned = true;
            placedEnemy = &MakeEnemy("Placed", Vec3(300, 0, 5));
        }
        // The list is rebuilt for each case. Without the clear, the counts of earlier rows would
        // add up and shift the density of the later ones.
        sight->inSightEnemies.clear();
        for (int i = 0; i < spawned; ++i) sight->inSightEnemies.emplace_back(spawnedEnemy);
        for (int i = 0; i < placed; ++i) sight->inSightEnemies.emplace_back(placedEnemy);
    }

    // Null until the first FillSight. The world owns both enemies; these pointers only refer to
    // them.
    Normal_Enemy* spawnedEnemy = nullptr;
    Normal_Enemy* placedEnemy = nullptr;
};

TEST_F(SpawnerTest, TheDelayRangeFollowsTheSpawnedEnemiesInSightAgainstTheSquadsTarget) {
    struct Case {
        const char* what;
        int squad;
        float perMember;
        float levelFactor;
        int spawnedInSight;
        int placedInSight;
        Vec2 base;
        float minDelay, maxDelay;
        bool horde, suspended;
        Vec2 range;
    };
    // The base range is scaled by spawned / k and then checked against the bounds. With 35
    // spawned, 35 / 70 = 0.5 turns {2, 4} into {1, 2}; a minimum of 1.5 lies above the low end, so
    // both ends become 1.5. With 105 spawned the factor is 1.5, giving {3, 6}; 6 exceeds the
    // maximum of 5, so both ends become 5. In the row with {1, 10} and bounds 2 and 5 both checks
    // apply, and the maximum wins.
    const Case cases[] = {
        // k = enemyPerFriend x squad x level factor: 7 x 10 x 1 = 70 unless said otherwise.
        {"half the target: half the base range", 10, 7, 1, 35, 0, {2, 4}, 0, 100, true, false, {1, 2}},
        {"on target: the base range", 10, 7, 1, 70, 0, {2, 4}, 0, 100, true, false, {2, 4}},
        {"twice the target: twice the base range", 10, 7, 1, 140, 0, {2, 4}, 0, 100, true, false, {4, 8}},
        {"enemies placed in the level do not count", 10, 7, 1, 35, 50, {2, 4}, 0, 100, true, false, {1, 2}},
        {"a higher level factor raises the target", 10, 7, 2, 70, 0, {2, 4}, 0, 100, true, false, {1, 2}},
        {"a larger squad raises the target", 20, 7, 1, 70, 0, {2, 4}, 0, 100, true, false, {1, 2}},
        {"nothing spawned in sight: (0, 0) raised to the minimum",
         10,
         7,
         1,
         0,
         0,
         {2, 4},
         0.5f,
         100,
         true,
         false,
         {0.5f, 0.5f}},
        {"one end below the minimum moves both",
         10,
         7,
         1,
         35,
         0,
         {2, 4},
         1.5f,
         100,
         true,
         false,
         {1.5f, 1.5f}},
        {"one end above the maximum moves both", 10, 7, 1, 105, 0, {2, 4}, 0, 5, true, false, {5, 5}},
        {"one end above, the other below: the maximum", 10, 7, 1, 70, 0, {1, 10}, 2, 5, true, false, {5, 5}},
        {"no horde in sight: the base range", 10, 7, 1, 0, 0, {2, 4}, 0.5f, 100, false, false, {2, 4}},
        {"suspended: the base range even in a horde", 10, 7, 1, 0, 0, {2, 4}, 0.5f, 100, true, true, {2, 4}},
        {"an empty squad: the base range", 0, 7, 1, 0, 0, {2, 4}, 0.5f, 100, true, false, {2, 4}},
        {"no target wanted per member: the base range",
         10,
         0,
         1,
         35,
         0,
         {2, 4},
         0.5f,
         100,
         true,
         false,
         {2, 4}},
    };
    Enemy_Spawner& spawner = MakeSpawner("Spawner", Vec3(0));
    // The spawner's first frame passes before the table runs, so the level factor written for each
    // case is the one the calculation uses.
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // FillSquad adds members, so the squad of the previous case has to go first or the target
        // would grow from row to row.
        data->allPlayers.clear();
        FillSquad(c.squad);
        FillSight(c.spawnedInSight, c.placedInSight);
        sight->hordeInitialized = c.horde;
        spawner.currentLevelFactor = c.levelFactor;
        spawner.enemyPerFriend = c.perMember;
        spawner.mainSpawnDelay = c.base;
        spawner.minSpawnDelay = c.minDelay;
        spawner.maxSpawnDelay = c.maxDelay;
        spawner.suspended = c.suspended;
        // The delay is drawn at random, so one call could land inside a wrong range by luck.
        // Repeating the call also shows that the range is worked out from mainSpawnDelay each
        // time: scaling the last spawnDelay instead would shrink {1, 2} to {0.5, 1} on the second
        // draw.
        for (int draw = 0; draw < 20; ++draw) {
            const float delay = spawner.CalCulateDelay();
            ASSERT_NEAR(spawner.spawnDelay.x, c.range.x, 1e-5f);
            ASSERT_NEAR(spawner.spawnDelay.y, c.range.y, 1e-5f);
            // Where both ends of the range are equal, as in {5, 5}, these two checks pin the delay
            // itself to that value within the tolerance.
            ASSERT_GE(delay, c.range.x - 1e-5f);
            ASSERT_LE(delay, c.range.y + 1e-5f);
        }
    }
}

TEST_F(SpawnerTest, TheCountdownSpawnsOnTheFirstEnabledFrameThenAtEachDelayUpToItsLimit) {
    AddPool("Grunt", MakeEnemyTemplate("Grunt"), 10);
    Enemy_Spawner& limited = MakeSpawner("Limited", Vec3(0));
    // Equal ends take the chance out of the draw, so the frame counts below can be exact.
    limited.spawnDelay = Vec2(0.5f, 0.5f);
    limited.canSpawning = true;
    limited.hasLimit = true;
    limited.spawnLimit = 3;
    // Same delay as the other spawner, but canSpawning is left as it was created.
    Enemy_Spawner& idle = MakeSpawner("Idle", Vec3(5, 0, 0));
    idle.spawnDelay = Vec2(0.5f, 0.5f);

    // The run has not started: spawners count down all the same.
    Frames(1);
    EXPECT_EQ(limited.spawnIndex, 1) << "the countdown starts at the lowest float";
    EXPECT_FLOAT_EQ(limited.currentDelay, 0.5f);
    // Half a second is 30 frames at sixty a second. After 28 frames the second spawn is still due;
    // the 4 frames that follow carry the countdown past the mark, with a margin of two frames on
    // either side for rounding.
    Frames(28);
    EXPECT_EQ(limited.spawnIndex, 1);
    Frames(4);
    EXPECT_EQ(limited.spawnIndex, 2) << "half a second later";
    // Sixty frames are two delays long, but the limit of 3 leaves room for one more spawn.
    Frames(60);
    EXPECT_EQ(limited.spawnIndex, 3);
    // Another 120 frames would be four delays, enough to show a countdown that was still running.
    Frames(120);
    EXPECT_EQ(limited.spawnIndex, 3) << "the limit stops the countdown for good";
    EXPECT_EQ(idle.spawnIndex, 0) << "a spawner not enabled never spawns";

    // A start still spawns one at once, limit or not; enabling starts the countdown.
    limited.StartSpawning();
    // The direct start takes the count to 4, past spawnLimit, so spawnIndex can exceed the limit
    // and should not be assumed to stop there.
    EXPECT_EQ(limited.spawnIndex, 4);
    // The idle spawner's countdown has not run during all these frames, so it still holds its
    // starting value and is due in the first frame after enabling.
    idle.canSpawning = true;
    Frames(1);
    EXPECT_EQ(idle.spawnIndex, 1);
}

TEST_F(SpawnerTest, TheRunsStartSpawnsOnceFromEachEnabledSpawner) {
    AddPool("Grunt", MakeEnemyTemplate("Grunt"), 10);
    Enemy_Spawner& on = MakeSpawner("On", Vec3(0));
    // A delay of 100 seconds cannot run out within the few frames of this test, so any second
    // spawn would have to come from somewhere other than a finished countdown.
    on.spawnDelay = Vec2(100, 100);
    Enemy_Spawner& off = MakeSpawner("Off", Vec3(5, 0, 0));
    Frames(1);
    on.canSpawning = true;  // enabled after its first frame: the countdown has not run yet
    gm->OnStart.Raise();
    EXPECT_EQ(on.spawnIndex, 1);
    EXPECT_FLOAT_EQ(on.currentDelay, 100) << "the start drew the next delay";
    EXPECT_EQ(off.spawnIndex, 0);
    // The countdown is enabled now and runs in these frames. Had the start not set currentDelay,
    // it would still be at its starting value and would spawn a second enemy at once.
    Frames(5);
    EXPECT_EQ(on.spawnIndex, 1);
}

TEST_F(SpawnerTest, ASpawnPlacesTheEnemyScatteredAlongOneAxisFacingTheSpawnersWayAndRegistersIt) {
    // Twenty copies are more than the 16 spawns below, so no copy is handed out twice and each
    // spawn adds an entry to the registry.
    AddPool("Grunt", MakeEnemyTemplate("Grunt"), 20);
    eng::Entity& parent = world.Create("Enemies");
    // The parent is off the origin on purpose of the position checks: an enemy placed relative to
    // its parent would end up (-4, 0, 2) away from where it is expected.
    parent.transform().SetPosition(Vec3(-4, 0, 2));
    gm->enemyParent = &parent;
    Dynamic_Spawner& alongX = MakeSpawner<Dynamic_Spawner>("AlongX", Vec3(10, 0, 5), 90);
    Dynamic_Spawner& alongZ = MakeSpawner<Dynamic_Spawner>("AlongZ", Vec3(-6, 1, 30), 180);
    alongZ.axisRandom = AxisRandom::z;
    for (Spawner_Base* s : {static_cast<Spawner_Base*>(&alongX), static_cast<Spawner_Base*>(&alongZ)})
        s->spawnPosOffset = Vec2(-0.5f, 0.5f);
    Frames(1);
    // Starts the registry empty, so the final size counts only the spawns made by the loop.
    data->allEnemies.clear();

    for (Spawner_Base* spawner : {static_cast<Spawner_Base*>(&alongX), static_cast<Spawner_Base*>(&alongZ)}) {
        SCOPED_TRACE(spawner->entity().name());
        const Vec3 at = spawner->transform().position();
        const bool onZ = spawner->axisRandom == AxisRandom::z;
        // Both start values lie outside the offset range of -0.5 to 0.5 and on the wrong side, so
        // the first spawn replaces both.
        float lowest = 1, highest = -1;
        for (int i = 0; i < 8; ++i) {
            // Called directly, so the countdown and canSpawning play no part in what is checked
            // here.
            spawner->InitObject();
            // The newest spawn is read from the end of the registry, which relies on spawning to
            // append.
            Enemy_Base* enemy = data->allEnemies.back().Get();
            ASSERT_NE(enemy, nullptr);
            const Vec3 p = enemy->transform().position();
            const float offset = onZ ? p.z - at.z : p.x - at.x;
            EXPECT_NEAR(onZ ? p.x : p.z, onZ ? at.x : at.z, 1e-4f) << "the other axis is the spawner's";
            EXPECT_NEAR(p.y, at.y, 1e-4f);
            EXPECT_GE(offset, -0.5f - 1e-4f);
            EXPECT_LE(offset, 0.5f + 1e-4f);
            lowest = std::min(lowest, offset);
            highest = std::max(highest, offset);
            // The length of the difference is 0 only when both forward vectors agree in all
            // components, so this compares the full facing for yaws of 90 and 180.
            EXPECT_NEAR(glm::length(enemy->transform().forward() - spawner->transform().forward()), 0, 1e-4f);
            EXPECT_EQ(enemy->entity().parent(), &parent) << "under the game manager's parent, in place";
            EXPECT_TRUE(enemy->spawned);
            EXPECT_TRUE(enemy->isAlive) << "the pool reset it";
        }
        EXPECT_GT(highest - lowest, 0.1f) << "the offset is drawn, not fixed";
    }
    EXPECT_EQ(alongX.spawnIndex, 8);
    // Eight from each of the two spawners: they share one pool and one registry.
    EXPECT_EQ(data->allEnemies.size(), 16u);
}

TEST_F(SpawnerTest, AnEnemyTheRingHandsOutAgainWhileAliveIsListedOnceAndLeavesOnDeath) {
    // A pool of one forces the second spawn to reuse the enemy that is still alive.
    AddPool("Grunt", MakeEnemyTemplate("Grunt"), 1);
    Enemy_Spawner& spawner = MakeSpawner("Spawner", Vec3(0));
    Frames(1);
    spawner.InitObject();
    spawner.InitObject();  // the only copy, still alive, pulled to the spawner again
    ASSERT_EQ(data->allEnemies.size(), 1u);
    EXPECT_EQ(spawner.spawnIndex, 2);
    // The win check waits for an empty registry, so a second entry for the same enemy that
    // outlived its death would block the win.
    data->allEnemies.front()->TakeDamage(100);
    EXPECT_TRUE(data->allEnemies.empty()) << "nothing left behind to hold back the win";
}

TEST_F(SpawnerTest, ATagWithNoPoolSpawnsNothingAndCountsNothing) {
    Enemy_Spawner& spawner = MakeSpawner("Spawner", Vec3(0), 0, "Ghost");
    spawner.canSpawning = true;
    Frames(1);
    // The countdown was due in this frame, so a spawn was attempted. The index counts enemies
    // obtained, not attempts.
    EXPECT_EQ(spawner.spawnIndex, 0);
    EXPECT_TRUE(data->allEnemies.empty());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Pool with tagGhostdoesn't exist!"));
}

TEST_F(SpawnerTest, AFreshCopysFirstSpawnIgnoresTheLevelFactorAndItsLaterSpawnsTakeIt) {
    eng::testing::TempDir dir;
    // The save path is switched before the store exists, so the level set below goes into this
    // test's own directory.
    eng::SetDefaultSavePath(dir / "save.db");
    SaveOrLoadManager& store = world.Create("Store").Add<SaveOrLoadManager>();
    store.SetCurrentLevel(20);  // factor 1.1^2
    // Full health is 10 x the type weight of 2 = 20 before the level factor, and 20 x 1.21 = 24.2
    // with it.
    eng::Entity& prefab = MakeEnemyTemplate("Grunt", 10);
    prefab.Get<Normal_Enemy>()->enemyTypeWeight = 2;
    // With a single copy the second spawn brings back the same object, so the pointer taken after
    // the first spawn can be used to read its health after the second.
    AddPool("Grunt", prefab, 1);
    Enemy_Spawner& spawner = MakeSpawner("Spawner", Vec3(0));
    spawner.spawnDelay = Vec2(1, 1);
    spawner.canSpawning = true;

    Frames(1);
    ASSERT_EQ(spawner.spawnIndex, 1);
    EXPECT_FLOAT_EQ(spawner.currentLevelFactor, 1.21f);
    Enemy_Base* enemy = data->allEnemies.front().Get();
    EXPECT_FLOAT_EQ(enemy->currentHealth, 20) << "its own first frame has not read the factor yet";
    // The delay of 1 second is 60 frames, so 65 frames hold exactly one more spawn.
    Frames(65);
    ASSERT_EQ(spawner.spawnIndex, 2);
    EXPECT_FLOAT_EQ(enemy->currentHealth, 20 * 1.21f);
}

}  // namespace
}  // namespace runner_testing
