// Loading and tearing down scenes: a flat scene of 10,000 to 1,000,000 objects, and a chain of
// nested children 25 to 200 levels deep (the deepest a scene may nest). Both must cost the same
// per object at every size: the time per object, heap allocations per object and the memory
// the loaded scene holds per object are reported as counters.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

#include "alloc_counter.h"
#include "platform/core/describe.h"

namespace {

class Marker : public eng::Component {
  public:
    int value = 0;
    static void Describe(eng::TypeBuilder<Marker>& t) { t.Field("value", &Marker::value, eng::AtLeast(0)); }
};

std::string FlatScene(int64_t objects) {
    std::string text = R"({"objects": [)";
    for (int64_t i = 0; i < objects; ++i)
        text +=
            std::string(i ? ",\n" : "") + R"({"name": "O", "components": [{"type": "Marker", "value": 1}]})";
    return text + "]}";
}

std::string NestedScene(int64_t depth) {
    std::string text = R"({"objects": [)";
    for (int64_t i = 0; i < depth; ++i)
        text += R"({"name": "L", "components": [{"type": "Marker", "value": 1}], "children": [)";
    for (int64_t i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

eng::SceneLoader MakeLoader() {
    eng::Types().Register<Marker>();
    eng::ProjectSettings settings;
    settings.contentDir = std::filesystem::temp_directory_path();
    return eng::SceneLoader(settings);
}

// Times the load alone (validation and build), then the teardown alone, per object.
void Measure(benchmark::State& state, const std::string& text, int64_t objects, bool teardown) {
    eng::SceneLoader loader = MakeLoader();
    double allocs = 0, bytes = 0;
    for (auto _ : state) {
        auto world = std::make_unique<eng::World>();
        std::string error;
        if (teardown) state.PauseTiming();
        size_t rssBefore = ResidentBytes();
        uint64_t allocsBefore = bench::Allocations();
        if (!loader.LoadText(*world, text, "scenes/bench.json", "Bench", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        allocs = double(bench::Allocations() - allocsBefore);
        bytes = double(ResidentBytes() - std::min(ResidentBytes(), rssBefore));
        if (teardown) state.ResumeTiming();
        if (!teardown) state.PauseTiming();
        world.reset();  // the teardown: every object's disable and destroy steps, then the memory
        if (!teardown) state.ResumeTiming();
    }
    state.counters["ns_per_object"] = benchmark::Counter(
        double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (!teardown) {
        state.counters["allocs_per_object"] = allocs / double(objects);
        state.counters["rss_bytes_per_object"] = bytes / double(objects);
    }
}

void BM_LoadFlatScene(benchmark::State& state) {
    Measure(state, FlatScene(state.range(0)), state.range(0), false);
}
void BM_TearDownFlatScene(benchmark::State& state) {
    Measure(state, FlatScene(state.range(0)), state.range(0), true);
}
void BM_LoadNestedScene(benchmark::State& state) {
    Measure(state, NestedScene(state.range(0)), state.range(0), false);
}

BENCHMARK(BM_LoadFlatScene)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TearDownFlatScene)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNestedScene)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
