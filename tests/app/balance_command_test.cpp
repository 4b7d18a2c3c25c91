// The balance command: its level ranges, its summary of runs, and a real parallel run of the
// executable whose table and JSON agree.
#include "app/balance_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/persist/save_temp_dir.h"
#include "app/host.h"

namespace app {
namespace {

TEST(BalanceCommand, LevelRanges) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    };
    // The refused rows break the form in different ways: 5-1 runs backwards, 0-3 starts below
    // level 1, 1- lacks its end, a is no number and 1-5x has text after the number. 2-2 must pass,
    // so the two ends may be equal.
    const Case cases[] = {{"3", true, 3, 3},    {"1-5", true, 1, 5},  {"2-2", true, 2, 2},
                          {"5-1", false, 0, 0}, {"0-3", false, 0, 0}, {"1-", false, 0, 0},
                          {"a", false, 0, 0},   {"1-5x", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int first = 0, last = 0;
        std::string error;
        EXPECT_EQ(ParseLevelRange(c.text, first, last, error), c.ok) << error;
        // The parsed ends are compared only after a success. A refusal is held only to leaving a
        // message, whatever it did to first and last.
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(BalanceCommand, SummaryCountsWinsMediansAndCausesPerLevel) {
    auto run = [](int level, bool won, double seconds, int peak, int kills, const char* lostBy = "") {
        BalanceRun r;
        r.level = level;
        r.ok = true;
        r.won = won;
        r.seconds = seconds;
        r.peakSquad = peak;
        r.kills = kills;
        r.lostBy = lostBy;
        return r;
    };
    BalanceRun broken;
    broken.level = 2;  // a child that never reported
    const std::vector<BalanceRun> runs = {run(1, true, 30, 10, 50),
                                          run(1, true, 40, 12, 70),
                                          run(1, false, 20, 4, 10, "squad fell"),
                                          run(2, true, 50, 8, 90),
                                          run(2, false, 60, 6, 40, "time out"),
                                          broken};
    const std::vector<LevelSummary> levels = Summarise(runs);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].runs, 3);
    EXPECT_EQ(levels[0].wins, 2);
    EXPECT_NEAR(levels[0].winRate, 2.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(levels[0].medianWinSeconds, 35) << "the median of wins only";
    // Unlike the win time, these medians take in the lost run: the peaks 10, 12 and 4 sort to 4,
    // 10, 12 and give 10, and the kills 50, 70 and 10 give 50. The wins alone would give 11 and
    // 60.
    EXPECT_DOUBLE_EQ(levels[0].medianPeakSquad, 10);
    EXPECT_DOUBLE_EQ(levels[0].medianKills, 50);
    EXPECT_EQ(levels[1].failed, 1);
    EXPECT_NEAR(levels[1].winRate, 1.0 / 3, 1e-9) << "a run with no report counts against the level";
    const std::string table = FormatTable(levels);
    EXPECT_NE(table.find("| 1 | 3 | 66.7% | 35.0 | 10 | 50 | squad fell 1 |"), std::string::npos) << table;
    EXPECT_NE(table.find("no report 1"), std::string::npos) << table;
}

TEST(BalanceCommand, RunsTheExecutableInParallelAndWritesTheTableAsJson) {
    eng::testing::TempDir dir;
    BalanceOptions o;
    // One level with as many jobs as runs lets the three children overlap, so a mix-up between
    // their reports would show in the counts below.
    o.firstLevel = o.lastLevel = 1;
    o.runs = 3;
    o.jobs = 3;
    o.json = dir / "balance.json";
    o.content = DefaultContentDir();
    o.executable = SQUADRUN_EXE;
    std::ostringstream out, err;
    ASSERT_EQ(RunBalance(o, out, err), 0) << err.str();
    EXPECT_NE(err.str().find("3/3 runs"), std::string::npos) << "the progress bar ends full";
    std::ifstream in(*o.json);
    const nlohmann::json doc = nlohmann::json::parse(in);
    ASSERT_EQ(doc["levels"].size(), 1u);
    EXPECT_EQ(doc["levels"][0]["runs"], 3);
    // The default of 0 covers a missing key, so a balance in which every child reported needs no
    // "no report" entry. The losses must still be a JSON object, because value() throws on other
    // kinds.
    EXPECT_EQ(doc["levels"][0]["losses"].value("no report", 0), 0) << out.str();
    EXPECT_NE(out.str().find("| 1 | 3 | "), std::string::npos) << out.str();
}

}  // namespace
}  // namespace app
