#pragma once
// Balance runs split into shards: the K-th of N deterministic shares of the (level, seed) runs,
// written as a part file of per-run results, and parts merged back into the runs of one balance.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/balance_run.h"

namespace app {

// "K/N" into a shard; false with a message.
bool ParseShard(const std::string& text, BalanceShard& shard, std::string& error);

// Every run of a balance in its fixed order: levels first..last, seeds 1..runsPerLevel on each.
// Run i belongs to shard (i mod N) + 1, so each shard gets its share of every level.
std::vector<BalanceRun> PlannedRuns(int firstLevel, int lastLevel, int runsPerLevel,
                                    const BalanceShard& shard);

// What makes parts belong to the same balance.
struct BalanceIdentity {
    int firstLevel = 1, lastLevel = 1;
    int runsPerLevel = 1;
    double maxSeconds = 0;
    std::string contentHash;
    std::string executableVersion;
    std::string skill = "average";  // the autopilot's
};

// One shard's results as a part file holds them.
struct BalancePart {
    BalanceIdentity identity;
    BalanceShard shard;
    std::vector<BalanceRun> runs;
};

std::string FormatPart(const BalancePart& part);
// The part in text; false with a message naming the file.
bool ParsePart(const std::string& text, const std::string& file, BalancePart& part, std::string& error);

// Hashes that tell content folders and executables apart (FNV-1a, 64 bits, in hex).
bool HashFolder(const std::filesystem::path& folder, std::string& hash, std::string& error);
bool HashFile(const std::filesystem::path& file, std::string& hash, std::string& error);

struct MergeResult {
    std::vector<BalanceRun> runs;      // every run, in the planned order, when complete
    std::vector<std::string> errors;   // parts that do not belong together, runs twice
    std::vector<std::string> missing;  // one line per missing shard, naming it and its runs
};

// Checks that the parts belong together and cover every run once.
MergeResult MergeParts(const std::vector<BalancePart>& parts, const std::vector<std::string>& files);

struct MergeOptions {
    std::vector<std::filesystem::path> parts;
    std::optional<std::filesystem::path> json;
    std::optional<std::filesystem::path> target;  // compare the table with this target file
};

// `squadrun balance merge PART... [--json OUT]`: the table of a local balance of the same runs.
// Exit status 2 when the parts are unreadable or do not belong together, 1 when shards are missing.
int RunBalanceMerge(const MergeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
