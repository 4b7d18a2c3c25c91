// Squad members: gun instances and switching, shields, damage and death (the leader's opens the
// lose page), shooting at enemies in sight, chasing the formation point and parkour moves.
#include <gtest/gtest.h>

#include "../platform/persist/save_temp_dir.h"
#include "platform/persist/default_save.h"
#include "platform/ui/ui_slider.h"
#include "powers/super_power_slider.h"
#include "squad_fixture.h"
#include "ui/hud_page.h"
#include "ui/lose_page.h"
#include "ui/ui_manager.h"

namespace squad_testing {
namespace {

// Takes squad members through gun switching, shields, damage, death, shooting, chasing and parkour
// in a level built by the shared fixture. Nothing advances between frame calls, so reloads, fades
// and hand IK changes are timed by counting steps of 1/60 s. Shooting and chasing wait until a
// test sets gameStarted. Shots are read from the recording gun a member holds, so no bullets are
// needed. Tests that look at the meter or the lose page add the UI before building the level.
RecordingGun* GunOf(const Player_Base& p) {
    return dynamic_cast<RecordingGun*>(p.currentGun.Get());
}

// The object a gun instance is shown by: the root of its template copy.
bool Shown(const eng::Ref<Gun_Base>& gun) {
    return gun->entity().parent()->activeSelf();
}

// Adds a save location and an optional UI to the level. The meter and losePage pointers stay null
// until AddUi has run.
class SquadMember : public SquadFixture {
  protected:
    // Runs before a test builds anything, so saves made by the level go to this test's own
    // temporary directory.
    void SetUp() override { eng::SetDefaultSavePath(saveDir / "save.db"); }

    // The UI the squad reaches: a heads-up page holding the meter, and the lose page.
    void AddUi() {
        // The tree is assembled while its root is inactive and switched on last, so the pages and
        // the manager become active with the bar and the meter already linked.
        eng::Entity& ui = world.Create("UI");
        ui.SetActive(false);
        eng::Entity& hudObject = world.Create("HUD", &ui);
        eng::Entity& meterObject = world.Create("Meter", &hudObject);
        eng::Slider& bar = meterObject.Add<eng::Slider>();
        // Leaves ample room for the parkour test, which adds 0.4 in total, so the bar's upper
        // limit does not distort the sums.
        bar.SetMaxValue(5);
        meter = &meterObject.Add<SuperPower_Slider>();
        meter->spSlider = &bar;
        hudObject.Add<HUDPage>().superPowerManager = meter;
        losePage = &world.Create("Lose", &ui).Add<LosePage>();
        ui.Add<KT::UI::UI_Manager>();
        ui.SetActive(true);
    }

    eng::testing::TempDir saveDir;
    SuperPower_Slider* meter = nullptr;
    LosePage* losePage = nullptr;
};

TEST_F(SquadMember, EveryMemberCarriesOneGunOfEachKindShowingOnlyTheActiveOne) {
    BuildLevel({.leaderGun = GunType::Uzi});
    SpawnFollowers(2);
    for (size_t m = 0; m < squadSize(); ++m) {
        const Player_Base& p = member(m);
        SCOPED_TRACE("member " + std::to_string(m));
        ASSERT_EQ(p.allGuns.size(), 4u);
        for (size_t g = 0; g < 4; ++g) {
            const eng::Ref<Gun_Base>& gun = p.allGuns[g];
            // Relies on the first four gun kinds having the values 0 to 3 in the order in which
            // the level lists its templates.
            EXPECT_EQ(gun->gunType, static_cast<GunType>(g)) << "in template order";
            eng::Entity& root = *gun->entity().parent();
            EXPECT_EQ(root.parent(), p.gunAttachmentPlace.Get());
            // The template root sits at (5, 5, 5), so zero shows that the copy's own offset was
            // cleared.
            EXPECT_EQ(root.transform().localPosition(), eng::Vec3(0)) << "placed at the attachment";
            EXPECT_EQ(Shown(gun), gun->gunType == GunType::Uzi);
        }
        EXPECT_EQ(p.AcitveGun(), GunType::Uzi) << "followers take the leader's kind";
        EXPECT_EQ(p.currentGun->gunType, GunType::Uzi);
    }
}

// The old kind is stored even when the switch finds no gun, while the active kind and the current
// gun change only when one is found. Before the last switch the active kind is Pistol and the
// previous one Rifle; afterwards both are Pistol, the guns are hidden and currentGun still refers
// to the pistol.
TEST_F(SquadMember, SwitchingRemembersTheOldKindAndAnUnknownKindHidesEverything) {
    BuildLevel({.leaderGun = GunType::Pistol});
    Player_Base& p = leader();
    Gun_Base* pistol = p.currentGun.Get();

    p.SwitchGun(GunType::Rifle);
    EXPECT_EQ(p.AcitveGun(), GunType::Rifle);
    EXPECT_EQ(p.PreviousGun(), GunType::Pistol);
    p.SwitchGun(GunType::Rifle);
    EXPECT_EQ(p.PreviousGun(), GunType::Rifle) << "also when the kind is already active";

    p.SwitchGun(GunType::Pistol);
    p.SwitchGun(GunType::Min);  // no template carries the mine gun here
    for (const auto& gun : p.allGuns) EXPECT_FALSE(Shown(gun));
    EXPECT_EQ(p.currentGun.Get(), pistol);
    EXPECT_EQ(p.AcitveGun(), GunType::Pistol);
    EXPECT_EQ(p.PreviousGun(), GunType::Pistol);
}

TEST_F(SquadMember, AFollowerJoiningAfterAnUpgradeTakesTheLeadersFireRates) {
    BuildLevel();
    Gun_Base& leaderGun = *leader().currentGun;
    // The rates are changed on the leader's gun instance, not on the template, which keeps 0.5. A
    // follower can get these values only from the leader. Both are exact in binary, so plain
    // equality will do.
    leaderGun.minFireRate = 0.125f;
    leaderGun.maxFireRate = 0.25f;
    SpawnFollowers(1);
    EXPECT_EQ(member(1).currentGun->minFireRate, 0.125f);
    EXPECT_EQ(member(1).currentGun->maxFireRate, 0.25f);
    EXPECT_FALSE(member(1).HasShield());
}

TEST_F(SquadMember, AShieldTakesOneHitAndTheLeaderNeverHasOne) {
    BuildLevel();
    SpawnFollowers(1);
    Player_Base& f = member(1);
    f.SetActiveShield(true);
    EXPECT_TRUE(f.HasShield());
    Frames(6);  // 0.1 s
    for (const eng::Color& c : f.shieldMats) EXPECT_EQ(c.a, 255) << "the look fades to 255, not 1";

    // The first hit uses up the shield and leaves health at 3; the same damage again, now
    // unshielded, brings it to 2.
    f.TakeDamage(1);
    EXPECT_FALSE(f.HasShield());
    EXPECT_EQ(f.CurrentHealth(), 3) << "the shielded hit costs nothing";
    Frames(6);
    for (const eng::Color& c : f.shieldMats) EXPECT_EQ(c.a, 0);
    f.TakeDamage(1);
    EXPECT_EQ(f.CurrentHealth(), 2);

    leader().SetActiveShield(true);
    EXPECT_FALSE(leader().HasShield());
}

// Death comes when health minus damage is zero or less: 3 - 3 kills, 3 - 2.5 leaves 0.5 and does
// not. Each case builds a separate level, so the fixture's own level stays unbuilt and lends just
// its save path.
TEST_F(SquadMember, DamageKillsWhenNothingWouldRemain) {
    struct Case {
        float health;
        float damage;
        bool dies;
    };
    for (const Case c : {Case{3, 1, false}, Case{3, 3, true}, Case{1, 1, true}, Case{3, 2.5f, false}}) {
        SquadLevel level;
        level.BuildLevel({.followerHealth = c.health});
        level.SpawnFollowers(1);
        Player_Base& f = level.member(1);
        f.TakeDamage(c.damage);
        SCOPED_TRACE("health " + std::to_string(c.health) + ", damage " + std::to_string(c.damage));
        EXPECT_EQ(level.squadSize(), c.dies ? 1u : 2u);
        EXPECT_EQ(f.entity().activeSelf(), !c.dies);
        if (!c.dies) {
            EXPECT_FLOAT_EQ(f.CurrentHealth(), c.health - c.damage);
        }
    }
}

TEST_F(SquadMember, AFollowersDeathShrinksTheFormationOnceEvenIfHitAgain) {
    BuildLevel();
    SpawnFollowers(3);
    // The reference is kept because after the first death index 2 belongs to another member.
    Player_Base& f = member(2);
    f.Die();
    // Four members less one death is three. If the second call were not ignored, it would take
    // another member off the count and leave two.
    f.Die();  // a second contact in the same physics step
    EXPECT_EQ(squadSize(), 3u);
    EXPECT_EQ(formation->CurrentCount(), 3);
    EXPECT_EQ(formation->pointCount(), 3);
    EXPECT_FALSE(f.IsAlive());
    EXPECT_FALSE(f.entity().activeSelf()) << "back to its pool";
}

TEST_F(SquadMember, TheLeadersFirstHitEndsTheRunAndOpensTheLosePage) {
    AddUi();
    BuildLevel();
    SpawnFollowers(2);
    gm->gameStarted = true;
    // Set to 1 so that the 0 checked below can be seen to come from the defeat.
    world.time().timeScale = 1;
    gm->SetShield();
    EXPECT_FALSE(leader().HasShield()) << "shield pickups pass the leader by";
    // Held by reference, since once the leader is gone entry 0 of the squad is a former follower.
    // The damage of 0.5 is well below the leader's maximum health of 3, so it is not lost health
    // that ends the run.
    Player_Base& first = leader();
    first.TakeDamage(0.5f);
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_TRUE(losePage->entity().activeSelf());
    EXPECT_EQ(world.time().timeScale, 0);
    EXPECT_FALSE(first.entity().activeSelf());
    EXPECT_EQ(squadSize(), 2u);
}

TEST_F(SquadMember, MembersShootAtARandomEnemyInSightEveryReloadAndAimTheirHands) {
    BuildLevel();
    SpawnFollowers(1);
    Frames(3);
    EXPECT_TRUE(GunOf(leader())->shots.empty()) << "nothing before the run starts";
    EXPECT_EQ(leader().ReloadTime(), 0);

    gm->gameStarted = true;
    // The first attempt falls on this frame because the reload time is still zero. The minimum and
    // maximum fire rates are both 0.5, so the interval drawn at random is fixed and the later
    // shots can be counted.
    Frames(1);
    EXPECT_TRUE(GunOf(leader())->shots.empty()) << "no enemy in sight: the shot is skipped";
    EXPECT_FLOAT_EQ(leader().ReloadTime(), 0.5f) << "a new interval is drawn all the same";

    DummyEnemy& a = MakeEnemy("A", eng::Vec3(1, 2, 20));
    DummyEnemy& b = MakeEnemy("B", eng::Vec3(-1, 3, 25));
    // The list is filled by hand, so the test does not depend on the enemies touching the sight
    // volume.
    sight->inSightEnemies = {&a, &b};
    Frames(30 * 4);  // 2 s after the first attempt: four more shots at 0.5 s
    for (size_t m = 0; m < 2; ++m) {
        const auto& shots = GunOf(member(m))->shots;
        ASSERT_EQ(shots.size(), 4u) << "member " << m;
        for (const eng::Vec3& at : shots)
            EXPECT_TRUE(at == a.transform().position() || at == b.transform().position());
        const eng::Vec3 hand = member(m).handTarget->transform().position();
        // The hand takes x and z from the enemy but keeps a fixed height; the enemies stand at
        // heights 2 and 3, so a copied y would show.
        EXPECT_FLOAT_EQ(hand.y, 0.894f);
        EXPECT_TRUE((hand.x == 1 && hand.z == 20) || (hand.x == -1 && hand.z == 25));
    }
}

TEST_F(SquadMember, MembersChaseTheirPointAndFaceTheRigsWay) {
    BuildLevel({.moveSpeed = 2});
    SpawnFollowers(1);
    Player_Base& f = member(1);
    f.transform().SetPosition(eng::Vec3(4, 0, 0));
    rig().transform().SetEulerAngles(eng::Vec3(0, 90, 0));
    Frames(1);
    EXPECT_EQ(f.rb->velocity(), eng::Vec3(0)) << "no chase before the run";

    gm->gameStarted = true;
    world.Frame(kFrame);
    const eng::Vec3 gap = f.moveTarget->transform().position() - f.transform().position();
    const eng::Vec3 v = f.rb->velocity();
    // Velocity is the gap to the point times moveSpeed, so a gap of 4 gives a speed of 8 and the
    // member slows as it closes in.
    EXPECT_NEAR(v.x, gap.x * 2, 1e-3f);
    EXPECT_NEAR(v.z, gap.z * 2, 1e-3f);
    // The heading is copied from the rig and does not follow the direction in which the member
    // moves.
    EXPECT_NEAR(f.transform().eulerAngles().y, 90, 1e-3f);
}

TEST_F(SquadMember, ParkourFiresTheMovesTriggerAndFillsTheMeterPerMember) {
    AddUi();
    BuildLevel();
    world.time().timeScale = 1;
    SpawnFollowers(4);
    struct Move {
        ParkourObstacles kind;
        const char* trigger;
    };
    const Move moves[] = {{ParkourObstacles::RunningSlide, "RunningSlide"},
                          {ParkourObstacles::BigJump, "BigJump"},
                          {ParkourObstacles::Vault, "Vault"},
                          {ParkourObstacles::JogJump, "JogJump"}};
    float expected = 0;
    for (const Move& m : moves) {
        for (size_t i = 0; i < squadSize(); ++i) member(i).Parkour(m.kind);
        // Each of the five members adds 0.02, so one move by the whole squad is worth 0.1 and the
        // four moves end at 0.4.
        expected += 0.02f * 5;
        EXPECT_NEAR(meter->spSlider->value(), expected, 1e-5f) << m.trigger;
        EXPECT_TRUE(member(3).entity().Get<eng::Animator>()->IsTriggerSet(m.trigger)) << m.trigger;
    }
    member(1).Parkour(static_cast<ParkourObstacles>(7));
    EXPECT_NEAR(meter->spSlider->value(), expected, 1e-5f) << "an unknown move does nothing";
}

// A move flips the IK state on the next frame and again a second later, and does not set it to a
// fixed value. Two overlapping moves therefore make four flips, and the even number brings the
// state back to where it began.
TEST_F(SquadMember, TheHandIkIsOffDuringEachMoveAndBackAfterOverlappingMoves) {
    BuildLevel();
    eng::IKRig& ik = *leader().rigBuilder;
    ASSERT_TRUE(ik.enabled());
    leader().Parkour(ParkourObstacles::Vault);
    Frames(1);
    EXPECT_FALSE(ik.enabled()) << "off from the next frame";
    Frames(29);  // 0.5 s
    leader().Parkour(ParkourObstacles::BigJump);
    // Frame 31: the second move's opening flip lands while the first has the IK off, and so turns
    // it on.
    Frames(1);
    EXPECT_TRUE(ik.enabled()) << "the second move flips it back while the first still runs";
    // Frame 61 is one second after the first move's opening flip, so its closing flip has
    // happened. The second move's closing flip falls 30 frames later.
    Frames(30);
    EXPECT_FALSE(ik.enabled()) << "the first move's one-second flip";
    Frames(30);
    EXPECT_TRUE(ik.enabled()) << "after both moves: as before the first";
}

}  // namespace
}  // namespace squad_testing
