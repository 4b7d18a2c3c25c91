// Gates that add to, multiply, divide or subtract from the squad, the shield pickup and the
// hostage: who sets them off, how many members result, and where the new ones appear.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

#include "platform/base/log.h"
#include "platform/presentation/particle_effect.h"
#include "track/hostage.h"
#include "track/shield_upgrade.h"
#include "track/upgrade_gate.h"
#include "track_fixture.h"

namespace track_testing {
namespace {

// Builds a track, brings the squad to a known size, places a pickup and reports contacts through
// Enter, then counts the members. The squad changes during the contact itself, while the used
// object goes away only with the next frame; many checks therefore sit between Enter and Frames,
// and a Ref tells afterwards whether the object is gone. The gate tests run tables of cases on one
// level, each case with a fresh gate, and the hostage tests add the timing of a titan's strike.
class Gates : public TrackFixture {
  protected:
    // The pool of 60 covers the ordinary cases and is the limit that the huge factors run into.
    void SetUp() override { BuildTrack({.followerPool = 60}); }

    // A gate is used up by its first leader contact, so each case needs a new one.
    UpgradeGate& MakeGate(GateActionTypes kind, int factor, eng::Vec3 at = eng::Vec3(0, 0, 6)) {
        eng::Entity& e = world.Create("Gate");
        e.transform().SetPosition(at);
        e.Add<eng::BoxCollider>().isTrigger = true;
        UpgradeGate& gate = e.Add<UpgradeGate>();
        gate.gateActionTypes = kind;
        gate.gateFactor = factor;
        return gate;
    }

    // Brings the squad to `size` members, leader included.
    void SquadOf(size_t size) {
        // The sizes are unsigned, so each difference is taken only after the comparison shows it
        // cannot wrap below zero.
        if (squadSize() < size) SpawnFollowers(static_cast<int>(size - squadSize()));
        if (squadSize() > size) formation->UnspawnFollower(static_cast<int>(squadSize() - size));
        ASSERT_EQ(squadSize(), size);
    }
};

TEST_F(Gates, EachKindChangesTheSquadByItsRuleAndIsUsedUp) {
    struct Case {
        GateActionTypes kind;
        size_t before;
        int factor;
        size_t after;
        const char* why;
    };
    // Multiple counts followers only: 5 members times 3 is 4 * 3 = 12 followers plus the leader,
    // 13. Divide counts the whole squad, leader included, and drops the remainder: 5 / 2 = 2. A
    // result below one, such as 3 / 7 = 0, is raised to the leader alone.
    const Case cases[] = {
        {GateActionTypes::Sum, 5, 4, 9, "four more"},
        {GateActionTypes::Sum, 3, 0, 3, "a sum of nothing adds nobody"},
        {GateActionTypes::Sum, 3, -2, 3, "a negative sum adds nobody"},
        {GateActionTypes::Multiple, 5, 3, 13, "the four followers times three"},
        {GateActionTypes::Multiple, 5, 1, 5, "times one adds nobody"},
        {GateActionTypes::Multiple, 1, 4, 1, "a lone leader has no followers to multiply"},
        {GateActionTypes::Multiple, 4, 0, 4, "times nothing removes nobody"},
        {GateActionTypes::Divide, 5, 2, 2, "5 / 2 rounds down"},
        {GateActionTypes::Divide, 6, 3, 2, "6 / 3"},
        {GateActionTypes::Divide, 3, 7, 1, "a divisor above the squad leaves the leader"},
        {GateActionTypes::Divide, 4, 1, 4, "divided by one"},
        {GateActionTypes::Divide, 4, 0, 4, "divided by nothing changes nothing"},
        {GateActionTypes::Subtract, 5, 2, 3, "two fewer"},
        {GateActionTypes::Subtract, 5, 10, 1, "only the leader remains"},
        {GateActionTypes::Subtract, 5, 0, 5, "minus nothing"},
        {GateActionTypes::Subtract, 5, -3, 5, "a negative subtraction adds nobody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SquadOf(c.before);
        UpgradeGate& gate = MakeGate(c.kind, c.factor);
        // A Ref turns null once its object is destroyed, so it can be asked after the frame, when
        // the plain reference above no longer may be used.
        const eng::Ref<UpgradeGate> used = &gate;  // the gate itself is gone after the frame
        Enter(gate, leader().entity());
        // Checked before any frame runs: members and formation points must already agree when the
        // contact returns.
        EXPECT_EQ(squadSize(), c.after);
        EXPECT_EQ(formation->pointCount(), static_cast<int>(c.after)) << "a point per member";
        EXPECT_TRUE(leader().isLeader) << "the leader is never removed";
        Frames(1);
        EXPECT_EQ(used.Get(), nullptr) << "the gate works once";
    }
}

TEST_F(Gates, HugeFactorsAreBoundedByTheFollowerPoolWithAWarning) {
    struct Case {
        GateActionTypes kind;
        int factor;
        bool warned;  // the spawns were cut to the pool
        size_t most;  // members at most afterwards
    };
    // The factors sit at the edges of int: four followers times 2000000000 no longer fits in 32
    // bits, and INT_MIN has no positive counterpart. A sum of 60 asks for exactly what the pool
    // holds, so it must pass without a warning.
    const Case cases[] = {
        {GateActionTypes::Multiple, 2000000000, true, 5 + 60},
        {GateActionTypes::Sum, INT_MAX, true, 5 + 60},
        {GateActionTypes::Sum, 60, false, 5 + 60},
        {GateActionTypes::Subtract, INT_MIN, false, 5},
        {GateActionTypes::Divide, INT_MIN, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        SquadOf(5);
        // Opened after the squad is back at five, so that the lines searched below come from this
        // case's gate and not from the preparation.
        eng::LogCapture capture;
        UpgradeGate& gate = MakeGate(c.kind, c.factor);
        Enter(gate, leader().entity());
        // Only bounds are checked here: the exact number of followers the pool hands out is left
        // open.
        EXPECT_LE(squadSize(), c.most);
        EXPECT_GE(squadSize(), 1u);
        bool warned = false;
        for (const eng::LogLine& line : capture.Lines())
            warned = warned || line.text.find("spawning 60, as many as the pool \"Follower\" holds") !=
                                   std::string::npos;
        // An equality, so a warning where nothing was cut fails as much as a missing one.
        EXPECT_EQ(warned, c.warned);
        // Lets the used gate go before the next case puts another in the same place.
        Frames(1);
    }
}

TEST_F(Gates, OnlyTheLeaderSetsAGateOffAndOnlyOnce) {
    SquadOf(3);
    UpgradeGate& gate = MakeGate(GateActionTypes::Sum, 2);
    Enter(gate, member(2).entity());
    // A frame has to pass here, since a gate that was used up would vanish only then.
    Frames(1);
    EXPECT_EQ(squadSize(), 3u) << "a follower changes nothing";
    ASSERT_TRUE(gate.IsLive()) << "and the gate stays for the leader";

    Enter(gate, leader().entity());
    EXPECT_EQ(squadSize(), 5u);
    // No frame has run since the first contact, so the gate still exists and has to remember by
    // itself that it was used.
    Enter(gate, leader().entity());
    EXPECT_EQ(squadSize(), 5u) << "a second contact before the gate is gone adds nobody";
}

TEST_F(Gates, NewFollowersAppearAtTheGate) {
    SquadOf(2);
    const eng::Vec3 at(1.5f, 0, 7);
    UpgradeGate& gate = MakeGate(GateActionTypes::Sum, 2, at);
    Enter(gate, leader().entity());
    // New members join at the end of the list, so after a squad of two they are numbers 2 and 3.
    // Their places are read before a frame can move them.
    for (size_t i = 2; i < 4; ++i) {
        const eng::Vec3 p = member(i).transform().position();
        EXPECT_NEAR(glm::length(p - at), 0, 1e-4f) << "member " << i;
    }
}

// The follower's contact comes first and must leave both squad and pickup unchanged; the leader's
// contact then shields the followers at once and uses the pickup up.
TEST_F(Gates, TheShieldPickupShieldsTheSquadWhenTheLeaderTakesIt) {
    SquadOf(3);
    eng::Entity& e = world.Create("Shield");
    e.transform().SetPosition(kAside);
    e.Add<eng::BoxCollider>().isTrigger = true;
    ShieldUpgrade& pickup = e.Add<ShieldUpgrade>();

    Enter(pickup, member(1).entity());
    Frames(1);
    EXPECT_FALSE(member(1).HasShield()) << "a follower does not pick it up";
    ASSERT_TRUE(pickup.IsLive());

    const eng::Ref<ShieldUpgrade> taken = &pickup;
    Enter(pickup, leader().entity());
    EXPECT_TRUE(member(1).HasShield());
    EXPECT_TRUE(member(2).HasShield());
    Frames(1);
    EXPECT_EQ(taken.Get(), nullptr);
}

class Hostages : public TrackFixture {
  protected:
    // The squad has three members. The rig is moved well away from the hostage, so that the place
    // of a freed follower tells which of the two it was put at.
    void SetUp() override {
        BuildTrack();
        SpawnFollowers(2);
        hostage = &MakeHostage("Hostage", eng::Vec3(4, 0, 20));
        blood = hostage->bloodParticle.Get();
        rig().transform().SetPosition(eng::Vec3(-1, 0, 3));
    }

    Hostage& MakeHostage(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = world.Create(name);
        e.transform().SetPosition(at);
        e.Add<eng::BoxCollider>().isTrigger = true;
        Hostage& h = e.Add<Hostage>();
        h._rotation = eng::Vec3(0, 90, 0);
        eng::Entity& bloodObject = world.Create("Blood", &e);
        bloodObject.SetActive(false);
        eng::ParticleEffect& effect = bloodObject.Add<eng::ParticleEffect>();
        // With the effect's object inactive and no start on its own, a playing effect can only
        // mean that the hostage was struck.
        effect.playOnAwake = false;
        h.bloodParticle = &effect;
        return h;
    }

    Hostage* hostage = nullptr;
    eng::ParticleEffect* blood = nullptr;
};

// The two contacts arrive in the same frame, while the hostage still exists after the first. The
// squad must grow from three to four, not to five.
TEST_F(Hostages, AnyMemberFreesItAndTheNewFollowerStandsAtTheRig) {
    EXPECT_TRUE(hostage->IsAlive());
    Enter(*hostage, member(2).entity());
    Enter(*hostage, member(1).entity());
    ASSERT_EQ(squadSize(), 4u) << "one follower per hostage, even when two members touch it at once";
    EXPECT_NEAR(glm::length(member(3).transform().position() - eng::Vec3(-1, 0, 3)), 0, 1e-4f)
        << "placed at the rig, not at the hostage";
    // Taken before the frame, because the plain pointer may not be used once the hostage is
    // destroyed.
    const eng::Ref<Hostage> freed = hostage;
    Frames(1);
    EXPECT_EQ(freed.Get(), nullptr);
}

// A strike hides the hostage but does not destroy it, which is why it can still be asked for its
// state after the delay. A freed hostage, by contrast, is gone after one frame.
TEST_F(Hostages, ATitanStrikesItDownAndAMemberCanStillFreeItForATenthOfASecond) {
    Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(4, 0, 21));
    Enter(*hostage, titan.entity());
    EXPECT_FALSE(hostage->IsAlive());
    EXPECT_TRUE(blood->entity().activeSelf());
    EXPECT_TRUE(blood->isPlaying());
    EXPECT_EQ(squadSize(), 3u) << "a titan frees nobody";
    Seconds(0.05);
    EXPECT_TRUE(hostage->entity().activeSelf()) << "still standing within the tenth of a second";
    // 0.05 + 0.1 = 0.15 s since the strike, past the tenth of a second.
    Seconds(0.1);
    EXPECT_FALSE(hostage->entity().activeSelf()) << "hidden 0.1 s after the strike";
    EXPECT_FALSE(blood->entity().activeSelf());
    // 0.3 s since the strike: the shake has to outlast the hiding of the hostage.
    Seconds(0.15);
    EXPECT_GT(noise->amplitudeGain, 0.9f) << "the camera shakes";
    EXPECT_EQ(squadSize(), 3u);
}

// Being struck ends IsAlive at once but does not block the rescue. The contact comes at 0.05 s,
// half way through the delay, and from then on the hostage counts as freed: a member joins and the
// object is destroyed.
TEST_F(Hostages, AStruckHostageCanStillBeFreedBeforeItIsHidden) {
    Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(4, 0, 21));
    Enter(*hostage, titan.entity());
    Seconds(0.05);
    Enter(*hostage, leader().entity());
    EXPECT_EQ(squadSize(), 4u) << "struck but not yet hidden: still freed";
    const eng::Ref<Hostage> freed = hostage;
    Frames(1);
    EXPECT_EQ(freed.Get(), nullptr);
}

TEST_F(Hostages, AnEnemyOrAnyOtherBodyDoesNothing) {
    Normal_Enemy& enemy = MakeNormal("Enemy", eng::Vec3(4, 0, 21));
    Enter(*hostage, enemy.entity());
    // Ten frames of 1/60 s are about 0.17 s, longer than the 0.1 s after which a struck hostage
    // would be hidden.
    Frames(10);
    EXPECT_TRUE(hostage->IsAlive());
    EXPECT_TRUE(hostage->entity().activeSelf());
    EXPECT_FALSE(blood->isPlaying());
    EXPECT_EQ(squadSize(), 3u);
}

}  // namespace
}  // namespace track_testing
