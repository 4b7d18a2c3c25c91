/*
 * Fires guns at a target, directly or through a squad member, and checks what leaves the bullet
 * pools: where, in which direction, how many and when. Pools are built on the first frame, so a
 * test that shoots runs a frame first and adds or resizes its pools before that. Shots are counted
 * as active copies in a pool's container, which holds only while no copy is returned or reused in
 * between. The boost test fires nothing and reads the gun's rates directly.
 */
#include "weapons/gun_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/mathx.h"
#include "platform/presentation/effects_log.h"
#include "squad/slide.h"
#include "weapons/min_bullet.h"
#include "weapons_fixture.h"

namespace runner_testing {
namespace {

using eng::Vec3;

class GunTest : public WeaponsFixture {
  protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        // A pool reuses a copy once all of them are out, so a count of active copies can show at
        // most three bullets and two lasers.
        AddPool("Bullet", MakeBulletTemplate<Normal_Bullet>("Bullet", 10).entity(), 3);
        AddPool("Laser", MakeBulletTemplate<Normal_Bullet>("Laser", 30).entity(), 2);
    }

    // A gun standing in the scene with its muzzle half a unit ahead.
    Normal_Gun& MakeGun(Vec3 at, const std::string& tag) {
        eng::Entity& e = world.Create("Gun");
        e.transform().SetPosition(at);
        eng::Entity& muzzle = world.Create("Muzzle", &e);
        muzzle.transform().SetLocalPosition(Vec3(0, 0, 0.5f));
        Normal_Gun& gun = e.Add<Normal_Gun>();
        gun.bulletTag = tag;
        gun.muzzle = &muzzle;
        return gun;
    }
};

TEST_F(GunTest, AShotLeavesTheMuzzleAimedAFifthAboveTheTargetAndPlaysItsSound) {
    Frames(1);  // the pools are built
    Normal_Gun& gun = MakeGun(Vec3(0, 1, 0), "Bullet");
    gun.shootSound = eng::SoundClip("bang", 0.2f);
    eng::Entity& target = world.Create("Target");
    target.transform().SetPosition(Vec3(3, 1, 10));
    // Emptied so that the count below holds only the sounds of this gun's shots.
    eng::EffectsLog::Clear();

    gun.Shoot(target.transform());
    ASSERT_EQ(ActiveIn("Bullet"), 1);
    Normal_Bullet* bullet = pooler->entity().FindChild("Bullet")->Child(0)->Get<Normal_Bullet>();
    EXPECT_EQ(bullet->transform().position(), Vec3(0, 1, 0.5f));
    // The line from the muzzle at (0, 1, 0.5) to a point 0.2 above the target at (3, 1, 10) is (3,
    // 0.2, 9.5).
    const Vec3 aim = glm::normalize(Vec3(3, 1.2f, 10) - Vec3(0, 1, 0.5f));
    EXPECT_NEAR(glm::length(bullet->transform().forward() - aim), 0, 1e-5f);
    EXPECT_TRUE(bullet->isActive);
    EXPECT_EQ(eng::EffectsLog::Count(eng::EffectEventKind::SoundPlay, "bang"), 1u);

    // It flies on by itself along that line, so a shot at the muzzle's height climbs.
    Frames(30);
    // Half a second at 10 units a second is 5 units. The aim rises 0.2 over a length of about
    // 9.96, so the bullet climbs about 0.1.
    const Vec3 flown = bullet->transform().position() - Vec3(0, 1, 0.5f);
    EXPECT_NEAR(glm::length(flown), 5, 1e-3f);
    EXPECT_GT(flown.y, 0);

    gun.shootSound = {};
    gun.Shoot(target.transform());
    EXPECT_EQ(eng::EffectsLog::Count(eng::EffectEventKind::SoundPlay, "bang"), 1u) << "no clip, no sound";
}

TEST_F(GunTest, TheTagNamesThePoolAndAnUnknownTagFiresNothing) {
    Frames(1);
    Normal_Gun& gun = MakeGun(Vec3(0), "Bullet");
    eng::Entity& target = world.Create("Target");
    target.transform().SetPosition(Vec3(0, 0, 10));
    gun.Shoot(target.transform());
    // The tag is looked up at each shot, so changing it is enough to switch the gun to another
    // pool.
    gun.bulletTag = "Laser";
    gun.Shoot(target.transform());
    gun.Shoot(target.transform());
    EXPECT_EQ(ActiveIn("Bullet"), 1);
    EXPECT_EQ(ActiveIn("Laser"), 2);

    log.Clear();
    gun.bulletTag = "Plasma";
    gun.Shoot(target.transform());
    // The warning joins the tag to its text without spaces, and the expected string has to match
    // that.
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Pool with tagPlasmadoesn't exist!"));
    EXPECT_EQ(ActiveIn("Bullet") + ActiveIn("Laser"), 3);
}

TEST_F(GunTest, ABoostShortensTheIntervalsUntilItRunsOutWhileTheGunIsShown) {
    Normal_Gun& gun = MakeGun(Vec3(0), "Bullet");
    gun.minFireRate = 0.4f;
    gun.maxFireRate = 0.6f;
    // The boost lasts 1 second and divides both ends of the range by 2: 0.4 becomes 0.2 and 0.6
    // becomes 0.3.
    gun.ActiveFireRateBoost(1, 2);
    EXPECT_TRUE(gun.fireRateBoost);
    EXPECT_FLOAT_EQ(gun.minFireRate, 0.2f);
    EXPECT_FLOAT_EQ(gun.maxFireRate, 0.3f);

    Frames(30);
    gun.entity().SetActive(false);  // a hidden gun keeps its boost time
    // Two seconds hidden would end the boost if its time ran on regardless.
    Frames(120);
    EXPECT_TRUE(gun.fireRateBoost);
    gun.entity().SetActive(true);
    // Only shown frames count: 30 + 29 = 59 leave the boost running, and three more make 62, past
    // the 60 of its one second.
    Frames(29);
    EXPECT_TRUE(gun.fireRateBoost);
    Frames(3);
    EXPECT_FALSE(gun.fireRateBoost);
    EXPECT_NEAR(gun.minFireRate, 0.4f, 1e-6f);
    EXPECT_NEAR(gun.maxFireRate, 0.6f, 1e-6f);

    // Ending a boost that is not running still multiplies: the ends double.
    gun.DeactivateFireRateBoost();
    EXPECT_NEAR(gun.minFireRate, 0.8f, 1e-6f);
    EXPECT_NEAR(gun.maxFireRate, 1.2f, 1e-6f);
}

TEST_F(GunTest, TheMineGunThrowsBackwardUntilDryThenTheSquadGetsItsGunBack) {
    AddPool("Mine", MakeBulletTemplate<Min_Bullet>("Mine", 3).entity(), 4);
    AddGunTemplate<Normal_Gun>("Pistol", GunType::Pistol, "Bullet");
    AddGunTemplate<Min_Gun>("MineGun", GunType::Min, "Mine");
    AddRig(90);  // running along +x
    Follower& leader = AddMember("Leader", Vec3(0, 1, 0), true);
    Follower& follower = AddMember("Follower", Vec3(1, 1, 0), false);
    Frames(1);
    // The switch keeps the pistol as previousGun, which is what the squad goes back to when the
    // mines run out.
    gm->SwitchAllPlayersGun(GunType::Min);
    ASSERT_EQ(leader.AcitveGun(), GunType::Min);
    ASSERT_EQ(leader.previousGun, GunType::Pistol);
    auto* mineGun = dynamic_cast<Min_Gun*>(leader.currentGun.Get());
    ASSERT_NE(mineGun, nullptr);
    mineGun->ammo = 2;
    eng::Entity& target = world.Create("Target");

    mineGun->Shoot(target.transform());
    mineGun->Shoot(target.transform());
    EXPECT_EQ(mineGun->ammo, 0);
    EXPECT_EQ(ActiveIn("Mine"), 2);
    // The second mine thrown. No frame has run since, so it still has the position and heading it
    // was spawned with.
    eng::Entity* mine = pooler->entity().FindChild("Mine")->Child(1);
    EXPECT_NEAR(glm::length(mine->transform().forward() - Vec3(-1, 0, 0)), 0, 1e-5f) << "thrown backward";
    EXPECT_NEAR(glm::length(mine->transform().position() - mineGun->muzzle->transform().position()), 0,
                1e-5f);

    // With ammo at 0 this request does not throw but hands the whole squad its previous gun, the
    // follower included.
    mineGun->Shoot(target.transform());
    EXPECT_EQ(ActiveIn("Mine"), 2) << "the dry request throws nothing";
    EXPECT_EQ(leader.AcitveGun(), GunType::Pistol);
    EXPECT_EQ(follower.AcitveGun(), GunType::Pistol);
    EXPECT_EQ(follower.currentGun->gunType, GunType::Pistol);
}

// Behind the squad is against the way it runs, also for a rig laid out facing the camera, which
// runs backward.
TEST_F(GunTest, TheMineGoesAgainstTheRunningDirectionWhicheverWayTheRigFaces) {
    AddPool("Mine", MakeBulletTemplate<Min_Bullet>("Mine", 3).entity(), 4);
    AddGunTemplate<Normal_Gun>("Pistol", GunType::Pistol, "Bullet");
    AddGunTemplate<Min_Gun>("MineGun", GunType::Min, "Mine");
    eng::Entity& rig = AddRig(0);
    Slide& slide = rig.Add<Slide>();
    Follower& leader = AddMember("Leader", Vec3(0, 1, 0), true);
    Frames(1);
    gm->SwitchAllPlayersGun(GunType::Min);
    auto* mineGun = dynamic_cast<Min_Gun*>(leader.currentGun.Get());
    ASSERT_NE(mineGun, nullptr);
    // More than the three throws below need, since a dry gun would switch the squad back to the
    // pistol midway.
    mineGun->ammo = 10;
    eng::Entity& target = world.Create("Target");
    // Yaw 90 running forward and yaw 270 running backward both move along +x, so the mine goes to
    // -x. Yaw 180 faces -z, and running backward from there moves along +z, so the mine goes to
    // -z.
    const struct {
        float yaw;
        MoveDirections direction;
        Vec3 back;
    } rows[] = {{90, MoveDirections::Forward, {-1, 0, 0}},
                {270, MoveDirections::Backward, {-1, 0, 0}},
                {180, MoveDirections::Backward, {0, 0, -1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.yaw);
        rig.transform().SetEulerAngles(Vec3(0, row.yaw, 0));
        slide.moveDirection = row.direction;
        mineGun->Shoot(target.transform());
        eng::Entity& pool = *pooler->entity().FindChild("Mine");
        const eng::Entity* mine = nullptr;
        // Child gives null past the last copy, which ends the loop.
        for (size_t i = 0; pool.Child(i); ++i)
            if (pool.Child(i)->activeSelf()) mine = pool.Child(i);
        ASSERT_NE(mine, nullptr);
        EXPECT_NEAR(glm::length(mine->transform().forward() - row.back), 0, 1e-5f);
        // Switches this row's mine off, so the search in the next row finds only the new one.
        for (size_t i = 0; pool.Child(i); ++i) pool.Child(i)->SetActive(false);
    }
}

TEST_F(GunTest, AMemberWithAHalfSecondRangeShootsEveryHalfSecondWhileEnemiesAreInSight) {
    // Has to come before the first frame builds the pools. Four shots are due, and with only three
    // copies the fourth would reuse an active bullet and leave the count unchanged.
    pooler->pools[0].size = 8;
    AddGunTemplate<Normal_Gun>("Pistol", GunType::Pistol, "Bullet");
    AddRig(0);
    Follower& leader = AddMember("Leader", Vec3(0, 0, 0), true);
    // Far out of reach: in 120 frames a bullet covers at most 20 units, so no hit takes one out of
    // the count.
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0, 0, 200));
    Frames(1);
    sight->inSightEnemies = {&enemy};
    gm->gameStarted = true;
    ASSERT_FLOAT_EQ(leader.currentGun->minFireRate, 0.5f);
    int shots = 0;
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 120; ++frame) {
        Frames(1);
        const int active = ActiveIn("Bullet");
        // A rise in the number of active bullets marks the frame of a shot.
        if (active > shots) shotFrames.push_back(frame);
        shots = active;
    }
    // Half a second is 30 frames. The first shot comes on frame 1, the next on 31, 61 and 91, and
    // a fifth would fall on 121, after the loop.
    EXPECT_EQ(shotFrames, (std::vector<int>{1, 31, 61, 91}));
}

}  // namespace
}  // namespace runner_testing
