#pragma once
// The curve a balance is meant to find: per level, a win rate and a tolerance (in percent), read
// from a target file, and the comparison of a balance's table with it.
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands/balance_command.h"

namespace app {

struct LevelTarget {
    int level = 0;
    double winRate = 0;    // percent
    double tolerance = 0;  // percent either side
};

struct BalanceTarget {
    std::vector<LevelTarget> levels;
    std::string skill = "average";  // the autopilot's skill the curve is meant for
};

// {"skill": "average", "levels": [{"level": 1, "winRate": 99, "tolerance": 3}, ...]}; false with
// a message naming the file.
bool LoadBalanceTarget(const std::filesystem::path& file, BalanceTarget& target, std::string& error);

struct TargetComparison {
    std::string table;         // per level: win rate, target, gap and whether it is inside
    std::vector<int> outside;  // levels outside their tolerance
    std::vector<int> missing;  // levels played that the target does not name
};

TargetComparison CompareWithTarget(const std::vector<LevelSummary>& levels, const BalanceTarget& target);

// Prints the comparison; the exit status: 0 all inside, 1 a level outside, 2 a level the target
// lacks (with a message on err).
int ReportTarget(const std::vector<LevelSummary>& levels, const std::filesystem::path& file,
                 std::ostream& out, std::ostream& err);

}  // namespace app
