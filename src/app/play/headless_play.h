#pragma once
// `squadrun play` without a window: the autopilot plays the stored level (and the ones after it
// with --levels), one line per second of game time, then a result line per level. Progress is
// stored in the save file as the game stores it, so the next play goes on from there.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/play/autopilot.h"

namespace app {

struct HeadlessPlayOptions {
    uint64_t seed = 1;
    int levels = 1;                   // levels to play in a row (a retry after a loss counts)
    std::optional<int> level;         // stored as the level to play first
    std::optional<std::string> save;  // the save file; default: the player's own
    std::filesystem::path content;
    double maxSeconds = 240;  // game seconds before a level counts as lost by time
    bool porcelain = false;   // one JSON line per level result and nothing else
    AutopilotSkill skill = AutopilotSkill::Average;
};

int PlayHeadless(const HeadlessPlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
