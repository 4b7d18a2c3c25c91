#pragma once
// `squadrun run SCENE`: runs a scene headless and writes JSON lines (watches, log lines,
// scene switches, the end) to standard output.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/harness/input_script.h"

namespace app {

// The longest run, in frames: about 19 days of play at 60 frames a second.
constexpr uint64_t kMaxRunFrames = 100'000'000;

struct RunOptions {
    std::string scene;
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    std::optional<double> dt;
    uint64_t seed = 1;
    std::optional<std::filesystem::path> input;
    std::vector<std::string> watches;
    uint64_t every = 1;
    std::optional<std::filesystem::path> save;
    bool autopilot = false;
    std::string skill = "average";  // the autopilot's (novice, average, expert)
    std::filesystem::path content;
};

// Exit status: 0 done, 2 bad input (scene, script, watch, call), 1 other failure.
int RunScene(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
