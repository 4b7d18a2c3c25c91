// Hazards: the trap that hurts the squad, the bumper that slows enemies, the bomb's timed blasts,
// the falling pianos and the squash.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "platform/presentation/feedback_player.h"
#include "track/bomb_trigger.h"
#include "track/bumper.h"
#include "track/explosion.h"
#include "track/grand_piano.h"
#include "track/piano_trigger.h"
#include "track/squash.h"
#include "track/trap.h"
#include "track_fixture.h"

namespace track_testing {
namespace {

// The whole suite runs on followers with 3 health, the same figure MakeNormal gives an enemy by
// default, so one point of damage shows as 3 falling to 2 on either side.
class Hazards : public TrackFixture {
  protected:
    void SetUp() override { BuildTrack({.followerHealth = 3}); }

    // A layer mask has one bit per layer, so layer 12 becomes 1u << 12, which is 4096. The blasts
    // use it to look for targets on the enemy layer alone.
    eng::LayerMask EnemyMask() const { return eng::LayerMask{1u << kEnemyLayer}; }
};

// Contacts are made by calling the trigger's enter step through Enter, with no frame run in
// between, so each change of health comes from one known call and not from physics.
TEST_F(Hazards, ATrapHurtsEachMemberOncePerContact) {
    SpawnFollowers(3);
    // The trap stands at kAside, 100 units to the side, so the squad cannot walk into it and add a
    // contact the test did not ask for.
    eng::Entity& e = world.Create("Trap");
    e.transform().SetPosition(kAside);
    e.Add<eng::BoxCollider>().isTrigger = true;
    Trap& trap = e.Add<Trap>();
    // Indices start at 1 because member 0 is the leader; the three spawned followers are 1 to 3.
    // All of them enter before the first check, so a trap that spent itself on one member would
    // show.
    for (size_t i = 1; i <= 3; ++i) Enter(trap, member(i).entity());
    for (size_t i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(member(i).CurrentHealth(), 2) << "member " << i;
    // The same member enters again without leaving first: 3 went to 2 above, and now 2 goes to 1.
    Enter(trap, member(1).entity());
    EXPECT_FLOAT_EQ(member(1).CurrentHealth(), 1) << "every new contact hurts again";
    Normal_Enemy& enemy = MakeNormal("Enemy", eng::Vec3(0, 0, 30));
    Enter(trap, enemy.entity());
    EXPECT_FLOAT_EQ(enemy.CurrentHealth(), 3) << "enemies pass a trap unharmed";
}

// The ordinary enemy starts at speed 2 and should reach 8 over one second. The titan starts at 1
// and must still have exactly that after the same contact.
TEST_F(Hazards, ABumperEasesAnOrdinaryEnemysSpeedButNotATitans) {
    eng::Entity& e = world.Create("Bumper");
    e.transform().SetPosition(kAside);
    e.Add<eng::BoxCollider>().isTrigger = true;
    Bumper& bumper = e.Add<Bumper>();
    bumper.bumperSpeed = 8;
    bumper.bumperDuration = 1;
    Normal_Enemy& enemy = MakeNormal("Enemy", eng::Vec3(0, 0, 30), 3, 2);
    Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(3, 0, 30), 40, 1);
    Enter(bumper, enemy.entity());
    Enter(bumper, titan.entity());
    // Half a second is inside the one-second easing, so the speed must lie strictly between 2 and
    // 8. An instant change would fail the upper check. The 0.6 s that follow bring the total to
    // 1.1 s, past the end.
    Seconds(0.5);
    EXPECT_GT(enemy.enemySpeed, 2);
    EXPECT_LT(enemy.enemySpeed, 8) << "still easing";
    Seconds(0.6);
    EXPECT_FLOAT_EQ(enemy.enemySpeed, 8);
    EXPECT_FLOAT_EQ(titan.enemySpeed, 1);
}

// Builds a bomb whose three blasts are its children, so their places add to the root's: x is 0, 10
// and 20, all at z 30. With a radius of 3 the blasts do not overlap, and a test can set off one
// without touching what stands at the next.
class Bomb : public Hazards {
  protected:
    void SetUp() override {
        Hazards::SetUp();
        // The template itself is not among the world's roots, so Effects() starts at 0 and grows
        // with the copies the blasts make.
        effect = &world.CreateTemplate("Boom");
        eng::Entity& root = world.Create("Bomb");
        root.transform().SetPosition(eng::Vec3(0, 0, 30));
        root.Add<eng::BoxCollider>().isTrigger = true;
        bomb = &root.Add<BombTrigger>();
        bomb->delayBetweenExplosions = 0.5f;
        for (int i = 0; i < 3; ++i) {
            eng::Entity& e = world.Create("Blast" + std::to_string(i), &root);
            e.transform().SetLocalPosition(eng::Vec3(static_cast<float>(i) * 10, 0, 0));
            Explosion& blast = e.Add<Explosion>();
            blast.DestructibleMask = EnemyMask();
            blast.radius = 3;
            blast.explosionParticle = effect;
            // Blast(i) indexes this list, so the order of insertion ties blast 0 to the bomb's own
            // position, which the throwing test relies on.
            bomb->explosions.emplace_back(&blast);
        }
    }

    // Copies of the effect template in the scene.
    int Effects() {
        // Copies are found by name: a copy keeps the template's name "Boom" and sits at the root
        // of the scene. Another root object of that name would be counted too.
        int n = 0;
        for (eng::Entity* e : world.roots())
            if (e->name() == "Boom") ++n;
        return n;
    }
    Explosion& Blast(int i) { return *bomb->explosions[static_cast<size_t>(i)].Get(); }

    eng::Entity* effect = nullptr;
    BombTrigger* bomb = nullptr;
};

TEST_F(Bomb, TheBlastsGoOffOneDelayApartFromTheFirstSquadContactWithAShakeEach) {
    Enter(*bomb, member(0).entity());
    // The blasts' times: game time since the contact at which each blast's effect appeared.
    std::vector<double> blastTimes;
    std::vector<float> shakeAtBlast;
    // Taken after the contact and before the first frame, so the measured times begin at the
    // contact itself.
    const double start = world.time().time;
    int seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame == 10) Enter(*bomb, member(0).entity());  // a second contact starts nothing
        Frames(1);
        // One new effect is counted per frame, which is enough because the blasts are half a
        // second apart.
        if (Effects() > seen) {
            ++seen;
            blastTimes.push_back(world.time().time - start);
            shakeAtBlast.push_back(noise->frequencyGain);
            noise->frequencyGain = 0;  // each blast's shake sets it to 1 again
        }
    }
    // An assertion that stops the test, because the loop below indexes both vectors up to 2.
    ASSERT_EQ(blastTimes.size(), 3u) << "three blasts, one sequence";
    for (int i = 0; i < 3; ++i) {
        // The expected times are 0.5, 1.0 and 1.5 s. An effect is noticed only after the frame
        // that made it, so a time may be off by one frame; the extra 1e-6 absorbs rounding in the
        // summed clock.
        EXPECT_NEAR(blastTimes[i], 0.5 * (i + 1), kFrame + 1e-6) << "blast " << i;
        EXPECT_EQ(shakeAtBlast[i], 1) << "blast " << i << " shakes the camera";
        EXPECT_TRUE(Blast(i).exploded);
    }
    EXPECT_TRUE(bomb->isExploded);
}

TEST_F(Bomb, OnlySquadMembersSetItOffAndExplodingRunsItAgain) {
    Normal_Enemy& enemy = MakeNormal("Walker", eng::Vec3(40, 0, 0));
    Enter(*bomb, enemy.entity());
    // Two seconds outlast the 1.5 s a full sequence takes, so a sequence started by the enemy
    // would have shown its effects by now.
    Seconds(2);
    EXPECT_FALSE(bomb->isExploded) << "an enemy does not set the bomb off";
    EXPECT_EQ(Effects(), 0);

    // Called directly, this starts the sequence without a contact. The last blast is due at 1.5 s,
    // so waiting 1.6 s covers it in both runs.
    bomb->Exploding();
    Seconds(1.6);
    EXPECT_EQ(Effects(), 3);
    bomb->Exploding();
    Seconds(1.6);
    EXPECT_EQ(Effects(), 3) << "a blast makes its effect once, however often it goes off";
}

// Blast 0 is at (0, 0, 30) and reaches 3 units. Near and the titan stand 1 unit away on opposite
// sides; Far is 10 units away. The ordinary enemies have speed 0, so a change in Near's position
// comes from the throw.
TEST_F(Bomb, ABlastThrowsOrdinaryEnemiesAndTakesHalfATitansHealth) {
    Normal_Enemy& near = MakeNormal("Near", eng::Vec3(1, 0, 30), 3, 0);
    Normal_Enemy& far = MakeNormal("Far", eng::Vec3(0, 0, 40), 3, 0);
    Titan_Enemy& titan = MakeTitan("Titan", eng::Vec3(-1, 0, 30), 40);
    // A second collider on the titan: one blast still hits it once.
    eng::SphereCollider& extra = titan.entity().Add<eng::SphereCollider>();
    extra.isTrigger = true;
    extra.radius = 0.5f;
    // A prop on the same layer, without an enemy: ignored.
    eng::Entity& prop = world.Create("Crate");
    prop.SetLayer(kEnemyLayer);
    prop.transform().SetPosition(eng::Vec3(0, 0, 31));
    prop.Add<eng::BoxCollider>();
    gm->gameStarted = true;
    Frames(1);  // the colliders join the physics

    // Set off directly, without the bomb's delay, so the effects can be checked before another
    // frame runs.
    Blast(0).Explode();
    // The loss is half of full health, 40 to 20. Counting both colliders would take 40 and kill
    // the titan here.
    EXPECT_FLOAT_EQ(titan.CurrentHealth(), 20) << "half of full health";
    EXPECT_TRUE(titan.IsAlive());
    EXPECT_TRUE(titan.DoUpdate == &Enemy_Base::Move) << "a titan is not thrown";
    // DoUpdate holds the member function an enemy currently runs, so comparing it tells whether
    // the enemy walks or is being thrown.
    EXPECT_TRUE(near.DoUpdate == &Enemy_Base::Explode) << "thrown";
    EXPECT_TRUE(far.DoUpdate == &Enemy_Base::Move) << "out of reach";
    const eng::Vec3 before = near.transform().position();
    Seconds(0.5);
    EXPECT_GT(near.transform().position().x, before.x) << "away from the blast";

    Blast(0).Explode();
    // The second blast takes another 20 and leaves 0. Half of the remaining health would leave 10,
    // and the titan would live.
    EXPECT_FALSE(titan.IsAlive()) << "two blasts kill a titan";
    // MakeNormal sets explodeTime to 1, and 1.5 s have now passed since the first blast.
    Seconds(1);
    EXPECT_FALSE(near.IsAlive()) << "a thrown enemy dies when its throw ends";
    EXPECT_TRUE(far.IsAlive());
}

class Pianos : public Hazards {
  protected:
    GrandPiano& MakePiano(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = world.Create(name);
        // The object stays inactive until its parts and the shattered reference are set, because
        // creation steps wait for activation and would otherwise find them unset.
        e.SetActive(false);
        e.SetLayer(kPropLayer);
        e.transform().SetPosition(at);
        e.Add<eng::Rigidbody>();
        e.Add<eng::BoxCollider>().size = eng::Vec3(1, 1, 1);
        GrandPiano& piano = e.Add<GrandPiano>();
        // The broken piano is a root of its own, not a child, so it does not go when the whole
        // piano is destroyed. It starts hidden.
        eng::Entity& broken = world.Create(name + " broken");
        broken.SetActive(false);
        piano.shattered = &broken;
        e.SetActive(true);
        return piano;
    }

    PianoTrigger& MakeTrigger(std::vector<GrandPiano*> pianos) {
        eng::Entity& e = world.Create("PianoTrigger");
        e.transform().SetPosition(kAside);
        e.Add<eng::BoxCollider>().isTrigger = true;
        PianoTrigger& trigger = e.Add<PianoTrigger>();
        for (GrandPiano* p : pianos) trigger.grandPianos.emplace_back(p);
        return trigger;
    }

    // A solid enemy standing under a piano, with a feedback set.
    template <class E>
    void Solid(E& enemy) {
        // MakeNormal and MakeTitan give trigger capsules, which a falling body passes through
        // without a collision. Clearing the flag makes the piano land on the enemy.
        enemy.entity().template Get<eng::CapsuleCollider>()->isTrigger = false;
        enemy.entity().template Add<eng::FeedbackPlayer>().feedbacks.push_back(eng::Feedback{});
    }
};

TEST_F(Pianos, TheLeaderDropsEveryPianoOnceAndAFollowerNone) {
    SpawnFollowers(1);
    GrandPiano& a = MakePiano("A", eng::Vec3(0, 6, 30));
    GrandPiano& b = MakePiano("B", eng::Vec3(3, 6, 30));
    EXPECT_TRUE(a.rb->isKinematic) << "hangs in place";
    PianoTrigger& trigger = MakeTrigger({&a, &b});
    // The follower goes first: the leader's contact sets hasFelt, after which a later contact
    // could not show whether followers are ignored.
    Enter(trigger, member(1).entity());
    Seconds(0.5);
    EXPECT_FALSE(trigger.hasFelt);
    EXPECT_FLOAT_EQ(a.transform().position().y, 6) << "a follower drops nothing";

    Enter(trigger, leader().entity());
    EXPECT_TRUE(trigger.hasFelt);
    for (GrandPiano* p : {&a, &b}) EXPECT_FALSE(p->rb->isKinematic);
    Seconds(0.5);
    EXPECT_LT(a.transform().position().y, 6) << "falling under gravity";
    EXPECT_LT(b.transform().position().y, 6);
}

// With 1000 health, neither victim could die of ordinary damage. They stand 6 units apart, so each
// piano, 1 unit wide, lands on its own target.
TEST_F(Pianos, AFallingPianoKillsWhatItLandsOnTitansIncludedThenBreaksAndGoes) {
    Normal_Enemy& enemy = MakeNormal("Under", eng::Vec3(0, 0, 30), 1000);
    Titan_Enemy& titan = MakeTitan("TitanUnder", eng::Vec3(6, 0, 30), 1000);
    Solid(enemy);
    Solid(titan);
    // A dead titan is destroyed where it fell, and the broken piano goes: watch them by handle.
    const eng::Ref<Titan_Enemy> titanRef = &titan;
    GrandPiano& onEnemy = MakePiano("P1", eng::Vec3(0, 5, 30));
    GrandPiano& onTitan = MakePiano("P2", eng::Vec3(6, 5, 30));
    const eng::Ref<GrandPiano> piano = &onEnemy;
    Frames(1);
    onEnemy.FallPiano();
    onTitan.FallPiano();
    // The capsules reach up to y 2 and a piano's underside starts at 4.5, so each piano has 2.5
    // units to fall before it lands.
    Seconds(1.5);
    EXPECT_FALSE(enemy.IsAlive()) << "whatever its health";
    EXPECT_TRUE(!titanRef.Get() || !titanRef->IsAlive());
    EXPECT_TRUE(onEnemy.hasPianoBroken);
    EXPECT_TRUE(onEnemy.shattered->activeSelf()) << "the broken piano shows";
    ASSERT_TRUE(onEnemy.IsLive());
    // The piano had already broken when this wait began, so two more seconds cover its whole
    // two-second delay.
    Seconds(2);
    EXPECT_EQ(piano.Get(), nullptr) << "gone two seconds after it broke";
}

TEST_F(Pianos, ThePianoAndTheSquashKillEveryEnemyTheyCollideWith) {
    GrandPiano& piano = MakePiano("P", eng::Vec3(0, 5, 30));
    eng::Entity& press = world.Create("Squash");
    press.Add<eng::BoxCollider>();
    Squash& squash = press.Add<Squash>();
    Frames(1);
    // Both hazards are handled through the base class so that one body of checks covers them. Each
    // pass makes fresh enemies, since those of the pass before are dead.
    for (eng::Component* hazard :
         {static_cast<eng::Component*>(&piano), static_cast<eng::Component*>(&squash)}) {
        SCOPED_TRACE(hazard->entity().name());
        Normal_Enemy& first = MakeNormal("First", eng::Vec3(0, 0, 30), 50);
        Titan_Enemy& second = MakeTitan("Second", eng::Vec3(0, 0, 30), 50);
        eng::FeedbackPlayer& feedback = first.entity().Add<eng::FeedbackPlayer>();
        eng::Feedback swell;
        // A duration of one second keeps the feedback playing until the check below, as no frame
        // runs in between.
        swell.duration = 1;
        feedback.feedbacks.push_back(swell);
        for (eng::Entity* e : {&first.entity(), &second.entity(), &leader().entity()}) {
            // The collision is built by hand with just the other object and its collider. The
            // leader comes last, after two kills, to show that squad members are spared even then.
            eng::Collision hit;
            hit.gameObject = e;
            hit.collider = e->Get<eng::Collider>();
            hazard->OnCollisionEnter(hit);
        }
        EXPECT_FALSE(first.IsAlive());
        EXPECT_FALSE(second.IsAlive()) << "every collision kills, not only the first";
        EXPECT_TRUE(feedback.isPlaying()) << "the enemy's feedback set plays";
        EXPECT_TRUE(leader().entity().activeSelf()) << "squad members are not hurt";
    }
}

}  // namespace
}  // namespace track_testing
