// Feeds arbitrary bytes to the scene loader as a scene file. Whatever the input, loading
// must end in a scene or a clear error, never a crash. Includes resolve against the
// project's content folder, so real templates are in reach.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/host.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    eng::World world;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (loader.LoadText(world, text, "fuzz.json", "Fuzz", error)) {
        for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    }
    return 0;
}
