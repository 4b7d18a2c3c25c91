// The range volume's list of live enemies and its closest-enemy query, and the animation
// triggers with the clip count that times the removal of dead enemies.
#include <gtest/gtest.h>

#include "squad/player_fire_range_object.h"
#include "squad_fixture.h"

namespace squad_testing {
namespace {

// Checks which enemies a range volume lists and which one it picks as closest, then how animation
// calls turn into triggers and a clip count. Most range tests call the enter, stay and exit
// handlers by hand on a volume without a collider, which fixes the exact order of events; one test
// lets the physics step raise them. The list holds one entry for each collider inside, so Count
// returns how often an enemy is listed and not merely whether it is. The animation tests need no
// fixture and build their own worlds.
class RangeVolume : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::InstallEngineSystems(world);
        eng::Entity& member = world.Create("Member");
        // The range object gets no collider here, so the only events it receives are the ones a
        // test sends.
        range = &world.Create("Range", &member).Add<PlayerFireRangeObject>();
    }

    // An enemy with two colliders, as an enemy with a body and a head would have.
    DummyEnemy& Enemy(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = world.Create(name);
        e.SetTag("Enemy");
        e.transform().SetPosition(at);
        e.Add<eng::BoxCollider>();
        e.Add<eng::SphereCollider>();
        return e.Add<DummyEnemy>();
    }
    // The two colliders are told apart by their concrete types, which works because Enemy adds one
    // of each.
    static eng::Collider& First(Enemy_Base& e) { return *e.entity().Get<eng::BoxCollider>(); }
    static eng::Collider& Second(Enemy_Base& e) { return *e.entity().Get<eng::SphereCollider>(); }
    // Compares by address, so an entry whose enemy no longer exists is not counted.
    size_t Count(const Enemy_Base& e) const {
        size_t n = 0;
        for (const auto& ref : range->inSightEnemies) n += ref.Get() == &e;
        return n;
    }

    eng::World world;
    PlayerFireRangeObject* range = nullptr;
};

// Entries act as a count of the colliders inside. If the first exit removed both, an enemy whose
// head is still in range would be lost as a target.
TEST_F(RangeVolume, AnEnemyIsListedOncePerColliderInsideAndMustLeaveAsOften) {
    DummyEnemy& e = Enemy("E", eng::Vec3(0, 0, 3));
    range->OnTriggerEnter(First(e));
    range->OnTriggerEnter(Second(e));
    EXPECT_EQ(Count(e), 2u);
    range->OnTriggerExit(First(e));
    EXPECT_EQ(Count(e), 1u);
    range->OnTriggerExit(Second(e));
    EXPECT_EQ(Count(e), 0u);
    range->OnTriggerExit(Second(e));  // leaving again changes nothing
    EXPECT_TRUE(range->inSightEnemies.empty());
}

TEST_F(RangeVolume, OnlyLiveEnemiesEnterAndTheDeadLeaveOnTheirTaggedStay) {
    DummyEnemy& dead = Enemy("Dead", eng::Vec3(0, 0, 3));
    // Killed before it enters, so the check on entering is tested apart from the one made on a
    // stay.
    dead.Die();
    range->OnTriggerEnter(First(dead));
    EXPECT_EQ(Count(dead), 0u) << "a dead enemy is not added";

    DummyEnemy& e = Enemy("E", eng::Vec3(0, 0, 4));
    range->OnTriggerEnter(First(e));
    range->OnTriggerEnter(Second(e));
    range->OnTriggerStay(First(e));
    EXPECT_EQ(Count(e), 2u) << "a live enemy stays listed";
    e.Die();
    // The tag is taken away to show that death alone is not enough for removal; the same stay
    // event works once the tag is back.
    e.entity().SetTag("Untagged");
    range->OnTriggerStay(First(e));
    EXPECT_EQ(Count(e), 2u) << "only colliders tagged Enemy take the dead out";
    e.entity().SetTag("Enemy");
    range->OnTriggerStay(First(e));
    EXPECT_EQ(Count(e), 1u) << "one entry per stay event";
    range->OnTriggerStay(Second(e));
    EXPECT_EQ(Count(e), 0u);
}

// All distances are from the origin: 9, 3 and 3. The farthest is entered first, so a win for Left
// shows that distance comes before list order. List order decides only between Left and Right.
TEST_F(RangeVolume, ClosestEnemyPrefersTheEarlierOnATieAndIsNoneWhenEmpty) {
    EXPECT_EQ(range->GetClosestEnemy(), nullptr);
    DummyEnemy& far = Enemy("Far", eng::Vec3(0, 0, 9));
    DummyEnemy& left = Enemy("Left", eng::Vec3(-3, 0, 0));
    DummyEnemy& right = Enemy("Right", eng::Vec3(3, 0, 0));
    for (DummyEnemy* e : {&far, &left, &right}) range->OnTriggerEnter(First(*e));
    EXPECT_EQ(range->GetClosestEnemy(), &left.transform());
    range->OnTriggerExit(First(left));
    EXPECT_EQ(range->GetClosestEnemy(), &right.transform());
    // Added to the list directly, behind Right, to turn the order of the tied pair around.
    range->inSightEnemies.emplace_back(&left);  // now listed after an enemy as near
    EXPECT_EQ(range->GetClosestEnemy(), &right.transform());
}

TEST_F(RangeVolume, EnemiesComeAndGoThroughThePhysicsStep) {
    eng::Entity& volume = world.Create("Volume");
    // Kept inactive while its parts are added, so the range component finds the collider when the
    // object is switched on.
    volume.SetActive(false);
    eng::BoxCollider& box = volume.Add<eng::BoxCollider>();
    box.isTrigger = true;
    // The box reaches 2 units from the origin each way, so the runner is well outside at z = 10
    // and inside at z = 1.
    box.size = eng::Vec3(4);
    range = &volume.Add<PlayerFireRangeObject>();
    volume.SetActive(true);
    eng::Entity& e = world.Create("Runner");
    e.SetActive(false);
    e.SetTag("Enemy");
    e.transform().SetPosition(eng::Vec3(0, 0, 10));
    // Kinematic, so the test moves the runner through its transform and no forces push it.
    e.Add<eng::Rigidbody>().isKinematic = true;
    e.Add<eng::BoxCollider>();
    DummyEnemy& enemy = e.Add<DummyEnemy>();
    e.SetActive(true);
    world.Frame(kFrame);
    EXPECT_EQ(range->rangeCollider.Get(), &box);
    e.transform().SetPosition(eng::Vec3(0, 0, 1));
    world.Frame(kFrame);
    EXPECT_EQ(Count(enemy), 1u);
    EXPECT_EQ(range->GetClosestEnemy(), &e.transform());
    enemy.Die();
    // The runner has a single collider and so a single entry, which one stay event is enough to
    // remove.
    world.Frame(kFrame);
    EXPECT_EQ(Count(enemy), 0u) << "dying inside, it goes at the next stay";
}

// ------------------------------------------------------------------ animation triggers

TEST(AnimationTriggers, EachOperationSetsItsNamedTrigger) {
    // Pairs a member function with the trigger it should set, so one loop can call them all.
    struct Case {
        void (AnimationManager::*fire)();
        const char* trigger;
    };
    // The names mostly match, but TriggerJog sets "JogJump".
    const Case cases[] = {{&AnimationManager::TriggerRunningSlide, "RunningSlide"},
                          {&AnimationManager::TriggerBigJump, "BigJump"},
                          {&AnimationManager::TriggerVault, "Vault"},
                          {&AnimationManager::TriggerDie, "Die"},
                          {&AnimationManager::TriggerJog, "JogJump"},
                          {&AnimationManager::TriggerFall, "Fall"},
                          {&AnimationManager::TriggerIdle, "Idle"},
                          {&AnimationManager::TriggerYield, "Yield"},
                          {&AnimationManager::TriggerHeroicJump, "HeroicJump"}};
    for (const Case& c : cases) {
        // A new world for each operation, so a trigger set by an earlier one cannot still be
        // there.
        eng::World world;
        eng::Entity& e = world.Create("Soldier");
        eng::Animator& animator = e.Add<eng::Animator>();
        AnimationManager& anim = e.Add<AnimationManager>();
        (anim.*c.fire)();
        // Every trigger is checked, not just the expected one. The cases are told apart by
        // address, which works because both loops take references into the same array.
        for (const Case& other : cases)
            EXPECT_EQ(animator.IsTriggerSet(other.trigger), &other == &c)
                << c.trigger << " set " << other.trigger;
    }
}

TEST(AnimationTriggers, WithoutAnAnimatorTheErrorIsLoggedAndTriggersDoNothing) {
    // Capturing starts before the component is added, since the error is logged while it is being
    // set up.
    eng::LogCapture log;
    eng::World world;
    AnimationManager& anim = world.Create("Soldier").Add<AnimationManager>();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "[AnimationManager]: animator could not be founded"));
    anim.TriggerDie();
    EXPECT_EQ(anim.GetAnimationClipLength(), 0);
}

TEST(AnimationTriggers, ClipLengthCountsTheClipsPlayingNotSeconds) {
    eng::World world;
    eng::Entity& e = world.Create("Enemy");
    eng::Animator& animator = e.Add<eng::Animator>();
    // The lengths 4.5 and 7 differ from any expected count, so returning seconds by mistake would
    // show.
    animator.states = {eng::AnimatorState{"Run", 4.5f}, eng::AnimatorState{"Die", 7}};
    animator.transitionDuration = 0.5f;
    AnimationManager& anim = e.Add<AnimationManager>();
    world.Frame(kFrame);
    EXPECT_EQ(anim.GetAnimationClipLength(), 1.0f) << "one clip, whatever its length";
    anim.TriggerDie();
    // One frame after the trigger the half-second cross-fade is still running, so both clips
    // count: 1 + 1 = 2.
    world.Frame(kFrame);
    EXPECT_EQ(anim.GetAnimationClipLength(), 2.0f) << "two during the cross-fade";
}

}  // namespace
}  // namespace squad_testing
