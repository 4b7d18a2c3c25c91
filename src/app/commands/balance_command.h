#pragma once
// `squadrun balance --levels A-B --runs N --jobs J [--json FILE] [--shard K/N]`: many autopilot
// runs of each level with different seeds, J at a time in separate processes (each with a save
// file of its own), with a progress bar; then a table per level and the same as JSON. With a
// shard, only that share of the runs, written as a part for `balance merge`.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/balance_run.h"

namespace app {

// The most runs at once.
constexpr int kMaxBalanceJobs = 1024;
// The longest game time a run may take, in seconds; and the longest real time a child may take.
constexpr double kMaxBalanceSeconds = 86400;
constexpr double kMaxBalanceWallSeconds = 86400;

struct BalanceOptions {
    int firstLevel = 1, lastLevel = 5;
    int runs = 20;
    int jobs = 2;
    std::optional<std::filesystem::path> json;
    std::filesystem::path content;
    std::filesystem::path executable;             // the squadrun to run; default: this process's own
    double maxSeconds = 240;                      // game seconds before a run counts as lost by time
    double wallSeconds = 600;                     // real seconds before a child is stopped (one that hangs)
    std::optional<BalanceShard> shard;            // only this share of the runs, written to json as a part
    bool terminal = false;                        // draw the progress bar (else a plain line now and then)
    std::string skill = "average";                // the autopilot's skill in every run
    std::optional<std::filesystem::path> target;  // compare the table with this target file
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
// The number of levels the content's build list holds ("Level 1", "Level 2", ... in a row).
bool CountLevels(const std::filesystem::path& content, int& count, std::string& error);
std::vector<LevelSummary> Summarise(const std::vector<BalanceRun>& runs);
// The table as printed, and the JSON document written (with the failed runs' errors).
std::string FormatTable(const std::vector<LevelSummary>& levels);
std::string FormatJson(const std::vector<LevelSummary>& levels, const std::vector<BalanceRun>& runs = {});
// One line per failed run (a few, then how many more) with what went wrong.
void ReportFailures(const std::vector<BalanceRun>& runs, std::ostream& err);

// Exit status 2 for bad options, 1 when the work could not be done, 128 + the signal when
// interrupted by SIGINT or SIGTERM (the runs are stopped and nothing is left behind).
int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
