#pragma once
// `squadrun play`: plays the start scene headless, printing one progress line per second of
// real time and whatever the game logs.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct PlayOptions {
    bool headless = true;  // no window exists yet
    uint64_t seed = 1;
    double seconds = 20;
    std::optional<std::string> save;
    std::filesystem::path content;
};

int PlayGame(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
