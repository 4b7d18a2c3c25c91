/*
 * Fires pooled shots and follows them frame by frame through flight, hit and reuse: plain bullets,
 * shells with a blast and thrown mines. A test prepares a template, registers it as a pool of one,
 * runs a frame and then fires through the pooler. With a single copy in the pool, a second shot is
 * the same object as the first, so a reference kept from the first shows whether the state was
 * reset. Times are counted in frames, 60 to the second.
 */
#include "weapons/bullet_base.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "flow/anim_curves.h"
#include "platform/presentation/particle_effect.h"
#include "weapons/bazooka_bullet.h"
#include "weapons/min_bullet.h"
#include "weapons_fixture.h"

namespace runner_testing {
namespace {

using eng::Quat;
using eng::Vec3;

const Quat kIdentity(1, 0, 0, 0);

class BulletTest : public WeaponsFixture {
  protected:
    // Spawns from the pool as a gun does, facing +z.
    template <class B>
    B& Fire(const std::string& tag, Vec3 at) {
        eng::Entity* e = pooler->SpawnFromPool(tag, at, kIdentity);
        EXPECT_NE(e, nullptr);
        return *e->Get<B>();
    }
};

TEST_F(BulletTest, AMissLivesItsWholeLifetimeThenGoesBackToThePool) {
    Normal_Bullet& proto = MakeBulletTemplate<Normal_Bullet>("Bullet", 20);
    proto.MaxlifeTime = 15;
    AddPool("Bullet", proto.entity(), 1);
    Frames(1);
    Normal_Bullet& bullet = Fire<Normal_Bullet>("Bullet", Vec3(0, 1, -100));
    EXPECT_TRUE(bullet.isActive);
    EXPECT_EQ(bullet.lifeTime, 15);
    int frames = 0;
    // Taken before each step, so it ends as the position before the frame that returned the bullet
    // to the pool. The missing frame is 20 / 60, about 0.33 units, which the 0.5 tolerance below
    // covers.
    Vec3 last = bullet.transform().position();
    while (bullet.entity().activeSelf() && frames < 1000) {
        last = bullet.transform().position();
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 900, 1);
    EXPECT_NEAR(last.z - -100, 300, 0.5f) << "20 units a second for 15 seconds";
    EXPECT_FALSE(bullet.isActive);
}

TEST_F(BulletTest, AHitDamagesTheFirstEnemyOnceAndTheNextShotFliesAFullLifetime) {
    Normal_Bullet& proto = MakeBulletTemplate<Normal_Bullet>("Bullet", 30, 1.5f);
    proto.damageAmount = 2;
    proto.MaxlifeTime = 3;
    AddPool("Bullet", proto.entity(), 1);
    eng::Entity& wall = world.Create("Wall");  // not an enemy: passed through
    wall.transform().SetPosition(Vec3(0, 0, 5));
    wall.Add<eng::BoxCollider>();
    Normal_Enemy& left = MakeEnemy("Left", Vec3(-0.8f, 0, 12), 5);
    Normal_Enemy& right = MakeEnemy("Right", Vec3(0.8f, 0, 12), 5);
    Frames(1);

    Normal_Bullet& bullet = Fire<Normal_Bullet>("Bullet", Vec3(0));
    // At 30 units a second, 20 frames cover 10 units: past the wall at 5, short of the enemies at
    // 12.
    Frames(20);
    EXPECT_TRUE(bullet.entity().activeSelf()) << "the wall does not stop it";
    Frames(20);
    EXPECT_FALSE(bullet.entity().activeSelf());
    EXPECT_TRUE(bullet.isActive) << "a hit leaves the flag as it was";
    // Both enemies reach the shot in the same physics step; only one of them is hit.
    EXPECT_FLOAT_EQ(left.currentHealth + right.currentHealth, 8);

    // Far to the side, so nothing is in the way. The first shot hit after some 24 frames at most;
    // had its remaining lifetime carried over, about 156 frames, the bullet would be gone before
    // the 170 checked below.
    Fire<Normal_Bullet>("Bullet", Vec3(50, 0, 0));
    EXPECT_EQ(bullet.lifeTime, 3);
    Frames(170);
    EXPECT_TRUE(bullet.entity().activeSelf());
    Frames(20);
    EXPECT_FALSE(bullet.entity().activeSelf());
}

class BazookaTest : public BulletTest {
  protected:
    void SetUp() override {
        BulletTest::SetUp();
        Bazooka_Bullet& proto = MakeBulletTemplate<Bazooka_Bullet>("Shell", 20, 3);
        proto._layer = eng::LayerMask{1u << kEnemyLayer};
        eng::Entity& blast = world.Create("Blast", &proto.entity());
        blast.SetActive(false);
        eng::ParticleEffect& effect = blast.Add<eng::ParticleEffect>();
        // The effect must not start by itself, so that finding it playing after a hit shows the
        // shell started it.
        effect.playOnAwake = false;
        effect.duration = 0.5f;
        proto.explosion = &effect;
        AddPool("Shell", proto.entity(), 1);
    }
};

TEST_F(BazookaTest, AShellKillsTheWholeGroupInItsBlastAndLingersASecond) {
    Normal_Enemy& hit = MakeEnemy("Hit", Vec3(0, 0, 10), 100);
    Normal_Enemy& beside = MakeEnemy("Beside", Vec3(2, 0, 10), 100);
    Normal_Enemy& behind = MakeEnemy("Behind", Vec3(0, 0, 12.5f), 100);
    Normal_Enemy& outside = MakeEnemy("Outside", Vec3(8, 0, 10), 100);
    Frames(1);
    Bazooka_Bullet& shell = Fire<Bazooka_Bullet>("Shell", Vec3(0));
    eng::Entity& blast = shell.explosion->entity();
    Frames(25);

    EXPECT_FALSE(hit.isAlive);
    EXPECT_FALSE(beside.isAlive);
    EXPECT_FALSE(behind.isAlive);
    EXPECT_TRUE(outside.isAlive);
    EXPECT_FLOAT_EQ(hit.currentHealth, 100) << "killed outright, not damaged";
    EXPECT_FALSE(shell.canMove);
    EXPECT_TRUE(blast.activeSelf());
    EXPECT_TRUE(shell.explosion->isPlaying());

    const Vec3 stopped = shell.transform().position();
    // The hit fell within the first 25 frames, so a second's wait ends by frame 85: the shell is
    // still there at frame 65 and gone at frame 90.
    Frames(40);
    EXPECT_TRUE(shell.entity().activeSelf());
    EXPECT_EQ(shell.transform().position(), stopped) << "it waits at the hit point";
    Frames(25);
    EXPECT_FALSE(shell.entity().activeSelf());
    EXPECT_FALSE(blast.activeSelf());
}

TEST_F(BazookaTest, AShellHandedOutAgainDuringItsBlastFliesItsNewShotInFull) {
    MakeEnemy("Hit", Vec3(0, 0, 5), 100);
    Frames(1);
    Bazooka_Bullet& shell = Fire<Bazooka_Bullet>("Shell", Vec3(0));
    Frames(10);
    ASSERT_FALSE(shell.canMove);
    // The pool hands out the shell that is still waiting. The two checks that follow run before
    // any frame, so the reset must happen during the spawn itself.
    Fire<Bazooka_Bullet>("Shell", Vec3(100, 0, 0));
    EXPECT_TRUE(shell.canMove);
    EXPECT_FALSE(shell.explosion->entity().activeSelf());
    Frames(90);
    EXPECT_TRUE(shell.entity().activeSelf()) << "the old blast's second does not end the new shot";
    EXPECT_NEAR(shell.transform().position().z, 20 * 1.5f, 0.5f);
}

class MineTest : public BulletTest {
  protected:
    void SetUp() override {
        BulletTest::SetUp();
        // One mine arc, falling straight from the start height to the resting height.
        eng::Entity& curves = world.Create("Curves");
        // The store stays inactive until its curves are filled, so it is not switched on with an
        // empty list.
        curves.SetActive(false);
        AnimCurves& store = curves.Add<AnimCurves>();
        eng::NullReadContext ctx;
        ASSERT_FALSE(
            eng::SetField(store, "mineCurves", eng::Json::parse(R"([{"keys": [[0, 1], [1, 0]]}])"), ctx));
        curves.SetActive(true);

        Min_Bullet& proto = MakeBulletTemplate<Min_Bullet>("Mine", 3);
        proto.duration = 1;
        proto.DestructibleMask = eng::LayerMask{1u << kEnemyLayer};
        blast = &world.Create("Blast");
        blast->SetActive(false);
        proto.explosionParticle = blast;
        AddPool("Mine", proto.entity(), 1);
    }

    // Counts by name and leaves out the source entity, which an explosion also switches on.
    int BlastCopies() {
        int n = 0;
        world.Visit([&](eng::Entity& e) {
            n += e.name() == "Blast" && &e != blast;
            return false;
        });
        return n;
    }

    eng::Entity* blast = nullptr;
};

TEST_F(MineTest, AThrownMineLandsAtItsRestingHeightOnTheFrameItsThrowEnds) {
    Frames(1);
    Min_Bullet& mine = Fire<Min_Bullet>("Mine", Vec3(0, 2, 0));
    EXPECT_FLOAT_EQ(mine.y0, 2);
    // The height follows finalY + m * curve, so m is the whole drop. Halfway through the
    // one-second throw the curve gives 0.5 and half the drop remains.
    EXPECT_FLOAT_EQ(mine.m, 2 - Min_Bullet::finalY);
    Frames(30);
    EXPECT_NEAR(mine.transform().position().y, Min_Bullet::finalY + mine.m * 0.5f, 1e-4f);
    int frame = 30;
    while (!mine.stopMoving && frame < 100) {
        Frames(1);
        ++frame;
    }
    EXPECT_NEAR(frame, 60, 1);
    EXPECT_GE(mine.tn, 1);
    EXPECT_LT(mine.tn - static_cast<float>(kFrame), 1) << "the frame on which the thrown time reaches 1 s";
    // Exact on purpose: tn may overshoot 1 on the last frame, but the mine must rest at the
    // curve's value at 1.
    EXPECT_EQ(mine.transform().position().y, Min_Bullet::finalY + mine.m * mine.moveCurve.Evaluate(1));
    const Vec3 landed = mine.transform().position();
    EXPECT_NEAR(landed.z, 3 * frame * kFrame, 1e-3);
    Frames(60);
    EXPECT_EQ(mine.transform().position(), landed) << "then it lies still";
    EXPECT_TRUE(mine.entity().activeSelf());
}

TEST_F(MineTest, AnEnemyTouchingAMineThrowsEveryEnemyAroundAndMakesOneBlastCopy) {
    Normal_Enemy& walker = MakeEnemy("Walker", Vec3(0, 0, 8));
    Normal_Enemy& near = MakeEnemy("Near", Vec3(3, 0, 0));
    Normal_Enemy& far = MakeEnemy("Far", Vec3(20, 0, 0));
    Frames(1);
    Min_Bullet& mine = Fire<Min_Bullet>("Mine", Vec3(0, Min_Bullet::finalY, 0));
    // Without forward speed the mine stays above the origin, which keeps the distances to the
    // enemies simple.
    mine.speed = 0;
    Frames(70);
    ASSERT_TRUE(mine.stopMoving);
    ASSERT_EQ(walker.DoUpdate, &Enemy_Base::Move);

    walker.transform().SetPosition(Vec3(0, 0, 0.3f));
    Frames(1);
    EXPECT_FALSE(mine.entity().activeSelf());
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_EQ(BlastCopies(), 1);
    EXPECT_EQ(walker.DoUpdate, &Enemy_Base::Explode);
    EXPECT_EQ(near.DoUpdate, &Enemy_Base::Explode);
    // The direction has unit length: from the mine at the origin to the enemy at (3, 0, 0) it is
    // (1, 0, 0).
    EXPECT_NEAR(glm::length(near.expJahat - Vec3(1, 0, 0)), 0, 1e-5f) << "thrown away from the mine";
    EXPECT_EQ(far.DoUpdate, &Enemy_Base::Move);

    // The mine is already back in the pool; exploding it again must not add a copy.
    mine.Explode();
    mine.Explode();
    EXPECT_EQ(BlastCopies(), 1) << "one copy per throw, however often it explodes";
}

}  // namespace
}  // namespace runner_testing
