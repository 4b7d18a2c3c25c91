// Jumps along a height curve, parkour obstacles (moves for everyone, camera effects for the
// leader only), speed and target zones, and the enemy and titan turns.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "platform/base/random.h"
#include "track/enemy_turn.h"
#include "track/jump.h"
#include "track/parkour.h"
#include "track/speed_modifier_collider.h"
#include "track/target_modifier_collider.h"
#include "track/titan_turn.h"
#include "track_fixture.h"

namespace track_testing {
namespace {

// The jumper starts at height 2 and lands at kJumpHeight, 0.5. The fixture's curve goes from 1
// through 3 to 0, and a height is the landing height plus the curve value times the drop between
// start and landing.
class Jumps : public TrackFixture {
  protected:
    void SetUp() override {
        BuildTrack();
        eng::Entity& e = world.Create("Jumper");
        e.transform().SetPosition(eng::Vec3(0, 2, 0));
        e.transform().SetEulerAngles(eng::Vec3(0, 90, 0));  // forward is +x
        jump = &e.Add<Jump>();
        jump->duration = 1;
        jump->forwardSpeed = 3;
        // The listeners count calls instead of setting a flag, so an event raised twice for one
        // jump is caught.
        jump->OnJumpStart.AddListener([this] { ++starts; });
        jump->OnJumpEnd.AddListener([this] { ++ends; });
        Frames(1);
    }

    // Frames of 1/64 s: 64 of them add up to exactly one second, as the jump counts it.
    void Ticks(int n) {
        // 1/64 is exact in binary, so the sum has no rounding error. Frames of 1/60 could add up
        // to slightly less or more than one second and move the landing by a frame.
        for (int i = 0; i < n; ++i) world.Frame(1.0 / 64);
    }

    Jump* jump = nullptr;
    int starts = 0;
    int ends = 0;
};

TEST_F(Jumps, AJumpFollowsTheCurveMovesForwardAndEndsOnceAtTheLandingHeight) {
    EXPECT_FLOAT_EQ(jump->finalHeight, kJumpHeight) << "the scene's shared jump height";
    jump->StartJumping();
    EXPECT_EQ(starts, 1);
    // The drop is taken when the jump starts: 2 - 0.5 = 1.5. It scales the curve for the rest of
    // the jump.
    EXPECT_FLOAT_EQ(jump->m, 2 - kJumpHeight);
    // 32 ticks are half a second, where the curve is 3: the height is 0.5 + 3 * 1.5 = 5, and 3
    // units per second have moved it 1.5 along x.
    Ticks(32);
    eng::Vec3 p = jump->transform().position();
    EXPECT_NEAR(p.y, kJumpHeight + 3 * (2 - kJumpHeight), 1e-3f) << "curve value 3 at half time";
    EXPECT_NEAR(p.x, 1.5f, 1e-3f) << "forward speed along its own forward axis";
    EXPECT_NEAR(p.z, 0, 1e-4f);
    // This makes 63 ticks, or 63/64 s, so the jump must still be running. The next tick completes
    // the second.
    Ticks(31);
    EXPECT_EQ(ends, 0);
    Ticks(1);
    p = jump->transform().position();
    EXPECT_EQ(ends, 1) << "ends in the frame in which a second has passed";
    EXPECT_FLOAT_EQ(jump->tn, 1);
    EXPECT_FLOAT_EQ(p.y, kJumpHeight) << "lands exactly at the final height";
    EXPECT_NEAR(p.x, 3, 1e-3f) << "the last frame still moves forward";
    Ticks(10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(jump->transform().position(), p) << "idle again";

    // From height 7 the drop is 6.5, but the curve ends at 0, so the result is again 0.5. The
    // position has to be set before StartJumping, which reads it.
    jump->transform().SetPosition(eng::Vec3(0, 7, 0));
    jump->StartJumping();
    Ticks(64);
    EXPECT_EQ(ends, 2) << "it can be started again";
    EXPECT_FLOAT_EQ(jump->transform().position().y, kJumpHeight) << "whatever the starting height";
}

// With a duration of zero there is no time to spread the curve over, so the first frame must
// finish the jump. A height that is not a number would fail the comparison as well.
TEST_F(Jumps, AJumpOfNoLengthLandsAtOnce) {
    jump->duration = 0;
    jump->StartJumping();
    Ticks(1);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(jump->transform().position().y, kJumpHeight);
}

class Obstacles : public TrackFixture {
  protected:
    void SetUp() override {
        BuildTrack();
        SpawnFollowers(2);
    }

    // Each case gets its own obstacle, placed aside so that the test's calls alone make contact.
    Parkour& MakeObstacle(ParkourObstacles kind) {
        eng::Entity& e = world.Create("Obstacle");
        e.transform().SetPosition(kAside);
        e.Add<eng::BoxCollider>().isTrigger = true;
        Parkour& p = e.Add<Parkour>();
        p.parkour = kind;
        return p;
    }

    static bool Triggered(eng::Entity& e, const char* trigger) {
        return e.Get<eng::Animator>()->IsTriggerSet(trigger);
    }
};

TEST_F(Obstacles, EveryoneMovesButOnlyTheLeaderPlaysTheCameraEffect) {
    struct Case {
        ParkourObstacles kind;
        const char* trigger;
        // Takes the level as a parameter because the table's lambdas capture nothing; the loop
        // passes the running test to it.
        std::function<bool(TrackLevel&)> effectPlays;
    };
    // Each threshold lies well short of the peak the fixture sets, for example -0.1 against a
    // slide offset of -0.4 and 0.5 against a gap offset of 2. The checks therefore do not depend
    // on the exact frame at which the peak is reached.
    const Case cases[] = {
        {ParkourObstacles::RunningSlide, "RunningSlide",
         [](TrackLevel& l) { return l.offset->offset.y < -0.1f; }},
        {ParkourObstacles::BigJump, "BigJump", [](TrackLevel& l) { return l.offset->offset.x > 0.1f; }},
        {ParkourObstacles::Vault, "Vault",
         [](TrackLevel& l) { return l.vcam->lens.dutch > 1 && l.offset->offset.z < -0.1f; }},
        {ParkourObstacles::JogJump, "JogJump",
         [](TrackLevel& l) { return l.aim->trackedObjectOffset.z > 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Parkour& obstacle = MakeObstacle(c.kind);
        Normal_Enemy& enemy = MakeNormal("Enemy", eng::Vec3(0, 0, 30));
        Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(3, 0, 30));
        Frames(1);  // binds the effect

        // Read anew for each case, because the meter keeps what earlier cases added.
        const float meterBefore = meter->spSlider->value();
        Enter(obstacle, member(1).entity());
        Enter(obstacle, enemy.entity());
        Enter(obstacle, titan.entity());
        EXPECT_TRUE(Triggered(member(1).entity(), c.trigger));
        EXPECT_TRUE(Triggered(enemy.entity(), c.trigger));
        EXPECT_FALSE(Triggered(titan.entity(), c.trigger)) << "titans play no moves";
        EXPECT_GT(meter->spSlider->value(), meterBefore) << "a member's move fills the meter";
        // The effects take half a second to move out, so a quarter second is long enough for one
        // to show if a follower, an enemy or a titan had started it.
        Seconds(0.25);
        EXPECT_FALSE(c.effectPlays(*this)) << "no camera effect for a follower";

        Enter(obstacle, leader().entity());
        EXPECT_TRUE(Triggered(leader().entity(), c.trigger));
        // The fixture sets 0.5 s for each half of an effect, so the camera is now near its
        // farthest point. The further second covers the way back.
        Seconds(0.5);
        EXPECT_TRUE(c.effectPlays(*this)) << "the leader's move plays the camera effect";
        Seconds(1);  // the effect returns to rest before the next case
        // The squad members outlive the case, so their triggers are cleared here. The enemies are
        // destroyed below and made afresh.
        for (eng::Entity* e : {&member(0).entity(), &member(1).entity(), &enemy.entity()})
            e->Get<eng::Animator>()->ResetTrigger(c.trigger);
        world.Destroy(obstacle.entity());
        world.Destroy(enemy.entity());
        world.Destroy(titan.entity());
    }
}

class Zones : public TrackFixture {
  protected:
    void SetUp() override { BuildTrack(); }

    // Both zone types have the same speed and duration fields, so one builder serves them; the
    // caller names the type.
    template <class Zone>
    Zone& MakeZone(float speed, float duration) {
        eng::Entity& e = world.Create("Zone");
        e.transform().SetPosition(kAside);
        e.Add<eng::BoxCollider>().isTrigger = true;
        Zone& z = e.Add<Zone>();
        z.otherSpeed = speed;
        z.otherDuration = duration;
        return z;
    }
};

// Each zone gets an ordinary enemy of its own, both starting at speed 2, and the titan enters both
// zones. That way a change in speed or in chasing can be traced to one zone.
TEST_F(Zones, SpeedAndTargetZonesChangeOrdinaryEnemiesOnlyAndTheTargetZoneSetsThemChasing) {
    SpeedModifierCollider& speedZone = MakeZone<SpeedModifierCollider>(6, 0.5f);
    TargetModifierCollider& targetZone = MakeZone<TargetModifierCollider>(4, 0.5f);
    Normal_Enemy& slowed = MakeNormal("Slowed", eng::Vec3(0, 0, 30), 3, 2);
    Normal_Enemy& chaser = MakeNormal("Chaser", eng::Vec3(5, 0, 30), 3, 2);
    Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(-5, 0, 30), 40, 1);
    Enter(speedZone, slowed.entity());
    Enter(targetZone, chaser.entity());
    Enter(speedZone, titan.entity());
    Enter(targetZone, titan.entity());
    // The change takes 0.5 s, so after 0.6 s the speeds must have reached their targets exactly.
    Seconds(0.6);
    EXPECT_FLOAT_EQ(slowed.enemySpeed, 6);
    EXPECT_FALSE(slowed.CanChase());
    EXPECT_FLOAT_EQ(chaser.enemySpeed, 4);
    EXPECT_TRUE(chaser.CanChase());
    EXPECT_FLOAT_EQ(titan.enemySpeed, 1) << "titans ignore the zones";
    EXPECT_FALSE(titan.CanChase());

    gm->gameStarted = true;
    const eng::Vec3 before = chaser.transform().position();
    Seconds(1);
    // One second at speed 4 gives a step of about 4 units. With z below -3, at least three
    // quarters of it points back along z, which a sideways walk could not give.
    const eng::Vec3 step = chaser.transform().position() - before;
    EXPECT_NEAR(glm::length(step), 4, 0.1f) << "at the zone's speed";
    EXPECT_LT(step.z, -3) << "towards the squad, behind it";
}

TEST_F(Zones, EnemyTurnsTurnOrdinaryEnemiesAndTitanTurnsTurnTitansThatThenChase) {
    eng::Entity& a = world.Create("EnemyTurn");
    a.transform().SetPosition(kAside);
    a.Add<eng::BoxCollider>().isTrigger = true;
    EnemyTurn& enemyTurn = a.Add<EnemyTurn>();
    enemyTurn.angle = eng::Vec3(0, 90, 0);
    // The two parts are the shortest and the longest turning time; a contact draws a value between
    // them into d.
    enemyTurn.delay = eng::Vec2(0.4f, 0.6f);
    eng::Entity& b = world.Create("TitanTurn");
    b.transform().SetPosition(kAside);
    b.Add<eng::BoxCollider>().isTrigger = true;
    TitanTurn& titanTurn = b.Add<TitanTurn>();
    titanTurn.angle = eng::Vec3(0, -90, 0);
    titanTurn.delay = eng::Vec2(0.4f, 0.6f);

    Normal_Enemy& enemy = MakeNormal("Enemy", eng::Vec3(0, 0, 30));
    Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(5, 0, 30));
    // The titan enters the enemy turn first and the enemy enters the titan turn. These contacts
    // draw a time but must turn nobody, which the final angles below confirm.
    Enter(enemyTurn, titan.entity());
    EXPECT_GE(enemyTurn.d, 0.4f) << "drawn whatever enters";
    EXPECT_LE(enemyTurn.d, 0.6f);
    Enter(titanTurn, enemy.entity());
    Enter(enemyTurn, enemy.entity());
    Enter(titanTurn, titan.entity());
    EXPECT_GE(titanTurn.d, 0.4f);
    EXPECT_LE(titanTurn.d, 0.6f);
    // 0.3 s is less than the shortest turn of 0.4 s, so the enemy is still turning whatever was
    // drawn. Another 0.4 s makes 0.7 s, past the longest turn of 0.6 s.
    Seconds(0.3);
    const float midway = enemy.transform().eulerAngles().y;
    EXPECT_GT(midway, 1);
    EXPECT_LT(midway, 89) << "turning over the drawn time";
    Seconds(0.4);
    EXPECT_NEAR(enemy.transform().eulerAngles().y, 90, 1e-2f);
    EXPECT_FALSE(enemy.CanChase()) << "an enemy turn sets nobody chasing";
    // Angles are read back in the range 0 to 360, so -90 appears as 270.
    EXPECT_NEAR(titan.transform().eulerAngles().y, 270, 1e-2f) << "the shortest way to -90";
    EXPECT_TRUE(titan.CanChase());
}

}  // namespace
}  // namespace track_testing
