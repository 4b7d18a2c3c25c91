#pragma once
// `squadrun play`: plays the stored level in a window when there is a display (and the build
// has one), else headless with the autopilot (see headless_play.h).
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct PlayOptions {
    bool headless = false;  // no window even with a display
    uint64_t seed = 1;
    std::optional<double> seconds;               // the window: close after this many real seconds
    bool mute = false;                           // the window plays no sound
    bool measure = false;                        // the window reports its frame rate at the end
    bool showFps = false;                        // the window shows its frame rate on the HUD
    int width = 0, height = 0;                   // the window's size; 0: its default
    std::optional<std::filesystem::path> input;  // the window: an input script played along
    bool autopilot = false;                      // the window: the built-in player plays
    std::optional<std::string> save;
    std::filesystem::path content;
    std::optional<int> level;  // stored first as the level to play
    // Headless play.
    int levels = 1;                 // levels in a row
    double maxSeconds = 240;        // game seconds before a level counts as lost by time
    bool porcelain = false;         // JSON result lines only
    std::string skill = "average";  // the autopilot's skill (novice, average, expert), headless or not
};

int PlayGame(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
