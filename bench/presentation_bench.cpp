// Per-frame cost of the presentation services on a crowded level: animators on every character
// (a trigger now and then, as deaths and parkour fire them), and the camera brain choosing
// among a handful of virtual cameras with a noisy follow camera.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/camera_brain.h"
#include "platform/presentation/virtual_camera_parts.h"

namespace {

// Both benchmarks build their scene before the timed loop and then time whole world.Frame calls
// with this fixed step, so each result covers the full frame and not just the animators or the
// camera brain. They share nothing but the step, since each owns its world. Only the animator
// benchmark runs a frame before timing starts.
constexpr float kDt = 1.0f / 60;

void BM_AnimatorsPerFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    eng::World world;
    std::vector<eng::Animator*> animators;
    for (int i = 0; i < count; ++i) {
        auto& a = world.Create("Enemy").Add<eng::Animator>();
        a.states = {{"Run", 0.8f},
                    {"RunningSlide", 0.9f, false, "Run"},
                    {"Vault", 0.7f, false, "Run"},
                    {"Die", 1.5f, false},
                    {"Fall", 1.0f, false}};
        animators.push_back(&a);
    }
    world.Frame(kDt);
    // The id is looked up once here, which keeps the name lookup out of the timed loop.
    const int vault = eng::Animator::ParameterId("Vault");
    size_t next = 0;
    for (auto _ : state) {
        // The index carries over between frames, so the eight triggers rotate through the
        // animators: with 100 of them each is triggered every 12 or 13 frames, with 1000 every
        // 125.
        for (int k = 0; k < 8; ++k) animators[next++ % animators.size()]->SetTrigger(vault);
        world.Frame(kDt);
    }
    // Inverting the rate gives time per animator per frame: 1000 frames of 100 animators in 0.01 s
    // is 1e7 per second, hence 1e-7 s, or 100 ns.
    state.counters["ns_per_animator"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CameraBrainPerFrame(benchmark::State& state) {
    eng::World world;
    world.AddSystem(std::make_unique<eng::CameraBrain>(world));
    eng::Entity& main = world.Create("Main Camera");
    main.SetTag("MainCamera");
    main.Add<eng::Camera>();
    eng::Entity& rig = world.Create("Rig");
    for (int i = 0; i < 8; ++i) {
        eng::Entity& e = world.Create("Vcam");
        auto& v = e.Add<eng::VirtualCamera>();
        v.priority = i;
        v.follow = &rig;
        v.lookAt = &rig;
        e.Add<eng::VirtualCameraBody>();
        e.Add<eng::VirtualCameraAim>();
        e.Add<eng::CameraOffsetExtension>();
        e.Add<eng::VirtualCameraNoise>().amplitudeGain = 1;
    }
    float z = 0;
    for (auto _ : state) {
        // The rig moves 0.05 per frame, so the follow and look-at target differs on each one.
        rig.transform().SetPosition({0, 0, z += 0.05f});
        world.Frame(kDt);
    }
}
BENCHMARK(BM_CameraBrainPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
