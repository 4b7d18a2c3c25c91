// The finish line (final stage, the rig stopped, the end camera, cover and idle, and victory
// only without enemies), the movers, and the player turn driving the formation points.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "enemies/spawn_manager.h"
#include "squad/player_turn.h"
#include "track/angle_rotate.h"
#include "track/end_point.h"
#include "track/rotate.h"
#include "track/translate.h"
#include "track_fixture.h"

namespace track_testing {
namespace {

// Sets off the finish and the movers by hand: a test places the objects, reports a contact through
// Enter, lets game time pass and reads the state that results. The finish tests share a squad of
// four, a cover target at z 80 and a delay of one second, so they can separate what changes at the
// contact from what has to wait for the cover step. The mover tests advance in ticks of 1/64 s
// instead and compare positions and angles with values worked out for that exact moment.
class Finish : public TrackFixture {
  protected:
    void SetUp() override {
        BuildTrack();
        // With the leader this makes four members; member(1) to member(3) are followers.
        SpawnFollowers(3);
        eng::Entity& target = world.Create("Cover");
        target.transform().SetPosition(eng::Vec3(0, 0, 80));
        formation->squareTarget = &target;
        formation->isX = true;
        spawns = &world.Create("SpawnManager").Add<SpawnManager>();
        spawns->canMove = true;
        eng::Entity& e = world.Create("Finish");
        e.transform().SetPosition(kAside);
        e.Add<eng::BoxCollider>().isTrigger = true;
        finish = &e.Add<EndPoint>();
        // The cover step is due one second after the contact, and the waits in the tests add up to
        // just under or just over that.
        finish->Seconds = 1;
        gm->gameStarted = true;
    }

    bool Idle(size_t i) { return member(i).entity().Get<eng::Animator>()->IsTriggerSet("Idle"); }

    SpawnManager* spawns = nullptr;
    EndPoint* finish = nullptr;
};

// Both contacts are reported before anything is checked. Stage, stop, camera and rows must then be
// in place without a frame in between, while the idle triggers have to wait for the cover step.
TEST_F(Finish, TheLeaderAndTheRigStopTheRunAndTheSquadTakesCoverAfterTheDelay) {
    Enter(*finish, leader().entity());
    Enter(*finish, rig());
    EXPECT_TRUE(gm->isFinalStage);
    Slide& slide = *rig().Get<Slide>();
    EXPECT_TRUE(slide.MustStop());
    EXPECT_EQ(endCam->priority, 100) << "the end camera takes over";
    EXPECT_EQ(formation->CurrentFormation(), Formations::Squad) << "rows at once";
    EXPECT_EQ(formation->otherPoints[0]->transform().position(), eng::Vec3(0, 0, 80));
    EXPECT_FALSE(spawns->CanMove()) << "the current spawn point stops following";

    const eng::Vec3 rigAt = rig().transform().position();
    Seconds(0.5);
    EXPECT_EQ(rig().transform().position(), rigAt) << "the rig stands still";
    for (size_t i = 0; i < squadSize(); ++i) EXPECT_FALSE(Idle(i)) << "not before the delay";
    // Whatever the arrangement meanwhile, the cover step puts the rows back.
    formation->SetCurrentFormation(Formations::Circle);
    // 0.5 + 0.6 = 1.1 s since the contact, just past the delay.
    Seconds(0.6);
    EXPECT_EQ(formation->CurrentFormation(), Formations::Squad) << "rows again after the delay";
    for (size_t i = 0; i < squadSize(); ++i) {
        EXPECT_TRUE(Idle(i)) << "member " << i;
        // Members and points pair up by index: member i heads for point i.
        EXPECT_EQ(member(i).moveTarget.Get(), formation->otherPoints[i].Get()) << "member " << i;
    }
}

// The arrangement switches to rows at the contact, but the members get their row points only a
// second later. The gap is watched in two ways: which point a member is heading for, and how far
// it has come towards the cover.
TEST_F(Finish, NoMemberHeadsForTheRowsBeforeTheCoverStepRegroups) {
    Seconds(0.5);  // the members run on their circle points
    std::vector<eng::EntityRef> circle;
    // Keeps references rather than raw pointers, so they can be asked later whether the old points
    // still exist.
    for (size_t i = 0; i < squadSize(); ++i) circle.push_back(member(i).moveTarget);
    Enter(*finish, leader().entity());
    Enter(*finish, rig());
    ASSERT_EQ(formation->CurrentFormation(), Formations::Squad);
    // Compares by identity and reads the formation's points anew on each call. A member whose old
    // point is gone has a null target, which matches no existing row.
    auto onRow = [&](const eng::Entity* target) {
        for (const eng::EntityRef& p : formation->otherPoints)
            if (p.Get() == target) return true;
        return false;
    };
    const eng::Vec3 cover(0, 0, 80);
    std::vector<float> away;
    for (size_t i = 0; i < squadSize(); ++i) {
        EXPECT_FALSE(onRow(member(i).moveTarget.Get())) << "member " << i << " was handed a row at once";
        away.push_back(glm::distance(member(i).transform().position(), cover));
    }
    // 0.8 s is still within the one-second delay.
    Seconds(0.8);
    for (size_t i = 0; i < squadSize(); ++i) {
        EXPECT_FALSE(onRow(member(i).moveTarget.Get())) << "member " << i;
        // Six units of slack allow for ordinary movement: a member that was 80 from the cover must
        // still be more than 74 away.
        EXPECT_GT(glm::distance(member(i).transform().position(), cover), away[i] - 6)
            << "member " << i << " ran for cover before the regroup";
    }
    for (const eng::EntityRef& old : circle) EXPECT_EQ(old.Get(), nullptr) << "the circle points are gone";
    // 1.1 s since the contact, so the regroup is done.
    Seconds(0.3);
    for (size_t i = 0; i < squadSize(); ++i)
        EXPECT_EQ(member(i).moveTarget.Get(), formation->otherPoints[i].Get()) << "member " << i;
}

// The wait of 1.5 s outlasts the finish's delay, so a cover step wrongly started by a follower
// would show up in the checks.
TEST_F(Finish, AFollowerAloneChangesNothing) {
    Enter(*finish, member(2).entity());
    Seconds(1.5);
    EXPECT_FALSE(gm->isFinalStage);
    EXPECT_FALSE(rig().Get<Slide>()->MustStop());
    EXPECT_EQ(endCam->priority, 10);
    EXPECT_EQ(formation->CurrentFormation(), Formations::Circle);
    EXPECT_TRUE(spawns->CanMove());
    for (size_t i = 0; i < squadSize(); ++i) EXPECT_FALSE(Idle(i));
}

TEST_F(Finish, TheLevelIsWonOnlyInTheFinalStageWithNoEnemyLeft) {
    Normal_Enemy& enemy = MakeNormal("Straggler", eng::Vec3(0, 0, 60));
    Frames(3);
    // Empties only the registry. The enemy object stays in the world and is put back below.
    data->allEnemies.clear();
    Frames(3);
    EXPECT_FALSE(winPage->entity().activeSelf()) << "no enemy, but the finish is not reached";

    // Has to come before the contact: with an empty registry the final stage would meet both
    // conditions and the level would be won too early.
    data->allEnemies.emplace_back(&enemy);
    Enter(*finish, leader().entity());
    Frames(3);
    EXPECT_FALSE(winPage->entity().activeSelf()) << "the final stage with an enemy alive";
    enemy.TakeDamage(enemy.InitHealth());
    Frames(1);
    EXPECT_TRUE(winPage->entity().activeSelf()) << "won in the frame after the last enemy died";
}

// The mover hangs on a child of the leader, so the contact must reach the leader's children and
// not just its own components.
TEST_F(Finish, TheLeadersSlideIsSwitchedOffToRestAtItsSecondPoint) {
    eng::Entity& a = world.Create("A");
    eng::Entity& b = world.Create("B");
    a.transform().SetPosition(eng::Vec3(0, 0, 0));
    b.transform().SetPosition(eng::Vec3(0, 2, 0));
    eng::Entity& carried = world.Create("Carried", &leader().entity());
    Translate& slide = carried.Add<Translate>();
    slide.PointA = &a;
    slide.PointB = &b;
    slide.speed = 1;
    Seconds(0.25);
    // The bounce follows game time, here one second per leg of two units, so early in the first
    // leg the height is still below the middle.
    EXPECT_LT(carried.transform().position().y, 1);
    Enter(*finish, leader().entity());
    EXPECT_TRUE(slide.turnOff);
    Frames(1);
    // One frame is enough to jump to PointB. The points are world positions, so the result holds
    // although the object is parented to the leader.
    EXPECT_EQ(carried.transform().position(), eng::Vec3(0, 2, 0));
}

class Movers : public TrackFixture {
  protected:
    void SetUp() override { BuildTrack(); }
    // 1/64 is exact in binary, so 64 ticks add up to exactly one second, which steps of 1/60 would
    // not.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0 / 64);
    }
};

TEST_F(Movers, ARotateSpinsAtItsRateInItsSpace) {
    eng::Entity& parent = world.Create("Parent");
    parent.transform().SetEulerAngles(eng::Vec3(0, 90, 0));
    eng::Entity& e = world.Create("Spinner", &parent);
    Rotate& spin = e.Add<Rotate>();
    EXPECT_EQ(spin.Space(), eng::Space::Self);
    spin.SetPerSecond(eng::Vec3(0, 45, 0));
    Ticks(64);
    EXPECT_NEAR(e.transform().localEulerAngles().y, 45, 1e-3f);
    spin.SetSpace(eng::Space::World);
    spin.SetPerSecond(eng::Vec3(90, 0, 0));
    Ticks(32);
    // 45 degrees about the world's x axis, whatever the object's own heading.
    const eng::Vec3 up = e.transform().up();
    // The earlier turns were about the vertical and left up at (0, 1, 0), so only the last one
    // shows here. About the object's own x axis, at a heading of 90 + 45 = 135 degrees, up.z would
    // be -0.5 instead.
    EXPECT_NEAR(up.z, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(up.y, std::sqrt(0.5f), 1e-3f);
}

TEST_F(Movers, ATranslateBouncesBetweenItsPointsOneLegPerSpeedSeconds) {
    eng::Entity& a = world.Create("A");
    eng::Entity& b = world.Create("B");
    a.transform().SetPosition(eng::Vec3(0, 0, 0));
    b.transform().SetPosition(eng::Vec3(4, 0, 0));
    struct Case {
        float speed;
        double at;  // game seconds
        float x;
    };
    // The position follows from time divided by speed, folded back at each end. At speed 2 and 3 s
    // that is 1.5 legs, half way back from B, so x is 2; at speed 1 and 2.25 s it is a quarter
    // into the third leg, so x is 1.
    const Case cases[] = {
        {2, 1, 2},  {2, 2, 4},    {2, 3, 2},   {2, 4, 0},
        {2, 5, 2},  {1, 2.25, 1}, {1, 2.5, 2}, {0, 3, 0},  // no leg time: stays at PointA
        {-2, 1, 2},                                        // a negative time per leg bounces the same way
    };
    eng::Entity& e = world.Create("Slider");
    Translate& slide = e.Add<Translate>();
    slide.PointA = &a;
    slide.PointB = &b;
    for (const Case& c : cases) {
        slide.speed = c.speed;
        // Puts the clock one tick short, so the tick lands exactly on the case's time. The clock
        // may jump backwards between cases because the position depends on the time alone, not on
        // earlier frames.
        world.time().time = c.at - 1.0 / 64;
        Ticks(1);
        EXPECT_NEAR(e.transform().position().x, c.x, 1e-3f) << "speed " << c.speed << " at " << c.at;
    }
    // Points that move are followed.
    slide.speed = 2;
    world.time().time = 1 - 1.0 / 64;
    b.transform().SetPosition(eng::Vec3(0, 0, 8));
    Ticks(1);
    // One second at speed 2 is half a leg: midway between the origin and the new B at z 8.
    EXPECT_NEAR(glm::length(e.transform().position() - eng::Vec3(0, 0, 4)), 0, 1e-3f);
}

// Angles are blended as plain numbers: from 350 to 10 the half-way value is 180, not 0 as on the
// short way round.
TEST_F(Movers, AnAngleRotateTurnsItsAnglesInAStraightLineWithoutWrapping) {
    eng::Entity& e = world.Create("Turner");
    AngleRotate& turn = e.Add<AngleRotate>();
    EXPECT_TRUE(turn.doReturn) << "idle before its first start";
    e.transform().SetLocalEulerAngles(eng::Vec3(0, 350, 0));
    turn.StartRotating(eng::Vec3(0, 10, 0), 1);
    Ticks(32);
    EXPECT_NEAR(e.transform().localEulerAngles().y, 180, 1e-2f) << "the long way round: 340 degrees";
    EXPECT_FALSE(turn.doReturn);
    Ticks(32);
    EXPECT_NEAR(e.transform().localEulerAngles().y, 10, 1e-2f);
    EXPECT_TRUE(turn.doReturn);

    // A second start during a turn restarts from where the turn has got to.
    turn.StartRotating(eng::Vec3(0, 90, 0), 1);
    Ticks(32);  // at 50
    turn.StartRotating(eng::Vec3(0, 110, 0), 1);
    // The new start is the angle reached, 10 + 80 / 2 = 50, not the 10 the first turn began from.
    EXPECT_NEAR(turn.originalRot.y, 50, 1e-2f);
    // A quarter of the second: 50 + 60 / 4 = 65.
    Ticks(16);
    EXPECT_NEAR(e.transform().localEulerAngles().y, 65, 1e-2f);
    // Only 48 ticks of the turn remain, so the last 16 check that it does not overshoot.
    Ticks(64);
    EXPECT_NEAR(e.transform().localEulerAngles().y, 110, 1e-2f) << "holds the target";

    turn.StartRotating(eng::Vec3(0, 30, 0), 0);
    Ticks(1);
    EXPECT_NEAR(e.transform().localEulerAngles().y, 30, 1e-2f) << "a turn of no length lands at once";
}

TEST_F(Movers, ThePlayerTurnStartsEveryFormationPointsAngleRotate) {
    SpawnFollowers(2);
    eng::Entity& e = world.Create("PlayerTurn");
    e.transform().SetPosition(kAside);
    e.Add<eng::BoxCollider>().isTrigger = true;
    PlayerTurn& trigger = e.Add<PlayerTurn>();
    trigger._rotation = eng::Vec3(0, 40, 0);
    trigger.Duration = 0.5f;
    // The follower goes first, while the points are still idle, so a turn it started would be
    // seen.
    Enter(trigger, member(1).entity());
    for (const eng::EntityRef& p : formation->otherPoints)
        EXPECT_TRUE(p->Get<AngleRotate>()->doReturn) << "a follower turns nothing";

    Enter(trigger, leader().entity());
    for (const eng::EntityRef& p : formation->otherPoints) {
        const AngleRotate& turn = *p->Get<AngleRotate>();
        EXPECT_FALSE(turn.doReturn);
        EXPECT_EQ(turn.rotateAngle, eng::Vec3(0, 40, 0));
        EXPECT_FLOAT_EQ(turn.duration, 0.5f);
    }
    // 16 ticks are half of the 0.5 s turn, hence 20 of the 40 degrees.
    Ticks(16);
    for (const eng::EntityRef& p : formation->otherPoints)
        EXPECT_NEAR(p->transform().localEulerAngles().y, 20, 1e-2f);

    // A rebuild mid-turn hands out points as fresh ones would be: idle, at the formation's heading.
    SpawnFollowers(1);
    // A turn carried over would also have finished by now, but at 40 degrees. The heading of 0 is
    // what proves the points start afresh.
    Ticks(16);
    ASSERT_EQ(formation->pointCount(), 4);
    for (const eng::EntityRef& p : formation->otherPoints) {
        EXPECT_TRUE(p->Get<AngleRotate>()->doReturn);
        EXPECT_NEAR(p->transform().localEulerAngles().y, 0, 1e-2f);
    }
}

}  // namespace
}  // namespace track_testing
