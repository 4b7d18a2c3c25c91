// A level played headless by the autopilot, as `play` runs it: simulated frames per second of
// the fight (the menu pressed, the squad on the track), and heap allocations per frame in steady
// state, counted by a replaced global allocator in this binary (the target is 0). The level is
// the first argument after the benchmark flags' "--level=N" (default: the heaviest, 5).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/host/host.h"
#include "app/play/autopilot.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/world.h"
#include "platform/persist/default_save.h"

#include "alloc_counter.h"

namespace {
int g_level = 5;
}  // namespace

namespace {

constexpr int kWarmFrames = 900;       // the menu, the start and the first fights: pools warm up
constexpr int kMeasuredFrames = 1800;  // 30 s of the run at 60 frames per second

void BM_LevelPlayedByTheAutopilot(benchmark::State& state) {
    const std::filesystem::path save = std::filesystem::temp_directory_path() / "squadrun-bench-level.db";
    std::filesystem::remove(save);
    double frames = 0, allocs = 0;
    std::unique_ptr<app::Host> kept;  // torn down outside the timed part
    std::unique_ptr<app::Autopilot> keptPilot;
    for (auto _ : state) {
        state.PauseTiming();
        keptPilot.reset();
        kept = std::make_unique<app::Host>();
        app::Host& host = *kept;
        app::HostOptions ho;
        ho.contentDir = app::DefaultContentDir();
        ho.seed = 1;
        ho.savePath = save;
        std::string error;
        if (!host.Init(ho, error) ||
            !eng::DefaultSave().Save(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag), g_level) ||
            !host.StartScene(host.settings().startScene, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        keptPilot = std::make_unique<app::Autopilot>(1);
        app::Autopilot& pilot = *keptPilot;
        pilot.advanceOnWin = false;  // stay on this level's win page rather than load the next
        eng::World& world = host.world();
        auto step = [&] {
            world.input().BeginFrame();
            pilot.Drive(world);
            host.Step();
        };
        for (int i = 0; i < kWarmFrames; ++i) step();
        const GameManager* gm = GameManager::instance.Get();
        if (!gm || !gm->gameStarted) {
            state.SkipWithError("the run did not start");
            break;
        }
        state.ResumeTiming();
        const uint64_t before = bench::Allocations();
        for (int i = 0; i < kMeasuredFrames; ++i) step();
        allocs += double(bench::Allocations() - before);
        frames += kMeasuredFrames;
    }

    state.counters["level"] = g_level;
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = frames > 0 ? allocs / frames : 0;
    std::filesystem::remove(save);
}
BENCHMARK(BM_LevelPlayedByTheAutopilot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--level=", 8) == 0) g_level = std::atoi(argv[i] + 8);
    app::RegisterAllTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
