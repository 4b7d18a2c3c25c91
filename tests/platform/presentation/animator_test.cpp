/*
 * Drives a state machine through a whole World and checks which clips play on layer 0, how far a
 * cross-fade has come and what becomes of the parameters. The fixture adds an Animator first and
 * fills in its states afterwards; from then on game time moves through world.Frame alone. A
 * trigger is taken in the next frame, and that frame is time 0 of the fade, so the frames counted
 * after it give the fade's age. Expected values rest on the default fade of 0.25 s unless a test
 * sets transitionDuration.
 */
#include "platform/presentation/animator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/core/world.h"

namespace eng {
namespace {

// Frames of 0.02 s: exact multiples for the fade times below.
constexpr float kDt = 0.02f;

// Each test gets a new fixture, so parameters, time scale and elapsed time do not carry over from
// one test to the next.
class AnimatorTest : public ::testing::Test {
  protected:
    // The states go in after Add, so the component must not settle on a first state while it is
    // being added.
    Animator& Make(std::vector<AnimatorState> states) {
        Entity& e = world.Create("Character");
        Animator& a = e.Add<Animator>();
        a.states = std::move(states);
        return a;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    World world;
};

// The third value turns looping off for Die. Its 1.2 s outlast every run that uses this set, so
// the end of that clip plays no part in the results.
std::vector<AnimatorState> RunDie() {
    return {{"Run", 0.8f}, {"Die", 1.2f, false}};
}

TEST_F(AnimatorTest, ClipCountDuringAndAfterACrossFade) {
    Animator& a = Make(RunDie());
    world.Frame(kDt);
    EXPECT_EQ(a.ClipCountOnLayer0(), 1);
    EXPECT_EQ(a.CurrentStateName(), "Run");

    a.SetTrigger("Die");
    EXPECT_EQ(a.ClipCountOnLayer0(), 1) << "the trigger is taken in the machine's step, not at the call";
    world.Frame(kDt);  // the fade starts here: its time 0

    struct Case {
        int framesSinceStart;  // x 0.02 s
        int clips;
        const char* current;
        const char* next;
    };
    // A fade of 0.25 s is no multiple of 0.02 s, so the cases stand on both sides of its end, at
    // 0.24 and 0.26 s, where float rounding cannot tip the result.
    const Case cases[] = {
        {0, 2, "Run", "Die"},   // 0 s
        {5, 2, "Run", "Die"},   // 0.1 s
        {12, 2, "Run", "Die"},  // 0.24 s
        {13, 1, "Die", ""},     // 0.26 s
        {40, 1, "Die", ""},     // long after
    };
    int done = 0;
    for (const Case& c : cases) {
        // The cases count frames from the start of the fade, so only the difference is run: 0, 5,
        // 7, 1 and 27 frames. They must stay in ascending order.
        Frames(c.framesSinceStart - done);
        done = c.framesSinceStart;
        float t = float(c.framesSinceStart) * kDt;
        EXPECT_EQ(a.ClipCountOnLayer0(), c.clips) << "t=" << t;
        EXPECT_EQ(a.CurrentStateName(), c.current) << "t=" << t;
        EXPECT_EQ(a.NextStateName(), c.next) << "t=" << t;
        EXPECT_EQ(a.IsInTransition(), c.clips == 2) << "t=" << t;
    }
    EXPECT_FALSE(a.IsTriggerSet("Die")) << "a trigger that started its fade is used up";
}

TEST_F(AnimatorTest, FadeWeightAndClipTimesFollowGameTime) {
    Animator& a = Make(RunDie());
    a.SetTrigger("Die");
    world.Frame(kDt);
    world.time().timeScale = 0.5f;
    // Ten frames of 0.02 s at half speed make 0.1 s, and 0.1 / 0.25 gives the weight 0.4.
    Frames(10);  // 0.1 game seconds
    EXPECT_NEAR(a.TransitionWeight(), 0.4f, 1e-4f);
    // The incoming clip's clock starts with the fade, so Die is 0.1 s into its 1.2 s.
    EXPECT_NEAR(a.NextNormalizedTime(), 0.1f / 1.2f, 1e-4f);
    world.time().timeScale = 0;
    Frames(50);
    EXPECT_TRUE(a.IsInTransition()) << "a paused game holds the fade";
    EXPECT_NEAR(a.TransitionWeight(), 0.4f, 1e-4f);
}

TEST_F(AnimatorTest, TriggerWithoutAStateStaysSetAndChangesNothing) {
    Animator& a = Make(RunDie());
    a.SetTrigger("HeroicJump");
    // 0.6 s, more than twice the length of a fade, so one that had started wrongly would have
    // changed the current state by now.
    Frames(30);
    EXPECT_TRUE(a.IsTriggerSet("HeroicJump"));
    EXPECT_EQ(a.ClipCountOnLayer0(), 1);
    EXPECT_EQ(a.CurrentStateName(), "Run");

    // It must not block a trigger that does name a state.
    a.SetTrigger("Die");
    world.Frame(kDt);
    EXPECT_EQ(a.NextStateName(), "Die");
    a.ResetTrigger("HeroicJump");
    EXPECT_FALSE(a.IsTriggerSet("HeroicJump"));
}

TEST_F(AnimatorTest, TriggerDuringAFadeWaitsForItsEnd) {
    Animator& a = Make({{"Run"}, {"Vault"}, {"Die"}});
    a.SetTrigger("Vault");
    world.Frame(kDt);
    Frames(2);
    a.SetTrigger("Die");
    // The fade into Vault is now 0.14 s old, with Die's trigger set since 0.04 s.
    Frames(5);
    EXPECT_EQ(a.NextStateName(), "Vault") << "the running fade is not interrupted";
    EXPECT_TRUE(a.IsTriggerSet("Die"));
    Frames(10);  // the fade into Vault ends at 0.25 s; Die's fade starts in the same step
    // 17 frames after its start, at 0.34 s, Vault's fade is over and Die's is still under way, so
    // Vault is current and Die is next.
    EXPECT_EQ(a.CurrentStateName(), "Vault");
    EXPECT_EQ(a.NextStateName(), "Die");
}

TEST_F(AnimatorTest, TriggerIntoTheCurrentStateRestartsItWithAFade) {
    Animator& a = Make({{"Idle", 2.0f}});
    // Runs Idle half a second in, a quarter of its clip, so that the 0 expected below can come
    // only from a new start.
    Frames(25);
    a.SetTrigger("Idle");
    world.Frame(kDt);
    EXPECT_EQ(a.ClipCountOnLayer0(), 2);
    EXPECT_EQ(a.NextStateName(), "Idle");
    EXPECT_NEAR(a.NextNormalizedTime(), 0.0f, 1e-6f);
}

TEST_F(AnimatorTest, ZeroTransitionSwitchesAtOnceAndNoStatesPlayNothing) {
    Animator& a = Make(RunDie());
    a.transitionDuration = 0;
    a.SetTrigger("Die");
    world.Frame(kDt);
    EXPECT_EQ(a.ClipCountOnLayer0(), 1);
    EXPECT_EQ(a.CurrentStateName(), "Die");

    // With no states a trigger has nothing to enter: no clip counts and the current name is empty,
    // not an error.
    Animator& empty = Make({});
    empty.SetTrigger("Die");
    world.Frame(kDt);
    EXPECT_EQ(empty.ClipCountOnLayer0(), 0);
    EXPECT_EQ(empty.CurrentStateName(), "");
}

TEST_F(AnimatorTest, DefaultStateAndNonLoopingExit) {
    Animator& a = Make({{"Run", 1.0f}, {"Vault", 0.49f, false, "Run"}, {"Idle"}});
    a.defaultState = "Idle";
    world.Frame(kDt);
    EXPECT_EQ(a.CurrentStateName(), "Idle");

    // Play switches during the call, without a fade, so the name is right before any frame has
    // run.
    a.Play("Vault");
    EXPECT_EQ(a.CurrentStateName(), "Vault");
    // The clip's 0.49 s lie between frame 24 (0.48 s) and frame 25 (0.50 s), so the exit fade must
    // start in exactly the next frame.
    Frames(24);  // 0.48 s of a 0.49 s clip
    EXPECT_FALSE(a.IsInTransition());
    Frames(1);
    EXPECT_EQ(a.NextStateName(), "Run") << "the finished clip fades to its exit state";
}

TEST_F(AnimatorTest, FloatBoolAndIntParametersByNameAndId) {
    Animator& a = Make(RunDie());
    EXPECT_EQ(a.GetFloat("WalkSpeed"), 0.0f) << "never set reads 0";
    a.SetFloat("WalkSpeed", 3);
    EXPECT_EQ(a.GetFloat("WalkSpeed"), 3.0f);
    int id = Animator::ParameterId("WalkSpeed");
    EXPECT_EQ(a.GetFloat(id), 3.0f);
    a.SetFloat(id, 0);
    EXPECT_EQ(a.GetFloat("WalkSpeed"), 0.0f);
    EXPECT_EQ(Animator::ParameterId("WalkSpeed"), id) << "the identifier is stable";
    // Names differing only in letter case are different parameters.
    EXPECT_NE(Animator::ParameterId("Walkspeed"), id);

    a.SetBool("Grounded", true);
    a.SetInteger("Lane", -2);
    EXPECT_TRUE(a.GetBool("Grounded"));
    EXPECT_EQ(a.GetInteger("Lane"), -2);

    // The capture has to exist before the call that warns. A write of the wrong type is refused:
    // the parameter stays a float and keeps its 0.
    LogCapture log;
    a.SetBool("WalkSpeed", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator: parameter 'WalkSpeed' is a float, not a bool"));
    EXPECT_FALSE(a.GetBool("WalkSpeed"));
    EXPECT_EQ(a.GetFloat("WalkSpeed"), 0.0f);

    // Triggers by identifier, as a component that hashed the names once would fire them.
    a.SetTrigger(Animator::ParameterId("Die"));
    world.Frame(kDt);
    EXPECT_EQ(a.NextStateName(), "Die");
}

TEST_F(AnimatorTest, GoingInactiveReturnsToTheDefaultState) {
    Animator& a = Make(RunDie());
    a.SetTrigger("Die");
    a.SetFloat("WalkSpeed", 3);
    // One frame starts the fade and the other 19 make 0.38 s, enough to finish it.
    Frames(20);
    ASSERT_EQ(a.CurrentStateName(), "Die");
    a.entity().SetActive(false);
    a.entity().SetActive(true);
    EXPECT_EQ(a.CurrentStateName(), "Run") << "a pooled character comes back fresh";
    EXPECT_EQ(a.GetFloat("WalkSpeed"), 0.0f);

    // With this flag the same off and on keeps the state that was reset above.
    a.keepStateOnDisable = true;
    a.SetTrigger("Die");
    Frames(20);
    a.entity().SetActive(false);
    a.entity().SetActive(true);
    EXPECT_EQ(a.CurrentStateName(), "Die");
}

TEST_F(AnimatorTest, StatesAndCallsFromTheScene) {
    Entity& e = world.Create("Enemy");
    Animator& a = e.Add<Animator>();
    NullReadContext ctx;
    Json states = Json::parse(R"([{"name": "Run", "clipLength": 0.8}, {"name": "Die", "loop": false}])");
    // SetField returns an error if there is one, so a false result means the value was read.
    ASSERT_FALSE(SetField(a, "states", states, ctx));
    ASSERT_FALSE(SetField(a, "transitionDuration", 0.1, ctx));
    ASSERT_EQ(a.states.size(), 2u);
    EXPECT_FALSE(a.states[1].loop);

    const MethodInfo* trigger = a.type().FindMethod("SetTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(trigger->call(a, Json::array({"Die"})));
    world.Frame(kDt);
    EXPECT_EQ(a.ClipCountOnLayer0(), 2);
    // The fade started in the frame above; it is 0.08 s old here and 0.12 s after two more frames,
    // past the 0.1 s from the scene.
    Frames(4);
    EXPECT_EQ(a.ClipCountOnLayer0(), 2);
    Frames(2);
    EXPECT_EQ(a.ClipCountOnLayer0(), 1) << "the scene's 0.1 s fade is over";
    EXPECT_EQ(a.type().FindField("currentState")->write(&static_cast<Component&>(a)), "Die");
}

}  // namespace
}  // namespace eng
