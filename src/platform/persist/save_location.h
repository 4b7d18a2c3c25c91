#pragma once
// Where the save file lives: an explicit path (the command line's --save) wins, then
// $SQUADRUN_SAVE, then the per-user data directory ($XDG_DATA_HOME, else ~/.local/share).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Reads one environment variable; empty when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
EnvLookup SystemEnvironment();

// Resolves the save file's path. Empty variables count as unset, and a relative $XDG_DATA_HOME
// is ignored (as the XDG rules say). With no home at all the file goes in the working folder.
std::filesystem::path ResolveSavePath(const std::optional<std::filesystem::path>& explicitPath,
                                      const EnvLookup& env);

}  // namespace eng
