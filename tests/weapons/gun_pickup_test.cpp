/*
 * Moves squad members and an enemy into trigger volumes and checks which guns the squad holds
 * afterwards. The squad starts at z = -20, well short of the volumes at z = 10, so contact begins
 * only when a test moves someone. Results are read from both leader and follower, because what the
 * leader picks up acts on the whole squad.
 */
#include "weapons/gun_data.h"

#include <gtest/gtest.h>

#include "weapons/gun_upgrade.h"
#include "weapons_fixture.h"

namespace runner_testing {
namespace {

using eng::Vec3;

class GunPickupTest : public WeaponsFixture {
  protected:
    void SetUp() override {
        WeaponsFixture::SetUp();
        AddGunTemplate<Normal_Gun>("Pistol", GunType::Pistol, "Bullet");
        AddGunTemplate<Normal_Gun>("Rifle", GunType::Rifle, "RifleBullet");
        leader = &AddMember("Leader", Vec3(0, 0, -20), true);
        follower = &AddMember("Follower", Vec3(3, 0, -20), false);
    }

    // A pickup volume of kind P on the track.
    template <class P>
    P& MakePickup(Vec3 at) {
        eng::Entity& e = world.Create("Pickup");
        // Inactive while it is built, so nothing can touch the volume before it is a trigger with
        // its pickup attached.
        e.SetActive(false);
        e.transform().SetPosition(at);
        eng::BoxCollider& box = e.Add<eng::BoxCollider>();
        box.isTrigger = true;
        box.size = Vec3(2, 2, 2);
        P& pickup = e.Add<P>();
        e.SetActive(true);
        return pickup;
    }

    static void MoveTo(Follower& member, Vec3 at) { member.transform().SetPosition(at); }

    Follower* leader = nullptr;
    Follower* follower = nullptr;
};

TEST_F(GunPickupTest, OnlyTheLeaderTakesAGunPickupAndItGoesAfterOneUse) {
    GunData& pickup = MakePickup<GunData>(Vec3(0, 0, 10));
    pickup.gun = GunType::Rifle;
    // Turns false once the entity is destroyed; the pickup reference must not be used after that.
    const eng::EntityRef pickupObject = &pickup.entity();
    Normal_Enemy& enemy = MakeEnemy("Grunt", Vec3(0, 0, 40));
    Frames(1);

    MoveTo(*follower, Vec3(0, 0, 10));
    enemy.transform().SetPosition(Vec3(0.5f, 0, 10));
    // Follower and enemy both stand in the volume now, and the pickup has to survive them.
    Frames(2);
    EXPECT_EQ(follower->AcitveGun(), GunType::Pistol);
    ASSERT_TRUE(pickupObject);

    MoveTo(*leader, Vec3(-0.5f, 0, 10));
    Frames(1);
    EXPECT_EQ(leader->AcitveGun(), GunType::Rifle);
    EXPECT_EQ(follower->AcitveGun(), GunType::Rifle) << "the whole squad";
    EXPECT_FALSE(pickupObject) << "destroyed at the end of the frame";
}

TEST_F(GunPickupTest, AnUpgradeScalesAndRetagsTheGunsHeldAtPickupTimeOnly) {
    GunUpgrade& upgrade = MakePickup<GunUpgrade>(Vec3(0, 0, 10));
    upgrade.bulletPrecentage = 0.5f;
    upgrade.bulletString = "Laser";
    // The leader's second collider touches the volume in the same step as its first.
    leader->entity().Add<eng::SphereCollider>();
    Frames(1);

    MoveTo(*leader, Vec3(0, 0, 10));
    Frames(1);
    for (Follower* member : {leader, follower}) {
        SCOPED_TRACE(member->entity().name());
        Gun_Base* held = member->currentGun.Get();
        // The starting rate 0.5 times 0.5 gives 0.25; a second application through the other
        // collider would give 0.125.
        EXPECT_FLOAT_EQ(held->minFireRate, 0.25f) << "applied once";
        EXPECT_FLOAT_EQ(held->maxFireRate, 0.25f);
        EXPECT_EQ(held->bulletTag, "Laser");
    }
    // The hidden rifle keeps its own values, and shows them once switched to.
    gm->SwitchAllPlayersGun(GunType::Rifle);
    EXPECT_EQ(leader->currentGun->bulletTag, "RifleBullet");
    EXPECT_FLOAT_EQ(leader->currentGun->minFireRate, 0.5f);

    // A follower joining later takes the leader's range but keeps its own tags.
    gm->SwitchAllPlayersGun(GunType::Pistol);
    // The leader must hold the upgraded pistol again before this call: the range taken over is
    // then 0.25, where the rifle's would be 0.5.
    Follower& late = AddMember("Late", Vec3(6, 0, -20), false);
    EXPECT_FLOAT_EQ(late.currentGun->minFireRate, 0.25f);
    EXPECT_FLOAT_EQ(late.currentGun->maxFireRate, 0.25f);
    EXPECT_EQ(late.currentGun->bulletTag, "Bullet");
}

}  // namespace
}  // namespace runner_testing
