#pragma once
// `squadrun balance --levels A-B --runs N --jobs J [--json FILE]`: many autopilot runs of each
// level with different seeds, J at a time in separate processes (each with a save file of its
// own), with a progress bar; then a table per level and the same as JSON.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct BalanceOptions {
    int firstLevel = 1, lastLevel = 5;
    int runs = 20;
    int jobs = 2;
    std::optional<std::filesystem::path> json;
    std::filesystem::path content;
    std::filesystem::path executable;  // the squadrun to run; default: this process's own
    double maxSeconds = 240;           // game seconds before a run counts as lost by time
};

// One run as a child reports it.
struct BalanceRun {
    int level = 0;
    uint64_t seed = 0;
    bool ok = false;  // the child ran and reported
    bool won = false;
    double seconds = 0;
    int peakSquad = 0;
    int kills = 0;
    std::string lostBy;
};

struct LevelSummary {
    int level = 0;
    int runs = 0, wins = 0, failed = 0;
    double winRate = 0;
    double medianWinSeconds = 0, medianPeakSquad = 0, medianKills = 0;
    std::vector<std::pair<std::string, int>> losses;  // how runs were lost, most common first
};

// "3" or "1-5" into a range; false with a message.
bool ParseLevelRange(const std::string& text, int& first, int& last, std::string& error);
std::vector<LevelSummary> Summarise(const std::vector<BalanceRun>& runs);
// The table as printed, and the JSON document written.
std::string FormatTable(const std::vector<LevelSummary>& levels);
std::string FormatJson(const std::vector<LevelSummary>& levels);

int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
