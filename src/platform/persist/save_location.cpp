/*
 * Picks the save path by trying sources in a fixed order and returning at the first usable one,
 * reading variables only through the lookup it is given.
 */
#include "platform/persist/save_location.h"

#include <cstdlib>

namespace eng {
namespace {
std::optional<std::string> NonEmpty(const EnvLookup& env, std::string_view name) {
    std::optional<std::string> value = env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}
}  // namespace

EnvLookup SystemEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a view does not promise, hence the copy.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

std::filesystem::path ResolveSavePath(const std::optional<std::filesystem::path>& explicitPath,
                                      const EnvLookup& env) {
    namespace fs = std::filesystem;
    if (explicitPath && !explicitPath->empty()) return *explicitPath;
    if (auto save = NonEmpty(env, "SQUADRUN_SAVE")) return fs::path(*save);
    const fs::path inFolder = fs::path("squadrun") / "save.db";
    // A relative value falls through to HOME: "data" with HOME "/home/u" gives
    // "/home/u/.local/share/squadrun/save.db".
    if (auto data = NonEmpty(env, "XDG_DATA_HOME"); data && fs::path(*data).is_absolute())
        return fs::path(*data) / inFolder;
    if (auto home = NonEmpty(env, "HOME")) return fs::path(*home) / ".local" / "share" / inFolder;
    return inFolder;
}

}  // namespace eng
