// A balance compared with its target: a level inside, one outside and one the target lacks give
// exit status 0, 1 and 2 with the gap per level, for merged shards as for a local table; and
// target files that are not targets are refused with the file named.
#include "app/commands/balance_target.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../platform/persist/save_temp_dir.h"
#include "app/commands/balance_shards.h"

namespace app {
namespace {

// The stream is a temporary that dies at the end of its statement, so the file is flushed and
// closed before the path goes back to the caller. A file of the same name is overwritten, which
// the loops below rely on.
std::filesystem::path Write(const eng::testing::TempDir& dir, const std::string& name,
                            const std::string& text) {
    const std::filesystem::path p = dir / name;
    std::ofstream(p) << text;
    return p;
}

// Made-up parts of a 2-level, 4-run balance, two shards: level 1 wins 3 of 4, level 2 1 of 4.
std::vector<std::filesystem::path> TwoParts(const eng::testing::TempDir& dir) {
    std::vector<std::filesystem::path> files;
    for (int k = 1; k <= 2; ++k) {
        BalancePart p;
        // Both parts carry the same identity and differ only in shard and runs; its 1, 2 and 4
        // repeat the arguments of PlannedRuns below.
        p.identity = {1, 2, 4, 60, "fnv1a64:c0", "fnv1a64:e0"};
        p.shard = {k, 2};
        p.runs = PlannedRuns(1, 2, 4, p.shard);
        for (BalanceRun& r : p.runs) {
            r.ok = true;
            // The outcome depends on level and seed alone, not on the shard, so the merged rates
            // stay 75% and 25% however PlannedRuns splits the seeds.
            r.won = r.level == 1 ? r.seed != 4 : r.seed == 1;
            r.seconds = 40;
            r.lostBy = r.won ? "" : "squad fell";
        }
        files.push_back(Write(dir, "part-" + std::to_string(k) + ".json", FormatPart(p)));
    }
    return files;
}

TEST(BalanceTarget, MergedShardsAreComparedLevelByLevel) {
    eng::testing::TempDir dir;
    struct Case {
        const char* name;
        const char* levels;
        int status;
        std::vector<std::string> shown;
    };
    // The gap is the measured rate minus the target: 75 - 70 = +5 lies within 6, 75 - 90 = -15
    // lies beyond 5. A gap of 0 with a tolerance of 0 still counts as inside. In the last case
    // level 1 matches exactly, so status 2 comes from level 2, which was played but has no target.
    const Case cases[] = {
        {"inside",
         R"([{"level": 1, "winRate": 70, "tolerance": 6}, {"level": 2, "winRate": 30, "tolerance": 6}])",
         0,
         {"| 1 | 75.0% | 70 +- 6 | +5.0 | inside |", "| 2 | 25.0% | 30 +- 6 | -5.0 | inside |",
          "target: all 2 levels inside"}},
        {"outside",
         R"([{"level": 1, "winRate": 90, "tolerance": 5}, {"level": 2, "winRate": 25, "tolerance": 0}])",
         1,
         {"| 1 | 75.0% | 90 +- 5 | -15.0 | outside |", "| 2 | 25.0% | 25 +- 0 | +0.0 | inside |",
          "target: 1 of 2 levels outside (level 1)"}},
        {"missing",
         R"([{"level": 1, "winRate": 75, "tolerance": 5}, {"level": 3, "winRate": 50, "tolerance": 5}])",
         2,
         {"| 2 | 25.0% | - | - | not in the target |"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeOptions o;
        for (const auto& p : TwoParts(dir)) o.parts.push_back(p);
        // The case supplies only the array, and the object around it is added here. Naming the
        // file after the case keeps it apart from the part files in the same directory.
        o.target = Write(dir, std::string(c.name) + ".json", std::string(R"({"levels": )") + c.levels + "}");
        std::ostringstream out, err;
        EXPECT_EQ(RunBalanceMerge(o, out, err), c.status) << err.str();
        for (const std::string& line : c.shown)
            EXPECT_NE(out.str().find(line), std::string::npos) << out.str();
        // A level without a target is also reported on the error stream, besides its row in the
        // table.
        if (c.status == 2) {
            EXPECT_NE(err.str().find("has no target for level 2"), std::string::npos) << err.str();
        }
    }
}

TEST(BalanceTarget, FilesThatAreNotTargetsAreRefusedWithTheFileNamed) {
    eng::testing::TempDir dir;
    // Level 0 is refused with the same message as 1.5, and a missing tolerance with the same
    // message as a rate of 150. The repeated level has two different rates, so neither could be
    // picked silently.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "not a target"},
        {R"({"levels": [{"level": 0, "winRate": 50, "tolerance": 5}]})", "no whole \"level\""},
        {R"({"levels": [{"level": 1.5, "winRate": 50, "tolerance": 5}]})", "no whole \"level\""},
        {R"({"levels": [{"level": 1, "winRate": 150, "tolerance": 5}]})", "percentages from 0 to 100"},
        {R"({"levels": [{"level": 1, "winRate": 50}]})", "percentages from 0 to 100"},
        {R"({"levels": [{"level": 1, "winRate": 50, "tolerance": 5}, {"level": 1, "winRate": 60, "tolerance": 5}]})",
         "level 1 is given twice"},
        {R"({"skill": 3, "levels": []})", "\"skill\" is not text"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const std::filesystem::path file = Write(dir, "target.json", text);
        BalanceTarget target;
        std::string error;
        EXPECT_FALSE(LoadBalanceTarget(file, target, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    BalanceTarget target;
    std::string error;
    // Nothing has written none.json, so this covers a file that cannot be opened rather than one
    // with bad content.
    EXPECT_FALSE(LoadBalanceTarget(dir / "none.json", target, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The shipped target holds the curve's shape: levels 1-3 at least 97, each block's peak below the
// last, and the level after a peak at least 15 points easier.
TEST(BalanceTarget, TheShippedCurveRisesInASawTooth) {
    BalanceTarget target;
    std::string error;
    ASSERT_TRUE(
        LoadBalanceTarget(std::filesystem::path(SQUADRUN_CONTENT_DIR) / "balance-target.json", target, error))
        << error;
    // The size must be asserted before the lookups below, which index the vector without a bounds
    // check.
    ASSERT_EQ(target.levels.size(), 30u);
    // Level n is read from index n - 1, which is right only while the levels are stored in order
    // from 1 without gaps; the next loop asserts that before the first call.
    auto rate = [&](int level) { return target.levels[size_t(level - 1)].winRate; };
    for (int level = 1; level <= 30; ++level) ASSERT_EQ(target.levels[size_t(level - 1)].level, level);
    // The lower edge of the band counts, not the rate itself: 99 with a tolerance of 2 passes, 98
    // with 2 does not.
    for (int level = 1; level <= 3; ++level)
        EXPECT_GE(rate(level) - target.levels[size_t(level - 1)].tolerance, 97) << level;
    for (int peak = 10; peak <= 30; peak += 5) EXPECT_LT(rate(peak), rate(peak - 5)) << peak;
    // This stops at peak 25, because after level 30 there is no level 31 to read.
    for (int peak = 5; peak < 30; peak += 5) EXPECT_GE(rate(peak + 1) - rate(peak), 15) << peak;
    EXPECT_NEAR(rate(30), 55, 3);
}

}  // namespace
}  // namespace app
