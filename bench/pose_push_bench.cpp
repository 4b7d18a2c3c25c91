// What a physics step costs when most of the scene stands still: a track's worth of static
// colliders (boxes of walls, floors, props, half of them children of a few static parents)
// and a few moving ones (spheres on kinematic bodies, moved by code each frame). Only what
// moved should be pushed into the physics world, so the cost should follow the moving count
// and hardly the still one.
//
// Arguments: still colliders, moving colliders. Counters: us per frame (mean) and heap
// allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

#include "alloc_counter.h"

namespace {

void BM_PosePush(benchmark::State& state) {
    const int still = static_cast<int>(state.range(0));
    const int moving = static_cast<int>(state.range(1));
    eng::World world;
    world.AddSystem(std::make_unique<eng::PhysicsSystem>(world));
    std::vector<eng::Entity*> parents;
    for (int i = 0; i < 16; ++i) parents.push_back(&world.Create("Block"));
    for (int i = 0; i < still; ++i) {
        eng::Entity* parent = i % 2 ? parents[size_t(i % 16)] : nullptr;
        eng::Entity& e = world.Create("Wall", parent);
        e.transform().SetPosition(eng::Vec3(float(i % 100) * 3, 0, float(i / 100) * 3));
        e.Add<eng::BoxCollider>();
    }
    std::vector<eng::Entity*> movers;
    for (int i = 0; i < moving; ++i) {
        eng::Entity& e = world.Create("Runner");
        e.transform().SetPosition(eng::Vec3(float(i), 5, 0));
        e.Add<eng::SphereCollider>().radius = 0.5f;
        e.Add<eng::Rigidbody>().isKinematic = true;
        movers.push_back(&e);
    }
    for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    double seconds = 0;
    int64_t frames = 0;
    const uint64_t a0 = bench::Allocations();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const float z = 0.1f * float(frames % 600);
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->transform().SetPosition(eng::Vec3(float(i), 5, z));
        world.Frame(1.0 / 60);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        ++frames;
    }
    state.counters["us_per_frame"] = 1e6 * seconds / double(frames);
    state.counters["allocs"] = double(bench::Allocations() - a0) / double(frames);
}

BENCHMARK(BM_PosePush)
    ->ArgNames({"still", "moving"})
    ->Args({1000, 100})
    ->Args({10000, 100})
    ->Args({100000, 100})
    ->Args({10000, 1000})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
