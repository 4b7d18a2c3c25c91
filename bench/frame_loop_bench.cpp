// The frame loop's cost per object-step against a plain loop of virtual calls over the same
// components (the ratio is the engine's overhead per step), and the heap allocations per frame in steady
// state (counted by a replaced global allocator in this binary; the target is 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/world.h"

#include "alloc_counter.h"

namespace {

constexpr int kObjects = 10000;

// Trivial per-frame work: advance a counter.
class Ticker : public eng::Component {
  public:
    uint64_t ticks = 0;
    void OnFrame() override { ++ticks; }
};

void BM_EngineFrame(benchmark::State& state) {
    eng::World world;
    for (int i = 0; i < kObjects; ++i) world.Create("t").Add<Ticker>();
    world.Frame(1.0 / 60);  // first-frame steps
    world.Frame(1.0 / 60);
    uint64_t before = bench::Allocations();
    uint64_t frames = 0;
    for (auto _ : state) {
        world.Frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(bench::Allocations() - before) / double(frames);
    state.counters["ns_per_object_step"] = benchmark::Counter(
        double(frames) * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The same components stepped by a bare loop of virtual calls: what the engine adds on top.
void BM_PlainVirtualLoop(benchmark::State& state) {
    eng::World world;
    std::vector<eng::Component*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(&world.Create("t").Add<Ticker>());
    uint64_t frames = 0;
    for (auto _ : state) {
        for (eng::Component* o : objects) o->OnFrame();
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["ns_per_object_step"] = benchmark::Counter(
        double(frames) * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// Both loops over one set of components, timed in alternation: reports engine / plain.
void BM_EngineOverPlainRatio(benchmark::State& state) {
    eng::World world;
    std::vector<eng::Component*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(&world.Create("t").Add<Ticker>());
    world.Frame(1.0 / 60);
    double engineNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        world.Frame(1.0 / 60);
        auto t1 = std::chrono::steady_clock::now();
        for (eng::Component* o : objects) o->OnFrame();
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ratio"] = engineNs / plainNs;
}
BENCHMARK(BM_EngineOverPlainRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
