// Cost of the frame steps 4 and 5: routines resumed or waiting, delayed calls, tweens.
// The "allocs" counter is heap allocations per frame in steady state (expected 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

namespace {
// Counts calls to the replaced operator new in this binary. Most benchmarks here hand a setup
// callback to RunFrames, which builds a world with one owner, lets the callback fill it with work
// that does not finish during the run, and then times frames while watching this counter. The
// start-and-stop benchmark does without that helper and reports no allocation figure.
std::atomic<long> gAllocs{0};
}  // namespace

// Replacing new and delete by malloc and free is a matched pair; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    // Relaxed order is enough because the counter guards no other data; only its total matters.
    gAllocs.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace eng;

struct Owner : Component {};

Routine EveryFrame() {
    for (;;) co_await NextFrame{};
}

Routine LongWait() {
    // At 60 frames per second this wait spans 60 million frames, so the measured frames see the
    // routine only waiting.
    for (;;) co_await WaitSeconds{1e6f};
}

Routine Polls(const bool* flag) {
    // The flag is read through the pointer on each check, so it must outlive the routine.
    for (;;) co_await WaitUntil{[flag] { return *flag; }};
}

template <class Setup>
void RunFrames(benchmark::State& state, Setup setup) {
    World world;
    Owner& owner = world.Create("Owner").Add<Owner>();
    setup(world, owner, static_cast<int>(state.range(0)));
    world.Frame(1.0f / 60);  // settle
    // Read after the setup and the settling frame, so what they allocate is left out of the
    // per-frame figure.
    long before = gAllocs.load();
    long frames = 0;
    for (auto _ : state) {
        world.Frame(1.0f / 60);
        ++frames;
    }
    state.counters["allocs"] = frames ? double(gAllocs.load() - before) / double(frames) : 0;
    // One item is one routine, call or tween for one frame.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RoutinesResumedEachFrame(benchmark::State& state) {
    RunFrames(state, [](World& w, Owner& o, int n) {
        for (int i = 0; i < n; ++i) w.routines().Start(o, EveryFrame());
    });
}
BENCHMARK(BM_RoutinesResumedEachFrame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_RoutinesWaitingSeconds(benchmark::State& state) {
    RunFrames(state, [](World& w, Owner& o, int n) {
        for (int i = 0; i < n; ++i) w.routines().Start(o, LongWait());
    });
}
BENCHMARK(BM_RoutinesWaitingSeconds)->Arg(1000)->Arg(10000);

void BM_RoutinesPollingACondition(benchmark::State& state) {
    static const bool never = false;
    RunFrames(state, [](World& w, Owner& o, int n) {
        for (int i = 0; i < n; ++i) w.routines().Start(o, Polls(&never));
    });
}
BENCHMARK(BM_RoutinesPollingACondition)->Arg(1000);

void BM_DelayedCallsPending(benchmark::State& state) {
    RunFrames(state, [](World& w, Owner& o, int n) {
        for (int i = 0; i < n; ++i)
            w.routines().Invoke(
                o, [] {}, 1e6f);
    });
}
BENCHMARK(BM_DelayedCallsPending)->Arg(1000);

void BM_FloatTweensPlaying(benchmark::State& state) {
    // Sized for the largest argument below; a larger one would index past the end. Being static,
    // it is usable in the lambdas without a capture, so they carry only the index.
    static float sink[10000];
    RunFrames(state, [](World& w, Owner&, int n) {
        for (int i = 0; i < n; ++i)
            w.tweens().To([i] { return sink[i]; }, [i](float v) { sink[i] = v; }, 1.0f, 1e6f);
    });
}
BENCHMARK(BM_FloatTweensPlaying)->Arg(100)->Arg(1000)->Arg(10000);

void BM_StartAndEndRoutine(benchmark::State& state) {
    World world;
    Owner& owner = world.Create("Owner").Add<Owner>();
    for (auto _ : state) {
        // Stopping within the same iteration keeps routines from piling up, and no world.Frame
        // runs here, so only the start and stop are timed.
        RoutineHandle h = world.routines().Start(owner, EveryFrame());
        world.routines().Stop(h);
    }
}
BENCHMARK(BM_StartAndEndRoutine);

}  // namespace

BENCHMARK_MAIN();
