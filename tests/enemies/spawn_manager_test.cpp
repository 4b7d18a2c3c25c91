// Spawn points and the spawn manager: the current point held beside the squad by its lock axis,
// nothing before the run, the suspension of a new point, the grace of a stopped one and the
// hand-over at corners; static points, the invasion trigger and the spawn cue.
#include "enemies/spawn_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/dynamic_spawner.h"
#include "enemies/invation_data.h"
#include "enemies/trigger_dynamic_spawn.h"
#include "platform/presentation/feedback_player.h"
#include "runner_fixture.h"
#include "squad/i_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/turn.h"

namespace runner_testing {
namespace {

using eng::Vec2;
using eng::Vec3;

// Something a corner can turn, standing in for the rig.
class TurnedProbe : public eng::Component, public ITurn {
  public:
    // The probe never asks for a stop and ignores the turning itself; it only counts how often a
    // turn reports its end.
    bool MustStop() const override { return false; }
    void SetMustStop(bool) override {}
    void Turn(eng::Transform&) override {}
    void TurnFinish(AfterTurnAxis, Vec3) override { ++finishes; }
    int finishes = 0;
};

class SpawnManagerTest : public RunnerFixture {
  protected:
    // The base set-up has to run first, since it creates the pooler and the game manager used
    // here. The pool is added before any frame because the pooler builds its pools on its first
    // one.
    void SetUp() override {
        RunnerFixture::SetUp();
        AddPool("Grunt", MakeEnemyTemplate("Grunt"), 60);
        rig = &world.Create("Rig");
        // The spawn manager takes the squad's position from this object, so tests move the squad
        // by moving the rig.
        gm->mainPlayer = rig;
    }

    // A dynamic point at `at` with `count` spawners of a fixed delay, enabled in the scene.
    DynamicSpawnPoint& AddPoint(const std::string& name, Vec3 at, SpawnAxis axis, int count = 1) {
        eng::Entity& e = world.Create(name);
        e.transform().SetPosition(at);
        DynamicSpawnPoint& point = e.Add<DynamicSpawnPoint>();
        point.lockAxis = axis;
        for (int i = 0; i < count; ++i) {
            Dynamic_Spawner& s = MakeSpawner<Dynamic_Spawner>(name + " spawner", at);
            // As a child of the point, the spawner travels with it when the manager moves the
            // point.
            s.transform().SetParent(&e.transform(), true);
            // Equal ends of the range make the delay exactly half a second, so spawns can be
            // counted from elapsed time.
            s.spawnDelay = Vec2(0.5f, 0.5f);
            s.canSpawning = true;  // the manager switches it off before the run
            point.spawners.emplace_back(&s);
        }
        return point;
    }

    // The order of the points is the order in which the run takes them: the first becomes current
    // at the start and each corner moves on by one.
    SpawnManager& AddManager(std::vector<DynamicSpawnPoint*> points) {
        SpawnManager& m = world.Create("SpawnManager").Add<SpawnManager>();
        for (DynamicSpawnPoint* p : points) m.dynamicSpawners.emplace_back(p);
        return m;
    }

    // The index must be below the count given to AddPoint; it is not checked.
    static Spawner_Base& SpawnerOf(DynamicSpawnPoint& point, size_t i = 0) { return *point.spawners[i]; }

    // Runs frames until `seconds` of game time have passed.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    eng::Entity* rig = nullptr;
};

TEST_F(SpawnManagerTest, TheCurrentPointKeepsItsDistanceFromTheSquadAlongItsLockAxis) {
    // Along the lock axis the point sits 20 from the squad: nX gives 3 + 20 = 23, X gives 3 - 20 =
    // -17, nZ gives 100 + 20 = 120 and Z gives 100 - 20 = 80. Height comes from the squad, and the
    // remaining axis keeps the point's own value. A value outside the enum puts the point at the
    // origin.
    struct Case {
        SpawnAxis axis;
        Vec3 expected;
    };
    // Squad at P = (3, 0.5, 100), the point at S = (7, 3, 9), distance 20.
    const Case cases[] = {
        {SpawnAxis::nX, Vec3(23, 0.5f, 9)},   {SpawnAxis::X, Vec3(-17, 0.5f, 9)},
        {SpawnAxis::nZ, Vec3(7, 0.5f, 120)},  {SpawnAxis::Z, Vec3(7, 0.5f, 80)},
        {static_cast<SpawnAxis>(7), Vec3(0)},
    };
    // No spawners, as this test is about movement alone.
    DynamicSpawnPoint& point = AddPoint("Point", Vec3(7, 3, 9), SpawnAxis::nX, 0);
    SpawnManager& manager = AddManager({&point});
    Frames(1);
    EXPECT_EQ(point.transform().position(), Vec3(7, 3, 9)) << "no point is current before the run";
    gm->OnStart.Raise();
    ASSERT_EQ(manager.currentDynamicSpawn.Get(), &point);
    rig->transform().SetPosition(Vec3(3, 0.5f, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        point.lockAxis = c.axis;
        // Put back for each case, because the axis that is not locked keeps whatever the previous
        // case left there.
        point.transform().SetPosition(Vec3(7, 3, 9));
        Frames(1);
        EXPECT_NEAR(glm::length(point.transform().position() - c.expected), 0, 1e-4f);
    }

    // It follows the squad every frame along the axis.
    point.lockAxis = SpawnAxis::Z;
    point.transform().SetPosition(Vec3(7, 3, 9));
    // The point should be at z = 90, then 120, while x stays 7 although the squad is now at -2.
    for (float z : {110.0f, 140.0f}) {
        rig->transform().SetPosition(Vec3(-2, 0, z));
        Frames(1);
        EXPECT_NEAR(glm::length(point.transform().position() - Vec3(7, 0, z - 20)), 0, 1e-4f);
    }
    manager.DisableMovement();
    rig->transform().SetPosition(Vec3(-2, 0, 200));
    Frames(1);
    // Had it still followed, the squad at z = 200 would have drawn it to 180.
    EXPECT_NEAR(point.transform().position().z, 120, 1e-4f) << "a stopped point stays";
}

TEST_F(SpawnManagerTest, NoDynamicSpawnerRunsBeforeTheRunThenTheFirstPointStartsSuspendedForStopSpawnTime) {
    DynamicSpawnPoint& first = AddPoint("First", Vec3(0, 0, 20), SpawnAxis::nZ, 2);
    DynamicSpawnPoint& second = AddPoint("Second", Vec3(20, 0, 20), SpawnAxis::nX);
    SpawnManager& manager = AddManager({&first, &second});
    // Two seconds would be enough for several spawns at a half-second delay, so an index of 0
    // shows that the spawners were off and not merely waiting.
    Frames(120);
    for (DynamicSpawnPoint* p : {&first, &second})
        for (auto& s : p->spawners) {
            EXPECT_FALSE(s->canSpawning);
            EXPECT_EQ(s->spawnIndex, 0);
        }

    gm->OnStart.Raise();
    EXPECT_TRUE(manager.canMove);
    for (auto& s : first.spawners) {
        EXPECT_TRUE(s->canSpawning);
        EXPECT_TRUE(s->suspended);
    }
    Frames(1);
    EXPECT_EQ(SpawnerOf(first, 0).spawnIndex, 1) << "the new point's spawners start at once";
    EXPECT_EQ(SpawnerOf(first, 1).spawnIndex, 1);
    // With the frame above this makes 175 frames, about 2.92 seconds, just inside the three-second
    // suspension. The next 0.2 seconds carry it past the end.
    Seconds(2.9f);
    EXPECT_TRUE(SpawnerOf(first).suspended);
    Seconds(0.2f);
    EXPECT_FALSE(SpawnerOf(first, 0).suspended) << "lifted stopSpawnTime seconds later";
    EXPECT_FALSE(SpawnerOf(first, 1).suspended);
    // Only the current point is switched on; the second waits for a corner.
    EXPECT_FALSE(SpawnerOf(second).canSpawning);
    EXPECT_EQ(SpawnerOf(second).spawnIndex, 0);
}

TEST_F(SpawnManagerTest, AStoppedPointSpawnsFromItsBaseRangeForStopSpawnTimeThenStops) {
    DynamicSpawnPoint& point = AddPoint("Point", Vec3(0, 0, 20), SpawnAxis::nZ);
    SpawnManager& manager = AddManager({&point});
    Frames(1);
    gm->OnStart.Raise();
    // Outlasts the suspension of the start, so the one seen after the stop must come from the stop
    // itself.
    Seconds(4);
    Spawner_Base& spawner = SpawnerOf(point);
    ASSERT_FALSE(spawner.suspended);

    manager.DisableMovement();
    EXPECT_FALSE(manager.canMove);
    EXPECT_TRUE(spawner.suspended);
    // Counted from here, because the point has already been spawning since the start.
    const int atStop = spawner.spawnIndex;
    Seconds(2.9f);
    EXPECT_TRUE(spawner.canSpawning);
    // 2.9 seconds hold five full half-second delays, so at least five spawns are due.
    EXPECT_GE(spawner.spawnIndex, atStop + 5) << "a spawn every half second meanwhile";
    Seconds(0.2f);
    EXPECT_FALSE(spawner.canSpawning);
    const int atEnd = spawner.spawnIndex;
    // Long enough for about six more spawns if the spawner were still on.
    Seconds(3);
    EXPECT_EQ(spawner.spawnIndex, atEnd);
}

TEST_F(SpawnManagerTest, AShortCornerLiftsTheSuspensionOfWhicheverPointIsCurrentWhenTheWaitEnds) {
    DynamicSpawnPoint& first = AddPoint("First", Vec3(0, 0, 20), SpawnAxis::nZ);
    DynamicSpawnPoint& second = AddPoint("Second", Vec3(20, 0, 20), SpawnAxis::nX);
    SpawnManager& manager = AddManager({&first, &second});
    Frames(1);
    gm->OnStart.Raise();
    Seconds(1);
    // Two waits now overlap. The one begun at the start ends at 3 seconds and lifts the suspension
    // of the current point, which by then is the second. The one begun by this stop, at 1 second,
    // ends at 4 and switches the first point's spawners off.
    manager.DisableMovement();
    manager.GoToNextSpwaner();
    EXPECT_EQ(manager.currentSpawnPointIndex, 1);
    EXPECT_EQ(manager.currentDynamicSpawn.Get(), &second);
    EXPECT_TRUE(manager.canMove);
    EXPECT_TRUE(SpawnerOf(second).canSpawning);
    EXPECT_TRUE(SpawnerOf(second).suspended);

    Seconds(2.1f);  // the first point's wait ends: it lifts the second point
    // The clock is at 3.1 seconds: the first wait is over, the stop's wait is not.
    EXPECT_FALSE(SpawnerOf(second).suspended);
    EXPECT_TRUE(SpawnerOf(first).suspended) << "the earlier point stays suspended";
    EXPECT_TRUE(SpawnerOf(first).canSpawning);
    Seconds(1);  // three seconds after the stop
    EXPECT_FALSE(SpawnerOf(first).canSpawning) << "then its grace ends";
    EXPECT_TRUE(SpawnerOf(first).suspended);
}

TEST_F(SpawnManagerTest, ACornerPastTheLastPointAdvancesTheIndexAndActivatesNothing) {
    DynamicSpawnPoint& first = AddPoint("First", Vec3(0, 0, 20), SpawnAxis::nZ);
    DynamicSpawnPoint& second = AddPoint("Second", Vec3(20, 0, 20), SpawnAxis::nX);
    SpawnManager& manager = AddManager({&first, &second});
    Frames(1);
    gm->OnStart.Raise();
    // The first corner moves the index from 0 to 1. The second moves it to 2, one past the last of
    // the two points, so no point follows.
    for (int corner = 0; corner < 2; ++corner) {
        Seconds(1);
        manager.DisableMovement();
        // Waits out the stopped point's three seconds, so each hand-over happens after its
        // spawners have gone off.
        Seconds(3.1f);
        manager.GoToNextSpwaner();
    }
    EXPECT_EQ(manager.currentSpawnPointIndex, 2);
    EXPECT_FALSE(manager.canMove);
    Seconds(3.1f);
    EXPECT_FALSE(SpawnerOf(first).canSpawning);
    EXPECT_FALSE(SpawnerOf(second).canSpawning);
    manager.DisableMovement();  // the finish line past the last corner
    // The index is already past the end and -1 lies before the first point, so neither this call
    // nor the stop above may switch the second point on.
    manager.ActivateSpawnPoint(-1);
    Seconds(1);
    EXPECT_FALSE(SpawnerOf(second).canSpawning);
}

TEST_F(SpawnManagerTest, TheCornersTriggerStopsTheCurrentPointAndItsTurnerHandsOverWhenTheTurnEnds) {
    DynamicSpawnPoint& first = AddPoint("First", Vec3(0, 0, 20), SpawnAxis::nZ);
    DynamicSpawnPoint& second = AddPoint("Second", Vec3(20, 0, 20), SpawnAxis::nX);
    SpawnManager& manager = AddManager({&first, &second});
    eng::Entity& pivot = world.Create("Pivot");
    eng::Entity& waypoint = world.Create("Waypoint", &pivot);
    // The turner rotates the pivot and its waypoint child, and reports the end to the ITurn
    // component of the object that touched the corner, here the probe.
    RotateInTurn& turner = pivot.Add<RotateInTurn>();
    turner.waypoint = &waypoint;
    eng::Entity& corner = world.Create("Corner");
    Turn& turn = corner.Add<Turn>();
    turn.turner = &turner;
    turn.rotateDuration = 1;
    eng::Entity& turned = world.Create("Turned");
    eng::BoxCollider& body = turned.Add<eng::BoxCollider>();
    TurnedProbe& probe = turned.Add<TurnedProbe>();
    Frames(1);
    gm->OnStart.Raise();
    Seconds(4);

    // Called directly, so no body or physics contact is needed. The stop happens inside this call,
    // while the index moves on only after the one-second turn.
    turn.OnTriggerEnter(body);
    EXPECT_FALSE(manager.canMove);
    EXPECT_TRUE(SpawnerOf(first).suspended);
    EXPECT_EQ(manager.currentSpawnPointIndex, 0);
    Seconds(1.1f);
    ASSERT_EQ(probe.finishes, 1);
    EXPECT_EQ(manager.currentSpawnPointIndex, 1) << "once, when the turn ends";
    EXPECT_TRUE(manager.canMove);
    EXPECT_TRUE(SpawnerOf(second).canSpawning);
    // About 3.1 seconds after the touch: the first point's grace has ended, and the unchanged
    // index shows that the turn handed over just once.
    Seconds(2);
    EXPECT_EQ(manager.currentSpawnPointIndex, 1);
    EXPECT_FALSE(SpawnerOf(first).canSpawning);
}

TEST_F(SpawnManagerTest, AStaticPointSwitchesItsSpawnersOnAtASquadMembersTouchAndNeverOff) {
    eng::Entity& e = world.Create("Static");
    // Built inactive so that the spawner is in the list when the point's creation step runs and
    // switches it off.
    e.SetActive(false);
    StaticSpawnPoint& point = e.Add<StaticSpawnPoint>();
    Enemy_Spawner& spawner = MakeSpawner("Spawner", Vec3(0, 0, 30));
    // Set on first, so that finding it off after activation proves the point did it.
    spawner.canSpawning = true;
    point.spawners.emplace_back(&spawner);
    e.SetActive(true);
    EXPECT_FALSE(spawner.canSpawning) << "off from its creation";

    // It has no Follower. The member below differs by having one, and neither is given a tag, so
    // the component is what identifies a squad member.
    eng::Entity& stranger = world.Create("Stranger");
    eng::BoxCollider& strangerBox = stranger.Add<eng::BoxCollider>();
    point.OnTriggerEnter(strangerBox);
    EXPECT_FALSE(spawner.canSpawning);

    eng::Entity& member = world.Create("Member");
    eng::BoxCollider& memberBox = member.Add<eng::BoxCollider>();
    member.Add<Follower>();
    point.OnTriggerEnter(memberBox);
    EXPECT_TRUE(spawner.canSpawning);
    Frames(1);
    EXPECT_TRUE(spawner.canSpawning);
    EXPECT_EQ(spawner.spawnIndex, 1);
}

TEST_F(SpawnManagerTest, TheInvasionStartsEachSpawnerOnceForThePlayerAndRemovesItself) {
    eng::Entity& e = world.Create("Invasion");
    e.transform().SetPosition(Vec3(0, 0, 10));
    eng::BoxCollider& box = e.Add<eng::BoxCollider>();
    box.isTrigger = true;
    // Centred on z = 10, the box covers x from -3 to 3, y from -1 to 1 and z from 9 to 11. The
    // movers start at z = -10, well outside.
    box.size = Vec3(6, 2, 2);
    InvationData& invasion = e.Add<InvationData>();
    std::vector<Enemy_Spawner*> spawners;
    for (int i = 0; i < 2; ++i) {
        Enemy_Spawner& s = MakeSpawner("Spawner" + std::to_string(i), Vec3(static_cast<float>(i), 0, 40));
        // So long a delay means that a second enemy within this test could only come from starting
        // the spawner twice.
        s.spawnDelay = Vec2(100, 100);
        invasion.spawners.emplace_back(&s);
        spawners.push_back(&s);
    }
    // Two squad members and an enemy, all with bodies so the trigger sees them.
    auto mover = [&](const std::string& name, const std::string& tag, Vec3 at) -> eng::Entity& {
        eng::Entity& m = world.Create(name);
        m.SetTag(tag);
        m.transform().SetPosition(at);
        m.Add<eng::Rigidbody>().isKinematic = true;
        m.Add<eng::SphereCollider>().radius = 0.3f;
        return m;
    };
    eng::Entity& stranger = mover("Stranger", "Enemy", Vec3(0, 0, -10));
    eng::Entity& a = mover("A", "Player", Vec3(-1, 0, -10));
    eng::Entity& b = mover("B", "Player", Vec3(1, 0, -10));
    // One frame with everybody outside, so the later moves count as entering the trigger.
    Frames(1);

    stranger.transform().SetPosition(Vec3(0, 1, 10));
    Frames(1);
    EXPECT_EQ(spawners[0]->spawnIndex, 0) << "not the player";
    EXPECT_TRUE(e.activeSelf());

    // Both members enter in the same step.
    a.transform().SetPosition(Vec3(-1, 1, 10));
    b.transform().SetPosition(Vec3(1, 1, 10));
    // Turns false once the component is destroyed. After the next frame the plain references to
    // the invasion and its entity are no longer valid, so only this handle is checked.
    eng::Ref<InvationData> ref(&invasion);
    Frames(1);
    // Two entries in one step must not start a spawner twice, which would show as an index of 2.
    for (Enemy_Spawner* s : spawners) {
        EXPECT_EQ(s->spawnIndex, 1) << "one enemy each, at once";
        EXPECT_TRUE(s->canSpawning);
    }
    EXPECT_FALSE(ref) << "gone at the end of the frame";
    // One more second shows that no delayed start is still pending.
    Frames(60);
    EXPECT_EQ(spawners[0]->spawnIndex, 1);
}

TEST_F(SpawnManagerTest, TheSpawnCuePlaysItsFeedbackForASquadMemberThenRemovesItself) {
    eng::Entity& e = world.Create("Cue");
    TriggerDynamicSpawn& cue = e.Add<TriggerDynamicSpawn>();
    // Sits on the same entity as the cue, and no other link between the two is set here.
    eng::FeedbackPlayer& feedback = e.Add<eng::FeedbackPlayer>();
    eng::Feedback punch;
    punch.kind = eng::FeedbackKind::ScalePunch;
    punch.duration = 0.5f;
    feedback.feedbacks.push_back(punch);
    eng::Ref<TriggerDynamicSpawn> ref(&cue);

    eng::Entity& stranger = world.Create("Stranger");
    // Has no Follower, so the cue neither plays nor uses itself up and is still there for the
    // member.
    cue.OnTriggerEnter(stranger.Add<eng::BoxCollider>());
    EXPECT_FALSE(feedback.isPlaying());
    eng::Entity& member = world.Create("Member");
    eng::BoxCollider& box = member.Add<eng::BoxCollider>();
    member.Add<Follower>();
    cue.OnTriggerEnter(box);
    EXPECT_TRUE(feedback.isPlaying());
    // A quarter second, half of the feedback's length.
    Frames(15);
    ASSERT_TRUE(ref) << "the set plays to its end";
    EXPECT_TRUE(feedback.isPlaying());
    // Brings the total to 45 frames, 0.75 seconds, past the half-second feedback. The cue is gone
    // by now, so the test asks only its handle and no longer reads the feedback player.
    Frames(30);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace runner_testing
