/*
 * Steps a real World at a fixed 1/60 s and checks what its tweens have done after an exact number
 * of frames. Most tests tween the fixture's one float through a getter and a setter, and read the
 * result from that value, from the count of setter calls, and from a log whose entries carry the
 * frame number. A test creates a tween, chains its settings on the returned handle, runs frames,
 * then asks the handle whether the tween is still active. From there the tests go on to sequences,
 * transform shortcuts, reuse of drivers and slots, stale handles, and the misuse that must end the
 * process.
 */
#include "platform/core/tween.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "block_reuse.h"
#include "platform/base/mathx.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/core/world.h"

namespace eng {
namespace {

// The frame counts in the tests follow from this step: 0.25 s is 15 frames and 0.5 s is 30, so a
// test can name the very frame on which a tween ends.
constexpr float kDt = 1.0f / 60;

struct TweenTest : ::testing::Test {
    float value = 0;  // before the world, which outlives no tween writing them
    // Setter calls made through FloatTo. It tells "nothing was written" apart from "the same value
    // was written again", which the value alone cannot show.
    int sets = 0;
    std::vector<std::string> log;
    World world;
    // Taken from world, so it must stay declared after it: members are initialised in the order of
    // declaration.
    TweenSystem& tweens = world.tweens();

    // Every tween made here writes the same value, so two of them running at once overwrite each
    // other. The start value is not passed in: the tween gets it from the getter.
    TweenHandle FloatTo(float end, float duration) {
        return tweens.To([this] { return value; },
                         [this](float v) {
                             value = v;
                             ++sets;
                         },
                         end, duration);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    // The text is captured by value because the callback runs long after the call. The frame
    // number is read when the callback runs, so an entry shows when the event happened and not
    // when Note was called.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what + " @" + std::to_string(world.time().frameCount)); };
    }
};

TEST_F(TweenTest, DefaultEaseIsQuadraticEaseOut) {
    FloatTo(1, 1);
    Frames(30);
    // Halfway through, a quadratic ease-out gives 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    Frames(30);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, EndValueIsExactAndArrivesOnTheLastStep) {
    struct Case {
        const char* what;
        float from, to, duration;
        Ease ease;
        int frames;
    };
    // The last number is the duration times 60, as in 0.25 * 60 = 15. A duration of 0 still takes
    // one frame, because nothing is written before the first step.
    const Case cases[] = {
        {"inexact lerp", 0.1f, 0.7f, 0.25f, Ease::OutQuad, 15},
        {"overshooting ease", 3.0f, -1.3f, 0.5f, Ease::OutBack, 30},
        {"linear, long", -2.0f, 1e4f, 2.0f, Ease::Linear, 120},
        {"duration 0 on the first step", 5.0f, 9.0f, 0.0f, Ease::OutQuad, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        value = c.from;
        int completed = 0;
        TweenHandle h = FloatTo(c.to, c.duration).SetEase(c.ease).OnComplete([&] { ++completed; });
        // Stops one frame short of the end, where the tween must still be running. For the zero
        // duration this runs no frame at all, so the checks see the tween just as it was created.
        Frames(c.frames - 1);
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(h.IsActive());
        Frames(1);
        // Compared exactly: from + (to - from) * 1 in floats may miss the end value by a rounding
        // error, so the last step has to deliver the end value itself.
        EXPECT_EQ(value, c.to);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(h.IsActive());
        // Further frames would show a completion callback that runs a second time.
        Frames(2);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, ZeroDurationCompletesEvenWhileTimeIsFrozen) {
    // With a scale of 0 game time never advances, so a tween that waited for any time to pass
    // would hang here.
    world.time().timeScale = 0;
    int completed = 0;
    FloatTo(4, 0).OnComplete([&] { ++completed; });
    Frames(1);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenBegins) {
    FloatTo(10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    value = 2;  // changed after the call, before the first step
    // 20 frames are a third of a second, still inside the 30 frames of delay.
    Frames(20);
    EXPECT_EQ(sets, 0) << "nothing is written during the delay";
    value = 4;
    Frames(40);  // 0.5 s into the tween itself
    // 60 frames have run, 30 of them delay, so the tween is halfway from 4 to 10, which is 7. A
    // start value read at the call would give 5, and one read on the first frame 6.
    EXPECT_NEAR(value, 7.0f, 1e-3f);
    Frames(30);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndKillCompleteJumpsToTheEnd) {
    int completedA = 0, completedB = 0;
    TweenHandle a = FloatTo(1, 1).OnComplete([&] { ++completedA; });
    Frames(10);
    float reached = value;
    int setsBefore = sets;
    a.Kill();
    // Longer than the 60 frames the tween had in all, so a tween that was still running would have
    // reached its end and called back.
    Frames(70);
    EXPECT_EQ(value, reached);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(completedA, 0);
    EXPECT_FALSE(a.IsActive());

    // The second OnComplete adds a callback and does not replace the first. The arithmetic shows
    // the order: 0 + 1, then times 10, is 10, while the other order would leave 1.
    TweenHandle b = FloatTo(-3, 1).OnComplete([&] { ++completedB; }).OnComplete([&] { completedB *= 10; });
    Frames(10);
    b.Kill(true);
    EXPECT_EQ(value, -3.0f);
    EXPECT_EQ(completedB, 10) << "both callbacks, in the order added";
    b.Kill(true);  // stale: nothing more
    // Settings made through a stale handle are dropped. A callback that was kept, or run at once
    // because the tween has already ended, would show up as -1.
    b.OnComplete([&] { completedB = -1; }).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_EQ(completedB, 10);
    EXPECT_TRUE(TweenHandle{}.empty());
    EXPECT_FALSE(TweenHandle{}.IsActive());
}

TEST_F(TweenTest, DestroyedTargetKillsTheTweenSilently) {
    Entity& e = world.Create("Box");
    int completed = 0;
    TweenHandle bound = FloatTo(1, 1).SetTarget(e.ref()).OnComplete([&] { ++completed; });
    // No SetTarget here, yet this tween must end with the entity as well: the shortcut ties it to
    // the transform's owner.
    TweenHandle scale = TweenScale(e.transform(), 2.0f, 1).OnComplete([&] { ++completed; });
    Frames(5);
    world.Destroy(e);
    Frames(1);  // it lives until the end of this frame
    // Counted only after the frame of the destroy, since the tween may still write during that
    // frame.
    int setsAtDestroy = sets;
    Frames(70);
    EXPECT_EQ(sets, setsAtDestroy) << "no setter call once the object is gone";
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(bound.IsActive());
    EXPECT_FALSE(scale.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, ClocksGameTimeScaledRealTimeNot) {
    world.time().timeScale = 0.5f;
    float game = 0, real = 0;
    tweens.To([&] { return game; }, [&](float v) { game = v; }, 1, 1);
    tweens.To([&] { return real; }, [&](float v) { real = v; }, 1, 1).SetClock(TweenClock::Real);
    Frames(60);
    EXPECT_EQ(real, 1.0f);
    // 60 frames are one real second but half a game second at this scale, so the game tween needs
    // 60 frames more.
    EXPECT_LT(game, 1.0f);
    Frames(60);
    EXPECT_EQ(game, 1.0f);

    // The time scale itself, from 0: only the real clock moves it.
    world.time().timeScale = 0;
    auto get = [&] { return world.time().timeScale; };
    auto set = [&](float v) { world.time().timeScale = v; };
    // This tween writes the very scale its own clock runs on. At 0 it gets no time, so it can
    // never lift the scale by itself.
    TweenHandle frozen = tweens.To(get, set, 1, 0.5f);
    Frames(30);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    // Otherwise it would wake as soon as the real-time tween raises the scale, and both would
    // write it.
    frozen.Kill();
    tweens.To(get, set, 1, 0.5f).SetClock(TweenClock::Real);
    Frames(30);
    EXPECT_EQ(world.time().timeScale, 1.0f);
}

TEST_F(TweenTest, TweenStartedFromACompletionCallbackFollowsWithoutAGap) {
    // A shake: up over 0.3 s, then back down over 0.3 s from the first one's callback.
    FloatTo(1, 0.3f).OnComplete([this] { FloatTo(0, 0.3f).OnComplete(Note("down")); });
    Frames(18);
    EXPECT_EQ(value, 1.0f);
    // The first tween ended on frame 18 and its callback created the second, which must already
    // have moved on frame 19.
    Frames(1);
    EXPECT_LT(value, 1.0f);
    Frames(17);
    EXPECT_EQ(value, 0.0f);
    // 18 frames up and 18 down make 36. A frame lost between the two tweens would give 37.
    EXPECT_EQ(log, (std::vector<std::string>{"down @36"}));
}

TEST_F(TweenTest, SequencePlaysItsItemsOnOneTimeline) {
    float other = 0;
    SequenceHandle seq = tweens.Sequence();
    // On the timeline a runs from 0 to 0.5 s, callback 1 sits at 0.5, b runs from 0.5 to 1, and
    // the joined tween starts together with b and ends at 0.75. The interval then fills 1 to 1.5,
    // where callback 2 sits. That makes the duration of 1.5 s.
    seq.Append(FloatTo(10, 0.5f).SetEase(Ease::Linear).OnComplete(Note("a")))
        .AppendCallback(Note("callback 1"))
        .Append(FloatTo(20, 0.5f).SetEase(Ease::Linear).OnComplete(Note("b")))
        .Join(tweens.To([&] { return other; }, [&](float v) { other = v; }, 1, 0.25f)
                  .OnComplete(Note("joined")))
        .AppendInterval(0.5f)
        .AppendCallback(Note("callback 2"))
        .OnComplete(Note("sequence"));
    EXPECT_FLOAT_EQ(seq.duration(), 1.5f);
    Frames(30);
    EXPECT_NEAR(value, 10.0f, 1e-4f) << "the first item ended; the second begins on the same step";
    Frames(15);
    // Frame 45 is 0.75 s, halfway through b, so 10 to 20 gives 15. Had b read its start value when
    // the sequence was built, it would run from 0 and stand at 10.
    EXPECT_NEAR(value, 15.0f, 1e-3f) << "the second item started from the first one's end";
    EXPECT_EQ(other, 1.0f);
    Frames(45);
    EXPECT_EQ(value, 20.0f);
    // Entries of the same frame keep their timeline order: an item's callback comes before a
    // callback appended after it, and the sequence's own comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"a @30", "callback 1 @30", "joined @45", "b @60",
                                             "callback 2 @90", "sequence @90"}));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, SequenceKillEndsItsItems) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "kill completing" : "kill");
        value = 0;
        log.clear();
        SequenceHandle seq = tweens.Sequence();
        seq.Append(FloatTo(1, 0.5f).OnComplete(Note("a"))).Append(FloatTo(2, 0.5f).OnComplete(Note("b")));
        seq.OnComplete(Note("sequence"));
        Frames(10);
        int setsBefore = sets;
        seq.Kill(complete);
        if (complete) {
            // The second item had not begun at frame 10, yet completing the sequence takes it to
            // its end too. Both items and the sequence call back, hence three log entries.
            EXPECT_EQ(value, 2.0f);
            EXPECT_EQ(log.size(), 3u);
        } else {
            EXPECT_LT(value, 1.0f);
            EXPECT_TRUE(log.empty());
        }
        int setsAfter = sets;
        // The whole sequence lasts 60 frames, so an item left running would write again within
        // these 70.
        Frames(70);
        EXPECT_EQ(sets, setsAfter);
        EXPECT_GE(setsAfter, setsBefore);
        EXPECT_EQ(tweens.activeCount(), 0u);
    }
}

TEST_F(TweenTest, EmptySequenceCompletesAndLateAppendLeavesTheTweenOnItsOwn) {
    SequenceHandle seq = tweens.Sequence();
    Frames(1);
    EXPECT_FALSE(seq.IsActive());
    TweenHandle t = FloatTo(1, 0.5f);
    // The sequence completed on its first frame, so its handle is stale and takes nothing in. The
    // tween stays independent, and the Kill that follows does not reach it.
    seq.Append(t);
    seq.Kill();
    Frames(30);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, RotationTurnsTheShortWay) {
    Entity& e = world.Create("Turner");
    e.transform().SetRotation(QuatFromEuler(Vec3(0, 350, 0)));
    TweenRotation(e.transform(), Vec3(0, 10, 0), 1).SetEase(Ease::Linear);
    Frames(30);
    // From 350 to 10 degrees is 20 the short way, with 0, the identity rotation, at its middle.
    // The long way would be at 180 here.
    EXPECT_LT(Angle(e.transform().rotation(), Quat(1, 0, 0, 0)), 0.05f) << "through 0, not through 180";
    Frames(30);
    EXPECT_LT(Angle(e.transform().rotation(), QuatFromEuler(Vec3(0, 10, 0))), 1e-3f);
}

TEST_F(TweenTest, ShortcutsDriveTheTransform) {
    Entity& e = world.Create("Mover");
    Transform& t = e.transform();
    t.SetLocalScale(Vec3(0));
    // 0.2 s is 12 frames and the follow-up's 0.1 s is 6 more, so the scale is done at frame 18,
    // while the position tween beside it runs until frame 30.
    TweenScale(t, 0.6f, 0.2f).OnComplete([&t] { TweenScale(t, 0.5f, 0.1f); });
    TweenLocalPosition(t, Vec3(1, 2, 3), 0.5f);
    Frames(12);
    EXPECT_EQ(t.localScale(), Vec3(0.6f));
    Frames(6);
    EXPECT_EQ(t.localScale(), Vec3(0.5f));
    Frames(12);
    EXPECT_EQ(t.localPosition(), Vec3(1, 2, 3));
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsExactly) {
    Entity& e = world.Create("Button");
    Transform& t = e.transform();
    t.SetLocalScale(Vec3(1.5f));
    PunchScale(t, Vec3(0.2f), 0.5f);
    float maxOff = 0, minOff = 0;
    // Runs 29 of the 30 frames, to watch the swing without its last step. That step is run on its
    // own below and must land on the starting scale exactly.
    for (int i = 0; i < 29; ++i) {
        world.Frame(kDt);
        float off = t.localScale().x - 1.5f;
        maxOff = std::max(maxOff, off);
        minOff = std::min(minOff, off);
    }
    EXPECT_GT(maxOff, 0.05f);
    EXPECT_LT(minOff, -0.01f) << "elasticity 1 swings back past the start";
    // The swing may not go beyond the punch itself. The small margin is for rounding in the
    // subtraction from 1.5.
    EXPECT_LE(maxOff, 0.2f + 1e-5f);
    world.Frame(kDt);
    EXPECT_EQ(t.localScale(), Vec3(1.5f));
}

TEST_F(TweenTest, AlphaTweenLeavesTheOtherChannelsAlone) {
    Color c{0.2f, 0.4f, 0.6f, 0};
    tweens.Alpha([&] { return c; }, [&](Color v) { c = v; }, 255, 0.1f);
    Frames(3);
    c.r = 1;  // someone else changes the colour meanwhile
    Frames(3);
    // Each write has to start from the colour as it is at that moment. One built from a copy taken
    // at the start would put r back to 0.2.
    EXPECT_EQ(c, (Color{1, 0.4f, 0.6f, 255}));
}

TEST_F(TweenTest, KillingAndClearingFromInsideTweenCodeIsSafe) {
    TweenHandle self;
    self = tweens.To([this] { return value; },
                     [&](float v) {
                         value = v;
                         if (++sets == 3) self.Kill();
                     },
                     1, 1);
    TweenHandle victim = FloatTo(5, 1);
    // Ends on frame 6. Its callback kills another tween and then empties the whole system, the
    // calling tween included, while the system is still in the middle of its step.
    FloatTo(1, 0.1f).OnComplete([&] {
        victim.Kill();
        tweens.Clear();
    });
    Frames(10);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
    // Stepping goes on after the clear, with nothing left to run.
    Frames(5);
}

// A driver of about N bytes that counts its steps and its destruction.
template <std::size_t N>
struct PaddedDriver : detail::TweenDriver {
    // Both pointers lead to counters owned by the test, which must outlive the driver because the
    // destructor still writes through one of them.
    int* steps;
    int* destroyed;
    std::array<char, N> pad{};
    PaddedDriver(int* s, int* d) : steps(s), destroyed(d) {}
    // The driver is deleted through a pointer to its base, so this count is reached only because
    // the base destructor is virtual.
    ~PaddedDriver() override { ++*destroyed; }
    void Begin() override {}
    void Apply(float, bool) override { ++*steps; }
};

TEST_F(TweenTest, DriversOfAnySizeAreRecycledAndDestroyedOnce) {
    struct Case {
        std::unique_ptr<detail::TweenDriver> (*make)(int*, int*);
        float duration;
        bool killed;  // killed after a frame, before its end
    };
    // The return type is spelled out so that the lambda converts to the plain function pointer in
    // Case. Left to deduction it would be a unique_ptr to the padded type, which does not match.
    auto small = [](int* s, int* d) -> std::unique_ptr<detail::TweenDriver> {
        return std::make_unique<PaddedDriver<8>>(s, d);
    };
    auto middle = [](int* s, int* d) -> std::unique_ptr<detail::TweenDriver> {
        return std::make_unique<PaddedDriver<300>>(s, d);
    };
    auto large = [](int* s, int* d) -> std::unique_ptr<detail::TweenDriver> {
        return std::make_unique<PaddedDriver<3000>>(s, d);  // beyond the largest recycled block
    };
    const Case cases[] = {{small, 0, false},      {small, 0.05f, false}, {small, 0.1f, true},
                          {middle, 0.02f, false}, {middle, 0.1f, true},  {large, 0.03f, false},
                          {large, 0.1f, true},    {middle, 0, false},    {small, 0.04f, false}};
    testing::ExpectRoundsReuseBlocks("finished tweens' drivers", [&] {
        int steps = 0, destroyed = 0;
        std::vector<TweenHandle> toKill;
        for (const Case& c : cases) {
            TweenHandle h = tweens.Custom(c.make(&steps, &destroyed), c.duration);
            if (c.killed) toKill.push_back(h);
        }
        // Two frames are short of the 6 that a 0.1 s tween needs, so the kills below hit tweens
        // that are still running.
        Frames(2);
        for (TweenHandle h : toKill) h.Kill();
        Frames(10);
        // Ended, killed and zero-length tweens all count: nine cases, nine destructions. A leak
        // would give fewer, a double deletion more.
        EXPECT_EQ(destroyed, static_cast<int>(std::size(cases))) << "each driver is destroyed once";
        EXPECT_EQ(tweens.activeCount(), 0u);
        EXPECT_GT(steps, 0);
    });
}

TEST_F(TweenTest, ReusedTweensRunOnlyTheirOwnCallbacks) {
    // One tween after another in the same slot, each ending its own way; a callback of one must
    // never run for a later one.
    enum class End { Completes, Killed, CompletedByKill, StartsAnother };
    const End ends[] = {End::Completes, End::Killed,          End::Completes, End::StartsAnother,
                        End::Killed,    End::CompletedByKill, End::Completes, End::Killed};
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(ends); ++i) {
        const std::string name = "t" + std::to_string(i);
        TweenHandle h =
            FloatTo(static_cast<float>(i), 0.05f).OnComplete([this, name] { log.push_back(name); });
        if (ends[i] == End::StartsAnother) {
            // Added beside the callback that logs the name, so this case logs twice: its name,
            // then the name with a plus when the follow-up tween ends.
            h.OnComplete(
                [this, name] { FloatTo(0, 0.05f).OnComplete([this, name] { log.push_back(name + "+"); }); });
        }
        Frames(1);
        if (ends[i] == End::Killed) h.Kill();
        if (ends[i] == End::CompletedByKill) h.Kill(true);
        Frames(10);
        if (ends[i] != End::Killed) expected.push_back(name);
        if (ends[i] == End::StartsAnother) expected.push_back(name + "+");
        EXPECT_EQ(tweens.activeCount(), 0u);
    }
    // For the table above this is t0, t2, t3, t3+, t5, t6. Only a plain kill leaves no entry.
    EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, KillTargetKillsOnlyThatObjectsTweens) {
    Entity& a = world.Create("A");
    Entity& b = world.Create("B");
    TweenHandle ta = TweenScale(a.transform(), 2.0f, 1);
    TweenHandle tb = TweenScale(b.transform(), 2.0f, 1);
    tweens.KillTarget(a.ref(), true);
    // No frame has run, so the 2 can only come from the kill, which completes the tween.
    EXPECT_EQ(a.transform().localScale(), Vec3(2));
    EXPECT_FALSE(ta.IsActive());
    EXPECT_TRUE(tb.IsActive());
}

TEST_F(TweenTest, HandleOutlivingItsWorldIsHarmless) {
    TweenHandle old;
    {
        World gone;
        float v = 0;
        old = gone.tweens().To([&] { return v; }, [&](float x) { v = x; }, 1, 1);
    }
    World fresh;
    float w = 0;
    // The first tween of a new world, so a handle that went by position alone could take it for
    // the tween of the world that is gone.
    fresh.tweens().To([&] { return w; }, [&](float x) { w = x; }, 1, 1);
    EXPECT_FALSE(old.IsActive());
    old.Kill(true);
    old.OnComplete([] { FAIL() << "a stale handle reached a live tween"; });
    // One frame of a full second covers the whole duration, so the tween completes here if the
    // calls on the old handle left it alone.
    fresh.Frame(1);
    EXPECT_EQ(w, 1.0f);
}

// A sequence owns its items' timing: an item in two sequences, one already playing, one of
// another world or a sequence inside itself would be driven twice, late, by a stranger or for ever.
using TweenDeathTest = TweenTest;
TEST_F(TweenDeathTest, ASequenceTakesOnlyTweensItCanOwn) {
    // This style starts the test program afresh for each death check, so the code leading up to
    // EXPECT_DEATH runs again in the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        // Runs only in the child process, so the tweens and sequences one case leaves behind do
        // not reach the next.
        std::function<void(TweenTest&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a tween in two sequences",
         [](TweenTest& t) {
             TweenHandle item = t.FloatTo(1, 1);
             t.tweens.Sequence().Append(item);
             t.tweens.Sequence().Join(item);
         },
         "already in a sequence"},
        {"a tween already playing",
         [](TweenTest& t) {
             TweenHandle item = t.FloatTo(1, 1);
             // One frame is enough for the tween to begin, after which no sequence may take over
             // its timing.
             t.Frames(1);
             t.tweens.Sequence().Insert(0, item);
         },
         "before it starts playing"},
        {"a tween of another world",
         [](TweenTest& t) {
             World other;
             float v = 0;
             t.tweens.Sequence().Append(other.tweens().To([&] { return v; }, [&](float x) { v = x; }, 1, 1));
         },
         "tweens of its own world"},
        {"a sequence in itself",
         [](TweenTest& t) {
             SequenceHandle seq = t.tweens.Sequence();
             seq.Append(seq);
         },
         "cannot hold itself"},
        {"a sequence in its own item",
         [](TweenTest& t) {
             SequenceHandle outer = t.tweens.Sequence(), inner = t.tweens.Sequence();
             // The loop is indirect: inner already sits in outer, so the check has to look beyond
             // the two handles being the same.
             outer.Append(inner);
             inner.Append(outer);
         },
         "cannot hold itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.ask(*this), c.message);
    }
}

}  // namespace
}  // namespace eng
