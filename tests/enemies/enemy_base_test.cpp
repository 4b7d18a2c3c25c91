/*
 * Drives enemies through spawn, movement, damage, blast and death in a simulated world, and checks
 * health, position, colours and registry membership after a known number of frames. The fixture
 * supplies the shared state: the world, the object pooler, the lists of enemies and players, the
 * sight list and the flag that starts the run. Time passes only through Frames, at 60 steps a
 * second, so waits and distances are written as frame counts. Tests that need a pool register it
 * and run a frame before the first spawn; the others build an enemy directly with MakeEnemy.
 */
#include "enemies/enemy_base.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "../platform/persist/save_temp_dir.h"
#include "flow/anim_curves.h"
#include "flow/save_or_load_manager.h"
#include "platform/persist/default_save.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_slider.h"
#include "powers/super_power_slider.h"
#include "runner_fixture.h"
#include "squad/follower.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

namespace runner_testing {
namespace {

using eng::Vec3;

class EnemyBaseTest : public RunnerFixture {
  protected:
    // The curves store with one explosion arc: up to 2 at half the throw, down to 0 at its end.
    void AddExplosionCurve() {
        eng::Entity& e = world.Create("Curves");
        // The entity stays inactive until its curves are filled in, so activation never meets an
        // empty store.
        e.SetActive(false);
        AnimCurves& curves = e.Add<AnimCurves>();
        eng::NullReadContext ctx;
        // An ASSERT that fails here leaves only this helper, before the entity is switched on; the
        // calling test carries on.
        ASSERT_FALSE(eng::SetField(
            curves, "explosionCurves",
            eng::Json::parse(R"([{"keys": [[0, 0, 0, 0], [0.5, 2, 0, 0], [1, 0, 0, 0]]}])"), ctx));
        e.SetActive(true);
    }
};

// Full health is maxHealth * enemyTypeWeight * level factor. The first spawn still uses a factor
// of 1, giving 10 * 2 = 20; the next one uses 1.21, giving 24.2.
TEST_F(EnemyBaseTest, FullHealthTakesTheLevelFactorFromTheSpawnAfterTheFirstFrame) {
    eng::testing::TempDir dir;
    eng::SetDefaultSavePath(dir / "save.db");
    SaveOrLoadManager& store = world.Create("Store").Add<SaveOrLoadManager>();
    store.SetCurrentLevel(20);  // factor 1.1^2

    eng::Entity& prefab = world.CreateTemplate("Grunt");
    prefab.Add<eng::BoxCollider>();
    Normal_Enemy& proto = prefab.Add<Normal_Enemy>();
    proto.maxHealth = 10;
    proto.enemyTypeWeight = 2;
    // A pool of one makes the second spawn hand out the same enemy, so the pointer taken from the
    // first spawn shows the new health.
    AddPool("Grunt", prefab, 1);
    Frames(1);

    eng::Entity* first = pooler->SpawnFromPool("Grunt", Vec3(0), eng::Quat(1, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    Normal_Enemy* enemy = first->Get<Normal_Enemy>();
    // Fresh from the pool: its before-first-frame step has not read the factor yet.
    EXPECT_FLOAT_EQ(enemy->currentHealth, 20);
    EXPECT_FLOAT_EQ(enemy->InitHealth(), 20);
    Frames(1);
    EXPECT_FLOAT_EQ(enemy->currentLevelFactor, 1.21f);
    EXPECT_FLOAT_EQ(enemy->currentHealth, 20) << "the factor waits for the next spawn";
    pooler->SpawnFromPool("Grunt", Vec3(0), eng::Quat(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(enemy->currentHealth, 20 * 1.21f);
    EXPECT_FLOAT_EQ(enemy->InitHealth(), 20 * 1.21f);
}

TEST_F(EnemyBaseTest, DamageKillsOnlyWhenNothingStrictlyPositiveIsLeft) {
    struct Case {
        const char* what;
        std::vector<float> hits;
        float healthLeft;
    };
    // Each enemy starts with 3 health. Hits of 1 and 1 leave 1 and a live enemy; a hit of 5 must
    // stop at 0 rather than -2, and hits after death must not move it from there.
    const Case cases[] = {
        {"two small hits", {1, 1}, 1},
        {"exactly the health", {3}, 0},
        {"the rest exactly", {2, 1}, 0},
        {"more than the health", {5}, 0},
        {"hits after death are ignored", {3, 1, 7}, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new enemy for each case keeps damage from carrying over to the next.
        Normal_Enemy& enemy = MakeEnemy("E" + std::to_string(i++), Vec3(0), 3);
        for (float hit : c.hits) enemy.TakeDamage(hit);
        EXPECT_FLOAT_EQ(enemy.currentHealth, c.healthLeft);
        EXPECT_EQ(enemy.isAlive, c.healthLeft > 0);
    }
}

TEST_F(EnemyBaseTest, DeathLeavesTheRegistriesShowsItAndReturnsToThePoolAfterTwiceTheClipCount) {
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0), 2);
    // The effect starts switched off and with playOnAwake false, so finding it active and playing
    // later can only come from the death.
    eng::Entity& blood = world.Create("Blood", &enemy.entity());
    blood.SetActive(false);
    enemy.bloodParticle = &blood.Add<eng::ParticleEffect>();
    enemy.bloodParticle->playOnAwake = false;
    Normal_Enemy& other = MakeEnemy("Other", Vec3(5, 0, 0));
    // The dying enemy is listed twice on purpose: death has to remove both entries and leave the
    // other enemy in place.
    sight->inSightEnemies = {&enemy, &other, &enemy};
    eng::Entity& parent = world.Create("Enemies");
    enemy.transform().SetParent(&parent.transform());
    // Moving the parent makes the enemy's local and world positions differ, so leaving the parent
    // without keeping the world position would show as a jump of 1 along x.
    parent.transform().SetPosition(Vec3(1, 0, 0));
    const Vec3 worldPos = enemy.transform().position();

    enemy.TakeDamage(2);
    EXPECT_FALSE(enemy.isAlive);
    EXPECT_FALSE(enemy.canMove);
    EXPECT_FALSE(enemy.coll->enabled());
    EXPECT_EQ(data->allEnemies, (std::vector<eng::Ref<Enemy_Base>>{&other}));
    EXPECT_EQ(sight->inSightEnemies, (std::vector<eng::Ref<Enemy_Base>>{&other}));
    EXPECT_EQ(enemy.entity().parent(), nullptr) << "a normal enemy leaves its parent";
    EXPECT_EQ(enemy.transform().position(), worldPos);
    for (const eng::Color& m : enemy.skinnedMesh->materials) EXPECT_EQ(m, enemy.dieColor);
    EXPECT_TRUE(enemy.entity().Get<eng::Animator>()->IsTriggerSet("Die"));
    EXPECT_TRUE(blood.activeSelf());
    EXPECT_TRUE(enemy.bloodParticle->isPlaying());

    // One clip plays on layer 0, so the enemy waits 2 seconds.
    Frames(115);
    // Two seconds are 120 frames: at 115 the enemy must still be shown, and at 125 it must be
    // gone.
    EXPECT_TRUE(enemy.entity().activeSelf());
    Frames(10);
    EXPECT_FALSE(enemy.entity().activeSelf());
    EXPECT_FALSE(blood.activeSelf());
}

TEST_F(EnemyBaseTest, AnEnemyHandedOutAgainWhileDyingStaysInPlay) {
    eng::Entity& prefab = MakeEnemyTemplate("Grunt", 2);
    AddPool("Grunt", prefab, 1);
    Frames(1);
    eng::Entity* first = pooler->SpawnFromPool("Grunt", Vec3(0), eng::Quat(1, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    Enemy_Base& enemy = *first->Get<Enemy_Base>();
    Frames(1);
    enemy.TakeDamage(100);
    ASSERT_FALSE(enemy.isAlive);
    Frames(30);  // dying: its switch-off is two seconds away
    ASSERT_EQ(pooler->SpawnFromPool("Grunt", Vec3(0, 0, 5), eng::Quat(1, 0, 0, 0)), first) << "a pool of one";
    EXPECT_TRUE(enemy.isAlive);
    // With the 30 frames before the respawn this makes 210 since the death, well past the 120 at
    // which the old switch-off was due.
    Frames(180);
    EXPECT_TRUE(first->activeSelf()) << "the old death does not switch the new enemy off";
    EXPECT_TRUE(enemy.isAlive);
}

TEST_F(EnemyBaseTest, ADeathCreditsTheMeterOneHundredthOnce) {
    eng::Entity& ui = world.Create("UI");
    // The tree is wired while inactive, so the manager and the meter wake with their references
    // already in place.
    ui.SetActive(false);
    KT::UI::UI_Manager& manager = ui.Add<KT::UI::UI_Manager>();
    eng::Entity& hudObject = world.Create("HUD", &ui);
    HUDPage& hud = hudObject.Add<HUDPage>();
    eng::Entity& meterObject = world.Create("Meter", &hudObject);
    eng::Slider& bar = meterObject.Add<eng::Slider>();
    bar.SetMaxValue(5);
    SuperPower_Slider& meter = meterObject.Add<SuperPower_Slider>();
    meter.spSlider = &bar;
    hud.superPowerManager = &meter;
    ui.SetActive(true);
    ASSERT_EQ(manager.HUDPage.Get(), &hud);

    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0), 1);
    enemy.TakeDamage(1);
    enemy.Die();  // a second death, as from a blast in the same frame, credits nothing more
    // The credit is 0.01 in the bar's own units, not a hundredth of its maximum of 5, which would
    // be 0.05. A second credit would read 0.02.
    EXPECT_FLOAT_EQ(bar.value(), 0.01f);
}

TEST_F(EnemyBaseTest, RunsAlongItsFacingOnlyWhileTheRunIsStarted) {
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0));
    enemy.enemySpeed = 6;
    enemy.transform().SetEulerAngles(Vec3(0, 90, 0));  // facing +x
    Frames(10);
    EXPECT_EQ(enemy.transform().position(), Vec3(0));
    gm->gameStarted = true;
    Frames(30);
    // Speed 6 for 30 frames, half a second, covers 3 units.
    EXPECT_NEAR(enemy.transform().position().x, 3, 1e-4);
    EXPECT_NEAR(enemy.transform().position().z, 0, 1e-4);
    EXPECT_NEAR(enemy.transform().eulerAngles().y, 90, 1e-3) << "moving never turns it";
}

TEST_F(EnemyBaseTest, AChasingEnemyHeadsForARandomMemberEachFrame) {
    // The three directions from the start are far apart, and the enemy drifts at most 0.3 units in
    // 30 frames, so a step can match only one member.
    const Vec3 spots[] = {Vec3(10, 0, 0), Vec3(-10, 0, 0), Vec3(0, 0, 10)};
    for (const Vec3& at : spots) {
        eng::Entity& m = world.Create("Member");
        m.transform().SetPosition(at);
        data->allPlayers.emplace_back(&m.Add<Follower>());
    }
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0));
    enemy.enemySpeed = 0.6f;
    enemy.canChase = true;
    gm->gameStarted = true;
    std::set<int> chosen;
    for (int frame = 0; frame < 30; ++frame) {
        const Vec3 before = enemy.transform().position();
        Frames(1);
        const Vec3 step = enemy.transform().position() - before;
        // Speed 0.6 over a sixtieth of a second is a step of 0.01, whichever member is chosen.
        ASSERT_NEAR(glm::length(step), 0.01f, 1e-4f);
        int target = -1;
        // Comparing unit vectors ignores distance. They are taken from the position before the
        // step, since the enemy is no longer at the origin after the first frame.
        for (int k = 0; k < 3; ++k)
            if (glm::length(glm::normalize(spots[k] - before) - glm::normalize(step)) < 1e-3f) target = k;
        ASSERT_NE(target, -1) << "each step heads straight for one member";
        chosen.insert(target);
    }
    // Thirty even, independent picks would miss one of the three members about 16 times in a
    // million.
    EXPECT_EQ(chosen.size(), 3u);

    data->allPlayers.clear();
    const Vec3 before = enemy.transform().position();
    Frames(5);
    EXPECT_EQ(enemy.transform().position(), before) << "no member to chase: it stays";
}

TEST_F(EnemyBaseTest, ABlastThrowsItAwayWithItsColliderOffThenKillsItBlack) {
    AddExplosionCurve();
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(3, 1, 4), 100);
    enemy.explodeTime = 0.5f;
    enemy.explodeSpeed = 5;
    gm->gameStarted = true;
    // The blast is 6 units above the enemy, but height is dropped: the offset (3, 0, 4) has length
    // 5, which gives the direction (0.6, 0, 0.8).
    enemy.DoExplosionAim(Vec3(0, 7, 0));
    EXPECT_TRUE(enemy.entity().Get<eng::Animator>()->IsTriggerSet("Fall"));
    EXPECT_NEAR(glm::length(enemy.expJahat - Vec3(0.6f, 0, 0.8f)), 0, 1e-5f)
        << "horizontal, away from the blast";

    Frames(1);
    EXPECT_FALSE(enemy.coll->enabled()) << "off from the first frame of the throw";
    std::vector<eng::Collider*> found;
    eng::OverlapSphere(world, enemy.transform().position(), 1, eng::LayerMask{~0u}, found);
    // The sphere is centred on the enemy itself, so only the disabled collider can keep it out of
    // the result.
    EXPECT_EQ(std::count(found.begin(), found.end(), enemy.coll.Get()), 0);

    Frames(14);  // a quarter second: half the throw
    const float dt = static_cast<float>(kFrame);
    EXPECT_NEAR(enemy.transform().position().y, 1 + 2, 1e-3) << "the curve lifts it above its start";
    // Fifteen frames at speed 5 travel 1.25 units, 0.6 of it along x: 3 + 0.75 = 3.75.
    EXPECT_NEAR(enemy.transform().position().x, 3 + 5 * 0.6f * dt * 15, 1e-3);
    EXPECT_TRUE(enemy.isAlive);

    Frames(15);  // expTime reaches explodeTime on the 30th frame
    // The end of the throw kills whatever health is left; this enemy took no damage from its 100.
    EXPECT_FALSE(enemy.isAlive);
    EXPECT_EQ(enemy.dieColor, (eng::Color{0, 0, 0, 1}));
    for (const eng::Color& m : enemy.skinnedMesh->materials) EXPECT_EQ(m, (eng::Color{0, 0, 0, 1}));
    // DoUpdate holds the member function for the current state. Death parks it on DoNothing, and
    // the spawn below has to set it back to Move or the reused enemy would stand still.
    EXPECT_EQ(enemy.DoUpdate, &Enemy_Base::DoNothing);

    // The same pooled enemy runs normally at its next spawn; the black stays for its next death.
    enemy.OnObjectSpawn();
    EXPECT_TRUE(enemy.isAlive);
    EXPECT_TRUE(enemy.coll->enabled());
    EXPECT_EQ(enemy.DoUpdate, &Enemy_Base::Move);
    EXPECT_FLOAT_EQ(enemy.currentHealth, 100);
    for (const eng::Color& m : enemy.skinnedMesh->materials) EXPECT_EQ(m, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(enemy.dieColor, (eng::Color{0, 0, 0, 1}));
}

TEST_F(EnemyBaseTest, ANewSpeedChangeReplacesOneStillRunning) {
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0));
    enemy.enemySpeed = 4;
    enemy.LerpSpeed(10, 2);
    Frames(30);
    EXPECT_GT(enemy.enemySpeed, 4);
    enemy.LerpSpeed(1, 0.5f);
    Frames(30);
    // The comparison is exact, so the change must finish on the target value itself and not merely
    // close to it.
    EXPECT_EQ(enemy.enemySpeed, 1);
    // This brings the count to 120 frames since the first change began, the moment its two seconds
    // would have ended with the speed at 10.
    Frames(60);
    EXPECT_EQ(enemy.enemySpeed, 1) << "the first change no longer writes";
}

}  // namespace
}  // namespace runner_testing
