// The cost of the UI's pointer test (asked by the sandbox every frame and by every press) and
// of building the draw list, on a runner-sized UI (six pages of thirty widgets, five hidden)
// in a scene with many non-UI objects that the walk has to pass over.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text_label.h"
#include "platform/ui/ui_tree.h"

namespace {

constexpr int kPages = 6;
constexpr int kWidgetsPerPage = 30;

struct UiScene {
    explicit UiScene(int sceneObjects) {
        eng::InstallEngineSystems(world);
        for (int i = 0; i < sceneObjects; ++i) world.Create("Prop " + std::to_string(i));
        eng::Entity& canvas = world.Create("Canvas");
        canvas.Add<eng::UiCanvas>();
        for (int p = 0; p < kPages; ++p) {
            eng::Entity& page = world.Create("Page", &canvas);
            page.Add<eng::UiRect>().size = {1080, 1920};
            page.Add<eng::Image>();
            page.SetActive(p == 0);
            for (int w = 0; w < kWidgetsPerPage; ++w) {
                eng::Entity& e = world.Create("W", &page);
                auto& r = e.Add<eng::UiRect>();
                r.position = {float(w % 5) * 200 - 400, float(w / 5) * 250 - 600};
                r.size = {150, 120};
                if (w % 3 == 0)
                    e.Add<eng::TextLabel>().text = "label";
                else
                    e.Add<eng::Button>();
            }
        }
    }
    eng::World world;
};

void BM_PointerOverUi(benchmark::State& state) {
    UiScene s(int(state.range(0)));
    eng::Input& input = s.world.input();
    float x = 0;
    for (auto _ : state) {
        input.SetPointer({x, 700});
        x = x > 1080 ? 0 : x + 7;
        benchmark::DoNotOptimize(input.IsPointerOverUi());
    }
}
BENCHMARK(BM_PointerOverUi)->Arg(0)->Arg(1000)->Arg(10000);

void BM_UiDrawList(benchmark::State& state) {
    UiScene s(int(state.range(0)));
    std::vector<eng::UiDrawItem> items;
    for (auto _ : state) {
        eng::CollectUiDrawList(s.world, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = double(items.size());
}
BENCHMARK(BM_UiDrawList)->Arg(0)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
