/*
 * Drives a world's routine scheduler frame by frame and checks when coroutines and delayed calls
 * run, in what order, and what ends them. The coroutines defined between the tests append to a log
 * or bump counters through pointers, and a guard among their locals counts the moment a coroutine
 * frame is destroyed. A test starts them on a component, steps the world by fixed frames of 1/60 s
 * and compares the log, the counters and the live count with exact expectations. A start runs the
 * body up to its first wait before returning, so what that part logs comes ahead of the frames
 * that follow.
 */
#include "platform/core/routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "block_reuse.h"
#include "platform/base/log.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60;

struct Probe : Component {};

// Counts its own destruction, to see that ending a routine destroys its frame.
struct Guard {
    // Not owned. When it points at a test's local, the routine has to end before the test returns,
    // because the fixture's world outlives the test body.
    int* destroyed;
    // Runs when the body finishes, when an exception unwinds it, and when a suspended frame is
    // destroyed from outside, so one counter covers the three ways to end.
    ~Guard() { ++*destroyed; }
};

// A component whose per-frame step (step 3) runs a hook, to act from inside a frame.
struct FrameHook : Component {
    std::function<void()> hook;
    void OnFrame() override {
        if (hook) hook();
    }
};

struct RoutineTest : ::testing::Test {
    // Declared before the world: routines still running at the end refer to them when the
    // world ends them.
    std::vector<std::string> log;
    int steps = 0, destroyed = 0;
    // Must stay above the three references below, which are initialised from it in declaration
    // order.
    World world;
    Entity& object = world.Create("Object");
    Probe& owner = object.Add<Probe>();
    RoutineScheduler& routines = world.routines();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    uint64_t frame() const { return world.time().frameCount; }
};

// Has no exit, so a raised destroyed count proves that something outside ended it. After n frames
// steps is 1 + n: one from the start call, one per resume.
Routine CountFrames(int* steps, int* destroyed) {
    Guard g{destroyed};
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

// The name is taken by value because a coroutine copies its parameters into its frame; a reference
// to the caller's temporary would dangle after the first wait. With waits = 2 and the name "B" the
// log gets "B start", "B 1", "B 2".
Routine Record(std::vector<std::string>* log, std::string name, int waits) {
    log->push_back(name + " start");
    for (int i = 0; i < waits; ++i) {
        co_await NextFrame{};
        log->push_back(name + " " + std::to_string(i + 1));
    }
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    RoutineHandle h = routines.Start(owner, CountFrames(&steps, &destroyed));
    EXPECT_EQ(steps, 1) << "the body runs inside the start call";
    EXPECT_TRUE(routines.IsRunning(h));
    Frames(3);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(RoutineTest, DeactivationEndsRoutinesButDisablingTheComponentDoesNot) {
    RoutineHandle h = routines.Start(owner, CountFrames(&steps, &destroyed));
    owner.SetEnabled(false);
    Frames(2);
    EXPECT_EQ(steps, 3) << "a disabled component's routines go on";
    EXPECT_TRUE(routines.IsRunning(h));

    object.SetActive(false);
    EXPECT_EQ(destroyed, 1) << "the frame is destroyed when the object goes inactive";
    EXPECT_FALSE(routines.IsRunning(h));
    object.SetActive(true);
    Frames(2);
    EXPECT_EQ(steps, 3) << "reactivating does not bring it back";
    EXPECT_EQ(routines.liveCount(), 0u);
}

TEST_F(RoutineTest, ParentDeactivationAndDestroyEndChildObjectsRoutines) {
    Entity& child = world.Create("Child", &object);
    Probe& childOwner = child.Add<Probe>();
    // Separate counters tell the two endings apart: the first by deactivating the parent, at once,
    // the second by destroying it, at the end of the frame.
    int destroyedByParent = 0, destroyedByDestroy = 0;
    routines.Start(childOwner, CountFrames(&steps, &destroyedByParent));
    object.SetActive(false);
    EXPECT_EQ(destroyedByParent, 1);

    object.SetActive(true);
    routines.Start(childOwner, CountFrames(&steps, &destroyedByDestroy));
    world.Destroy(object);
    EXPECT_EQ(destroyedByDestroy, 0) << "a destroyed object lasts until the end of the frame";
    Frames(1);
    EXPECT_EQ(destroyedByDestroy, 1);
    EXPECT_EQ(routines.liveCount(), 0u);
}

TEST_F(RoutineTest, AnObjectGoingInactiveEndsItsOwnRoutinesOnly) {
    // Objects going inactive without routines are skipped by a count per object slot; the
    // count must follow starts, ends and slots reused by new objects.
    Entity& a = world.Create("A");
    Entity& b = world.Create("B");
    Probe& pa = a.Add<Probe>();
    Probe& pb = b.Add<Probe>();
    int endedA = 0, endedB = 0, endedC = 0;
    routines.Start(pa, CountFrames(&steps, &endedA));
    routines.Start(pa, CountFrames(&steps, &endedA));
    routines.Start(pb, CountFrames(&steps, &endedB));
    b.SetActive(false);
    EXPECT_EQ(endedB, 1);
    EXPECT_EQ(endedA, 0);
    b.SetActive(true);
    b.SetActive(false);  // none left: nothing to end
    b.SetActive(true);
    RoutineHandle onB = routines.Start(pb, CountFrames(&steps, &endedB));
    world.Destroy(a);
    Frames(1);
    EXPECT_EQ(endedA, 2);
    Entity& c = world.Create("C");  // may take A's old slot
    routines.Start(c.Add<Probe>(), CountFrames(&steps, &endedC));
    c.SetActive(false);
    EXPECT_EQ(endedC, 1);
    EXPECT_TRUE(routines.IsRunning(onB));
    routines.Stop(onB);
    // endedB is 1 from the first deactivation and 2 from the Stop above; this deactivation adds
    // nothing, as the stopped routine has left the count.
    b.SetActive(false);
    EXPECT_EQ(endedB, 2);
    EXPECT_EQ(routines.liveCount(), 0u);
}

TEST_F(RoutineTest, DestroyedComponentsRoutinesEndOnceItIsGone) {
    Probe& second = object.Add<Probe>();
    routines.Start(second, CountFrames(&steps, &destroyed));
    // Adds 100 so that a call firing would break the limit of 2 on steps. Its 0.05 s are due on
    // the third frame, inside the three run below, so silence proves it was dropped.
    routines.Invoke(
        second, [&] { steps += 100; }, 0.05f);
    world.Destroy(second);
    Frames(3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_LE(steps, 2) << "at most the frame of the destroy call";
    EXPECT_EQ(routines.liveCount(), 0u);
}

TEST_F(RoutineTest, StartOnInactiveObjectDoesNothingAndWarns) {
    LogCapture capture;
    object.SetActive(false);
    // The routine is created suspended and then passed in, so refusing it destroys a frame whose
    // body has not begun. The empty handle is how the caller learns of it.
    RoutineHandle h = routines.Start(owner, CountFrames(&steps, &destroyed), "Count");
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(destroyed, 0) << "the body never began, so its locals never existed";
    EXPECT_TRUE(capture.Contains(LogLevel::Warning,
                                 "Cannot start routine \"Count\" on \"Object\": the object is inactive"));
    bool called = false;
    EXPECT_TRUE(routines
                    .Invoke(
                        owner, [&] { called = true; }, 0)
                    .empty());
    object.SetActive(true);
    Frames(2);
    EXPECT_FALSE(called);
}

Routine WaitThenMark(World* w, float seconds, bool real, uint64_t* resumedAt) {
    if (real)
        co_await WaitRealSeconds{seconds};
    else
        co_await WaitSeconds{seconds};
    *resumedAt = w->time().frameCount;
}

TEST_F(RoutineTest, WaitsCountTheirClock) {
    struct Case {
        const char* what;
        float timeScale;
        float seconds;
        bool real;
        uint64_t frames;  // frames after the start on which it resumes
    };
    // Frames are seconds divided by the clock's advance per frame: at time scale 0.5 game time
    // gains 1/120 s a frame, so one second takes 120 frames, while a real second still takes 60.
    const Case cases[] = {
        {"one game second", 1.0f, 1.0f, false, 60},
        {"time scale halves game time", 0.5f, 1.0f, false, 120},
        {"zero waits for the next frame", 1.0f, 0.0f, false, 1},
        {"negative waits for the next frame", 1.0f, -3.0f, false, 1},
        {"real seconds ignore the time scale", 0.5f, 1.0f, true, 60},
        {"real seconds run at time scale 0", 0.0f, 0.25f, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.time().timeScale = c.timeScale;
        uint64_t resumedAt = 0;
        uint64_t start = frame();
        routines.Start(owner, WaitThenMark(&world, c.seconds, c.real, &resumedAt));
        // Stops one frame short of the expected one; for the zero and negative waits that is no
        // frames at all, which checks that the wait did not end inside the start call.
        Frames(static_cast<int>(c.frames) - 1);
        EXPECT_EQ(resumedAt, 0u) << "resumed early";
        Frames(1);
        EXPECT_EQ(resumedAt, start + c.frames);
        // resumedAt dies with this pass of the loop, so nothing that points to it may stay in the
        // scheduler.
        routines.Clear();
    }
}

TEST_F(RoutineTest, GameTimeWaitFreezesAtTimeScaleZero) {
    world.time().timeScale = 0;
    uint64_t resumedAt = 0;
    routines.Start(owner, WaitThenMark(&world, 0.1f, false, &resumedAt));
    Frames(100);
    EXPECT_EQ(resumedAt, 0u);
    world.time().timeScale = 1;
    Frames(6);
    EXPECT_NE(resumedAt, 0u);
}

TEST_F(RoutineTest, StopByHandleAndByNameEndOnlyTheirRoutines) {
    Probe& other = world.Create("Other").Add<Probe>();
    int a = 0, b = 0, c = 0, destroyedA = 0, destroyedB = 0, destroyedC = 0;
    RoutineHandle ha = routines.Start(owner, CountFrames(&a, &destroyedA), "Follow");
    RoutineHandle hb = routines.Start(owner, CountFrames(&b, &destroyedB), "Follow");
    routines.Start(owner, CountFrames(&c, &destroyedC), "Other");
    routines.Start(other, CountFrames(&steps, &destroyed), "Follow");

    routines.Stop(ha);
    EXPECT_EQ(destroyedA, 1);
    EXPECT_FALSE(routines.IsRunning(ha));
    EXPECT_TRUE(routines.IsRunning(hb));
    routines.Stop(ha);  // stale: nothing happens
    routines.Stop(RoutineHandle{});

    routines.Stop(owner, "Follow");
    EXPECT_EQ(destroyedB, 1);
    EXPECT_FALSE(routines.IsRunning(owner, "Follow"));
    EXPECT_TRUE(routines.IsRunning(owner, "Other"));
    EXPECT_TRUE(routines.IsRunning(other, "Follow")) << "another component's routine of that name stays";

    routines.StopAll(owner);
    EXPECT_EQ(destroyedC, 1);
    EXPECT_EQ(destroyed, 0);
    Frames(1);
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, ReusedSlotDoesNotReviveAStaleHandle) {
    RoutineHandle first = routines.Start(owner, CountFrames(&steps, &destroyed));
    routines.Stop(first);
    RoutineHandle second = routines.Start(owner, CountFrames(&steps, &destroyed));
    EXPECT_FALSE(routines.IsRunning(first));
    // second may sit in the slot that first had; if a handle were matched by slot alone, this
    // would end the wrong routine.
    routines.Stop(first);
    EXPECT_TRUE(routines.IsRunning(second));

    World otherWorld;
    EXPECT_FALSE(otherWorld.routines().IsRunning(second)) << "a handle belongs to its own scheduler";
}

Routine Child(std::vector<std::string>* log, int* destroyed) {
    Guard g{destroyed};
    log->push_back("child start");
    co_await NextFrame{};
    log->push_back("child 1");
    co_await NextFrame{};
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log, int* childDestroyed, World* w) {
    log->push_back("parent start");
    // Awaiting a routine runs the child inside the parent's: its body starts at once, and its
    // waits hold the parent up. When the child ends, the parent goes on in that same frame without
    // a wait of its own.
    co_await Child(log, childDestroyed);
    log->push_back("parent after child, frame " + std::to_string(w->time().frameCount));
    co_await NextFrame{};
    log->push_back("parent end");
}

TEST_F(RoutineTest, NestedRoutineRunsInsideAndResumesItsParentWhenDone) {
    int childDestroyed = 0;
    uint64_t start = frame();
    routines.Start(owner, Parent(&log, &childDestroyed, &world));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    Frames(2);
    EXPECT_EQ(childDestroyed, 1);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], "child end");
    EXPECT_EQ(log[4], "parent after child, frame " + std::to_string(start + 2))
        << "same frame as the child's end";
    Frames(1);
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_EQ(routines.liveCount(), 0u);
}

TEST_F(RoutineTest, StoppingTheParentDestroysTheWaitingChild) {
    int childDestroyed = 0;
    RoutineHandle h = routines.Start(owner, Parent(&log, &childDestroyed, &world));
    Frames(1);
    routines.Stop(h);
    EXPECT_EQ(childDestroyed, 1);
    Frames(3);
    EXPECT_EQ(log.back(), "child 1");
}

Routine StartsAnother(RoutineScheduler* s, Component* owner, std::vector<std::string>* log) {
    co_await NextFrame{};
    log->push_back("A resumes");
    // Returns once B reaches its first wait, so "B start" lands between the two lines of A. B
    // joins the scheduler while it is still going through its routines.
    s->Start(*owner, Record(log, "B", 2));
    log->push_back("A after start");
    co_await NextFrame{};
    log->push_back("A 2");
}

TEST_F(RoutineTest, RoutineStartedDuringTickRunsAtOnceButIsNotResumedInThatTick) {
    routines.Start(owner, StartsAnother(&routines, &owner, &log));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A resumes", "B start", "A after start"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A resumes", "B start", "A after start", "A 2", "B 1"}));
}

TEST_F(RoutineTest, StartedDuringTheFrameStepWaitsForTheNextFrame) {
    FrameHook& hook = object.Add<FrameHook>();
    Frames(1);  // the hook's first-frame step
    uint64_t startedAt = 0;
    // Starts R from inside the frame step. R's NextFrame wait begins in this frame, so it may end
    // in startedAt + 1 and no earlier.
    hook.hook = [&] {
        startedAt = frame();
        routines.Start(owner, Record(&log, "R", 1));
        hook.hook = nullptr;
    };
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"R start"})) << "its wait began this frame";
    Frames(1);
    EXPECT_EQ(log.back(), "R 1");
    EXPECT_EQ(startedAt + 1, frame());
}

Routine StopsOther(RoutineScheduler* s, RoutineHandle* other, std::vector<std::string>* log) {
    // The handle comes by pointer because B starts after A; it is filled by the time this wait is
    // over, and reading it sooner would find an empty handle.
    co_await NextFrame{};
    log->push_back("A stops B");
    s->Stop(*other);
    co_await NextFrame{};
}

TEST_F(RoutineTest, ResumeOrderIsStartOrderAndAStoppedRoutineIsNotResumed) {
    RoutineHandle b;
    routines.Start(owner, StopsOther(&routines, &b, &log));
    b = routines.Start(owner, Record(&log, "B", 3));
    routines.Start(owner, Record(&log, "C", 1));
    // A runs before B in the tick, so its Stop takes effect on a routine that was still due in the
    // same tick: "B 1" is missing while C, behind it, still resumes.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B start", "C start", "A stops B", "C 1"}));
}

Routine StopsItself(RoutineScheduler* s, RoutineHandle* self, Entity* object, bool deactivate,
                    std::vector<std::string>* log, int* destroyed) {
    Guard g{destroyed};
    // Start has to return before *self holds this routine's handle, so the body waits a frame
    // before it uses it.
    co_await NextFrame{};
    if (deactivate)
        object->SetActive(false);
    else
        s->Stop(*self);
    // A running body cannot be destroyed under itself, so the end is put off to the next co_await;
    // the guard counts there and "never" is not reached.
    log->push_back("runs on to its next wait");
    co_await NextFrame{};
    log->push_back("never");
}

TEST_F(RoutineTest, RoutineEndingItselfRunsOnToItsNextWaitAndEndsThere) {
    for (bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "deactivates its object" : "stops its handle");
        log.clear();
        object.SetActive(true);
        int freed = 0;
        RoutineHandle self;
        self = routines.Start(owner, StopsItself(&routines, &self, &object, deactivate, &log, &freed));
        Frames(1);
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(routines.IsRunning(self));
        Frames(2);
        EXPECT_EQ(log, (std::vector<std::string>{"runs on to its next wait"}));
        EXPECT_EQ(routines.liveCount(), 0u);
    }
}

Routine WaitFor(std::function<bool()> condition, std::vector<std::string>* log) {
    // The condition is moved into the awaited object, which lives in the coroutine frame; the
    // caller's temporary is gone by the next frame.
    co_await WaitUntil{std::move(condition)};
    log->push_back("met");
}

TEST_F(RoutineTest, WaitUntilChecksEachLaterFrame) {
    int checks = 0;
    bool open = false;
    routines.Start(owner, WaitFor(
                              [&] {
                                  ++checks;
                                  return open;
                              },
                              &log));
    EXPECT_EQ(checks, 0) << "not looked at in the frame the wait began";
    Frames(3);
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(log.empty());
    open = true;
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"met"}));
    Frames(2);
    EXPECT_EQ(checks, 4);
}

Routine AwaitLoad(std::shared_ptr<LoadOperation> op, std::vector<std::string>* log) {
    co_await op;
    log->push_back("loaded");
}

TEST_F(RoutineTest, AwaitingAnOperationResumesOnceItIsDone) {
    auto op = std::make_shared<LoadOperation>();
    routines.Start(owner, AwaitLoad(op, &log));
    Frames(3);
    EXPECT_TRUE(log.empty());
    op->isDone = true;
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded"}));
}

Routine Throws(int* destroyed) {
    Guard g{destroyed};
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndCleanedUp) {
    LogCapture capture;
    int freed = 0;
    RoutineHandle h = routines.Start(owner, Throws(&freed), "Boom");
    Frames(1);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(routines.IsRunning(h));
    EXPECT_EQ(routines.liveCount(), 0u);
    EXPECT_TRUE(
        capture.Contains(LogLevel::Error, "Routine \"Boom\" on \"Object\" ended by an exception: boom"));
}

TEST_F(RoutineTest, DelayedCallsFireInStartOrderWithRoutines) {
    // Takes the first place in the start order, so on the sixth frame it fires ahead of "R 6",
    // while the equal delay added last fires after it.
    routines.Invoke(
        owner, [&] { log.push_back("call 0.1"); }, 0.1f);
    routines.Start(owner, Record(&log, "R", 6));
    routines.Invoke(
        owner, [&] { log.push_back("call 0.05"); }, 0.05f);
    routines.Invoke(
        owner, [&] { log.push_back("call 0.1 second"); }, 0.1f);
    log.clear();
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"R 1", "R 2", "R 3", "call 0.05"}))
        << "start order, not due order";
    log.clear();
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"R 4", "R 5", "call 0.1", "R 6", "call 0.1 second"}));
    EXPECT_EQ(routines.liveCount(), 0u);
}

TEST_F(RoutineTest, CancelInvokeByNameOrAll) {
    int deact = 0, other = 0, unnamed = 0;
    routines.Invoke(
        owner, [&] { ++deact; }, 1, "Deactive");
    routines.Invoke(
        owner, [&] { ++other; }, 1, "Other");
    routines.Invoke(
        owner, [&] { ++unnamed; }, 1);
    EXPECT_TRUE(routines.IsInvoking(owner, "Deactive"));
    routines.CancelInvoke(owner, "Deactive");
    EXPECT_FALSE(routines.IsInvoking(owner, "Deactive"));
    EXPECT_TRUE(routines.IsInvoking(owner));
    EXPECT_FALSE(routines.IsRunning(owner, "Other")) << "delayed calls are not routines";
    Frames(60);
    EXPECT_EQ(deact, 0);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(unnamed, 1);

    routines.Invoke(
        owner, [&] { ++other; }, 1, "Other");
    routines.CancelInvoke(owner);
    EXPECT_FALSE(routines.IsInvoking(owner));
    Frames(60);
    EXPECT_EQ(other, 1);
}

TEST_F(RoutineTest, DelayedCallsEndWithTheObjectAndMayCancelThemselves) {
    int fired = 0;
    routines.Invoke(
        owner, [&] { ++fired; }, 0.1f);
    object.SetActive(false);
    object.SetActive(true);
    Frames(10);
    EXPECT_EQ(fired, 0);

    // A call that deactivates its own object, cancels itself and schedules another.
    routines.Invoke(
        owner,
        [&] {
            ++fired;
            routines.CancelInvoke(owner);
            // The object is still active here, so the new call is accepted and the deactivation
            // after it is what ends it. Adding 10 would show in fired: 11 instead of the expected
            // 1.
            routines.Invoke(
                owner, [&] { fired += 10; }, 0);
            object.SetActive(false);
        },
        0);
    Frames(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(routines.liveCount(), 0u);
}

// Locals that fill a frame of about N bytes; after its waits the routine checks that nothing else
// wrote over them.
template <std::size_t N>
Routine Filler(char mark, int waits, int* intact, int* destroyed) {
    Guard g{destroyed};
    // Used after the waits, so the array has to live in the coroutine frame, and N sets how large
    // that frame is.
    std::array<char, N> bytes;
    bytes.fill(mark);
    for (int i = 0; i < waits; ++i) co_await NextFrame{};
    // Reached by a routine that finishes by itself, not by one stopped from outside, so intact
    // counts the finishing ones.
    if (std::all_of(bytes.begin(), bytes.end(), [&](char c) { return c == mark; })) ++*intact;
}

TEST_F(RoutineTest, FramesOfAnySizeAreRecycledAndNeverShared) {
    struct Case {
        Routine (*make)(char, int, int*, int*);
        int waits;
        bool stopped;  // ended from outside after a frame
    };
    const Case cases[] = {
        {Filler<8>, 0, false},   {Filler<8>, 2, false},    {Filler<8>, 3, true},    {Filler<200>, 1, false},
        {Filler<200>, 3, true},  {Filler<1000>, 2, false}, {Filler<1000>, 2, true}, {Filler<4000>, 1, false},
        {Filler<4000>, 3, true}, {Filler<200>, 0, false},  {Filler<8>, 1, false},   {Filler<1000>, 3, false},
    };
    // The round runs on a thread of the helper's own, and the helper counts spare blocks after it.
    // The routines have to be over by then, or blocks still in use would be missing from the
    // count.
    testing::ExpectRoundsReuseBlocks("ended routines' frames", [&] {
        int intact = 0, ended = 0, finishing = 0;
        std::vector<RoutineHandle> toStop;
        char mark = 'a';
        for (const Case& c : cases) {
            // Each routine fills its bytes with its own letter, 'a' to 'l' over the twelve cases,
            // so bytes shared with another would not match.
            RoutineHandle h = routines.Start(owner, c.make(mark++, c.waits, &intact, &ended));
            if (c.stopped)
                toStop.push_back(h);
            else
                ++finishing;
        }
        // One frame leaves the four stopped cases suspended, as they wait two or three times. Four
        // more frames are enough for the other eight, which wait three times at the longest.
        Frames(1);
        for (RoutineHandle h : toStop) routines.Stop(h);
        Frames(4);
        EXPECT_EQ(ended, static_cast<int>(std::size(cases))) << "every frame's locals are destroyed";
        EXPECT_EQ(intact, finishing) << "no two live routines share a frame";
        EXPECT_EQ(routines.liveCount(), 0u);
    });
}

TEST_F(RoutineTest, SceneTeardownEndsEverything) {
    int fired = 0;
    routines.Start(owner, CountFrames(&steps, &destroyed));
    routines.Invoke(
        owner, [&] { ++fired; }, 0);
    // Ends both before another frame runs; the frame below then gives the call with delay 0 its
    // chance to fire.
    world.Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(routines.liveCount(), 0u);
    world.Frame(kDt);
    EXPECT_EQ(fired, 0);
}

// A routine is resumed by its owner's world's frames: started by another world's scheduler it would
// be resumed by a stranger's clock and outlive its owner's teardown.
using RoutineDeathTest = RoutineTest;
TEST_F(RoutineDeathTest, ARoutineStartsOnlyInItsOwnersWorld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            World other;
            other.routines().Start(owner, CountFrames(&steps, &destroyed));
        },
        "a routine runs in its owner's world");
}

}  // namespace
}  // namespace eng
