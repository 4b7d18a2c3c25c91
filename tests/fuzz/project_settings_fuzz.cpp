// Feeds arbitrary bytes to the project settings reader as content/project.json. Whatever the
// input, reading must end in settings or a clear error; settings that are accepted must then
// serve a world with the engine's systems (layer matrix, screen, build list) and a scene load.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/host/host.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"

namespace {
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
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::ProjectSettings settings;
    std::string error;
    if (!eng::ParseProjectSettings(text, app::DefaultContentDir(), "project.json", settings, error)) return 0;
    eng::World world;
    eng::InstallEngineSystems(world);
    eng::SceneLoader loader(settings);
    loader.Attach(world);
    // A small scene that uses layers, tags and the physics matrix the settings set up.
    const std::string scene = R"({"objects": [
        {"name": "A", "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "isTrigger": true}]},
        {"name": "B", "tag": "Untagged", "components": [{"type": "BoxCollider"}]},
        {"name": "Cam", "tag": "Untagged", "components": [{"type": "Camera"}]}]})";
    if (loader.LoadText(world, scene, "fuzz.json", "Fuzz", error))
        for (int i = 0; i < 2; ++i) world.Frame(settings.frameTime);
    if (!settings.startScene.empty()) loader.LoadScene(world, settings.startScene, error);
    return 0;
}
