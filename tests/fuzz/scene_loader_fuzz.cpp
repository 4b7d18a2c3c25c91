// Feeds arbitrary bytes to the scene loader as a scene file, into a world with the engine's
// systems installed (physics, UI, cameras), so that content reaching an assertion when the
// scene starts is found too. Whatever the input, loading must end in a running scene or a
// clear error, never a crash. Includes resolve against the project's content folder, so real
// templates are in reach.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/host/host.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/scene/scene_loader.h"

namespace {
// Scene files are read whole; beyond this the fuzzer would only measure memory.
constexpr size_t kMaxInput = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    static bool ready = [] {
        app::RegisterAllTypes();
        eng::Log::SetEcho(false);
        return true;
    }();
    (void)ready;
    static eng::ProjectSettings settings = [] {
        eng::ProjectSettings s;
        std::string error;
        if (!eng::LoadProjectSettings(app::DefaultContentDir(), s, error))
            s.contentDir = app::DefaultContentDir();
        return s;
    }();
    eng::SceneLoader loader(settings);
    // Small budgets keep each run within the fuzzer's memory limit; the limits themselves are tested.
    loader.SetBudget({20000, 40000});
    eng::World world;
    eng::InstallEngineSystems(world);
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (loader.LoadText(world, text, "fuzz.json", "Fuzz", error)) {
        for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    }
    return 0;
}
