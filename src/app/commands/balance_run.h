#pragma once
// One autopilot run of a balance, and a share of a balance's runs.
#include <cstdint>
#include <string>

namespace app {

// Bounds on a balance's size: runs over all its levels, and shards.
constexpr int64_t kMaxBalanceRuns = 1000000;
constexpr int kMaxShards = 100000;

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
    std::string error;      // why a run that is not ok failed, with the end of what the child said
    bool timedOut = false;  // stopped at the wall-clock limit (a child that hangs)
};

// The index-th of count deterministic shares of the runs.
struct BalanceShard {
    int index = 1, count = 1;  // 1 <= index <= count
};

}  // namespace app
