// The balance command: its level ranges, its summary of runs, a real parallel run of the
// executable whose table and JSON agree, and how it meets bad options, failing children and
// interruption (with stand-in executables that fail or hang on purpose).
#include "app/commands/balance_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "../../platform/persist/save_temp_dir.h"
#include "app/host/host.h"

namespace app {
namespace {

TEST(BalanceCommand, LevelRanges) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    };
    // The refused rows cover what a lenient number reader would let through: a sign in -3 and
    // 1--3, a leading space in " 1-3", and trailing text in 1-5x. 99999999999 is too big for a
    // 32-bit int but fits in 64 bits, while the 29-digit number overflows 64 bits as well, so both
    // kinds of overflow must be caught.
    const Case cases[] = {{"3", true, 3, 3},
                          {"1-5", true, 1, 5},
                          {"2-2", true, 2, 2},
                          {"4-7", true, 4, 7},  // past the content's levels: refused by the run
                          {"5-1", false, 0, 0},
                          {"0-3", false, 0, 0},
                          {"1-", false, 0, 0},
                          {"a", false, 0, 0},
                          {"1-5x", false, 0, 0},
                          {"", false, 0, 0},
                          {"-3", false, 0, 0},
                          {"1--3", false, 0, 0},
                          {" 1-3", false, 0, 0},
                          {"1-99999999999", false, 0, 0},
                          {"1-99999999999999999999999999999", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int first = 0, last = 0;
        std::string error;
        EXPECT_EQ(ParseLevelRange(c.text, first, last, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else {
            EXPECT_FALSE(error.empty());
            // The bound keeps the message to about a line even for the longest row.
            EXPECT_LT(error.size(), 120u) << "the range is printed plainly: " << error;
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
    // Only the level is set, so the run can be placed in its row but carries no result to take
    // medians from.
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
    // The two wins took 30 and 40 seconds, and an even count takes the mean of the middle two: 35.
    // With the 20-second loss included the median would be 30.
    EXPECT_DOUBLE_EQ(levels[0].medianWinSeconds, 35) << "the median of wins only";
    EXPECT_DOUBLE_EQ(levels[0].medianPeakSquad, 10);
    EXPECT_DOUBLE_EQ(levels[0].medianKills, 50);
    EXPECT_EQ(levels[1].failed, 1);
    EXPECT_NEAR(levels[1].winRate, 1.0 / 3, 1e-9) << "a run with no report counts against the level";
    const std::string table = FormatTable(levels);
    // One full row in column order: level, runs, win rate, median win seconds, median peak squad,
    // median kills, then each cause with its count. 2 wins of 3 print as 66.7%, and the squad and
    // kill medians print without decimals.
    EXPECT_NE(table.find("| 1 | 3 | 66.7% | 35.0 | 10 | 50 | squad fell 1 |"), std::string::npos) << table;
    EXPECT_NE(table.find("no report 1"), std::string::npos) << table;
}

TEST(BalanceCommand, RunsTheExecutableInParallelAndWritesTheTableAsJson) {
    eng::testing::TempDir dir;
    BalanceOptions o;
    o.firstLevel = o.lastLevel = 1;
    o.runs = 3;
    o.jobs = 3;
    o.json = dir / "balance.json";
    o.content = DefaultContentDir();
    o.executable = SQUADRUN_EXE;
    o.terminal = true;
    std::ostringstream out, err;
    ASSERT_EQ(RunBalance(o, out, err), 0) << err.str();
    EXPECT_NE(err.str().find("3/3 runs"), std::string::npos) << "the progress bar ends full";
    std::ifstream in(*o.json);
    const nlohmann::json doc = nlohmann::json::parse(in);
    // An assertion, because the lines below index the first level. On a const json, operator[]
    // must not be given an element that is not there.
    ASSERT_EQ(doc["levels"].size(), 1u);
    EXPECT_EQ(doc["levels"][0]["runs"], 3);
    EXPECT_EQ(doc["levels"][0]["losses"].value("no report", 0), 0) << out.str();
    EXPECT_NE(out.str().find("| 1 | 3 | "), std::string::npos) << out.str();
}

// A stand-in for squadrun: a shell script that plays a run the way the test needs.
std::filesystem::path StandIn(const eng::testing::TempDir& dir, const std::string& body) {
    const std::filesystem::path exe = dir / "stand-in.sh";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and run. The body is the test's own shell text; a path put into it must
    // already be quoted.
    std::ofstream(exe) << "#!/bin/sh\n" << body << "\n";
    ::chmod(exe.c_str(), 0755);
    return exe;
}

// Two levels with two runs each make 4 runs, two at a time. The tests below count on this: 4
// failures in the JSON, 4/4 runs in the progress text and two processes at once when interrupted.
BalanceOptions StandInOptions(const std::filesystem::path& exe) {
    BalanceOptions o;
    o.firstLevel = 1;
    o.lastLevel = 2;
    o.runs = 2;
    o.jobs = 2;
    o.content = DefaultContentDir();
    o.executable = exe;
    return o;
}

// The result line a child prints on its standard output. The numbers are the same for each run, so
// the medians equal them: 12.5, 9 and 30 show up unchanged in the table.
constexpr const char* kReport = R"(echo '{"won": true, "seconds": 12.5, "peakSquad": 9, "kills": 30}')";

TEST(BalanceCommand, RefusesBadOptionsBeforeAnyRunStarts) {
    eng::testing::TempDir dir;
    const std::filesystem::path marker = dir / "started";
    const std::filesystem::path exe = StandIn(dir, "touch '" + marker.string() + "'\n" + kReport);
    std::filesystem::create_directory(dir / "a-folder");
    // NaN compares false with everything, so a test such as seconds <= 0 would let it through.
    // Infinity passes that test too and is stopped only by the upper limit.
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(BalanceOptions&)> change;
        const char* message;
    };
    // Each case changes one thing in otherwise valid options, so the message can only come from
    // that change. 600000 runs is within the limit of 1000000 for --runs, but over two levels it
    // makes 1200000, so the product needs its own check. The level cases rely on the content
    // having exactly 30 levels.
    const Case cases[] = {
        {"levels past the content", [](BalanceOptions& o) { o.firstLevel = 29, o.lastLevel = 32; },
         "levels 29-32: the content has levels 1-30"},
        {"a huge level", [](BalanceOptions& o) { o.lastLevel = std::numeric_limits<int>::max(); },
         "levels 1-2147483647: the content has levels 1-30"},
        {"no runs", [](BalanceOptions& o) { o.runs = 0; }, "--runs must be 1 to 1000000, not 0"},
        {"a target that is not there", [&](BalanceOptions& o) { o.target = dir / "no-target.json"; },
         "no-target.json: cannot read the target"},
        {"a target with a shard",
         [&](BalanceOptions& o) {
             // The target file does not exist, yet the message must be about the shard. The clash
             // between the two options therefore has to be found before the target is read.
             o.target = dir / "no-target.json";
             o.shard = BalanceShard{1, 2};
             o.json = dir / "part.json";
         },
         "give --target to balance merge"},
        {"too many runs", [](BalanceOptions& o) { o.runs = 2000000000; }, "--runs must be 1 to 1000000"},
        {"too many runs in all", [](BalanceOptions& o) { o.runs = 600000; }, "1200000 runs in all"},
        {"no jobs", [](BalanceOptions& o) { o.jobs = -1; }, "--jobs must be 1 to 1024, not -1"},
        {"NaN seconds", [&](BalanceOptions& o) { o.maxSeconds = nan; }, "--max-seconds must be more than 0"},
        {"endless seconds", [&](BalanceOptions& o) { o.maxSeconds = inf; }, "at most 86400"},
        {"negative seconds", [](BalanceOptions& o) { o.maxSeconds = -1; }, "--max-seconds"},
        {"JSON in a missing folder", [&](BalanceOptions& o) { o.json = dir / "missing" / "b.json"; },
         "missing/b.json: No such file or directory"},
        {"JSON onto a folder", [&](BalanceOptions& o) { o.json = dir / "a-folder"; },
         "a-folder: it is a folder"},
        {"a shard without a part file",
         [](BalanceOptions& o) {
             o.shard = BalanceShard{1, 2};
         },
         "--shard writes its runs to the file named by --json"},
        {"a shard past the count",
         [&](BalanceOptions& o) {
             // Setting the field directly goes round ParseShard, which refuses 3/2, so RunBalance
             // has to check the shard itself.
             o.shard = BalanceShard{3, 2};
             o.json = dir / "part.json";
         },
         "bad shard 3/2"},
        {"no such executable", [&](BalanceOptions& o) { o.executable = dir / "nothing"; }, "cannot run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BalanceOptions o = StandInOptions(exe);
        c.change(o);
        std::ostringstream out, err;
        // Status 2 stands for a refusal before the work begins. The tests below show 0 for a
        // balance that ran, even if its children failed, and 128 plus the signal number for an
        // interrupted one.
        EXPECT_EQ(RunBalance(o, out, err), 2);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(std::filesystem::exists(marker)) << "no run may start";
    }
    // Counts the folder's entries by walking from its iterator to the default one, which marks the
    // end. A write test that left a temporary file in the folder would make the count 1.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "a-folder"), {}), 0)
        << "nothing left beside a refused JSON path";
}

TEST(BalanceCommand, KeepsAndShowsWhatFailingChildrenSaid) {
    struct Case {
        const char* name;
        const char* body;
        const char* error;
    };
    // The four ways a child can fail to report. The two lines on standard error are joined with a
    // bar into one message. Signal 9 is the KILL the script sends to its own process. The last
    // body is valid JSON, but won is a number, seconds is text and 1e300 fits no int, so it must
    // count as no result.
    const Case cases[] = {
        {"exit status",
         "echo 'loading Level 9' >&2\necho 'error: the scene is broken at /objects/3' >&2\nexit 3",
         "exit status 3: loading Level 9 | error: the scene is broken at /objects/3"},
        {"signal", "echo 'about to crash' >&2\nkill -KILL $$", "killed by signal 9"},
        {"no result", "echo 'not a report'", "no result line"},
        {"a report of the wrong kinds", R"(echo '{"won": 1, "seconds": "soon", "kills": 1e300}')",
         "no result line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::testing::TempDir dir;
        BalanceOptions o = StandInOptions(StandIn(dir, c.body));
        o.json = dir / "balance.json";
        std::ostringstream out, err;
        // Failing children do not fail the balance: it still returns 0, prints the table and
        // writes the JSON, with the failures counted against the levels.
        ASSERT_EQ(RunBalance(o, out, err), 0) << err.str();
        EXPECT_NE(out.str().find("| 1 | 2 | 0.0% | 0.0 | 0 | 0 | no report 2 |"), std::string::npos)
            << out.str();
        EXPECT_NE(err.str().find("balance: level 2 seed 1 failed: " + std::string(c.error)),
                  std::string::npos)
            << err.str();
        std::ifstream in(*o.json);
        const nlohmann::json doc = nlohmann::json::parse(in);
        ASSERT_EQ(doc["failures"].size(), 4u);
        // The last of the four failures, so the reason is shown to be kept for later runs and not
        // only for the first.
        EXPECT_NE(doc["failures"][3]["error"].get<std::string>().find(c.error), std::string::npos)
            << doc.dump();
    }
}

// A child that hangs is stopped at the wall-clock limit, and the table says so.
TEST(BalanceCommand, AChildThatHangsIsStoppedAtTheWallClockLimit) {
    // The script matches its arguments joined by spaces. The space after the 2 keeps a level such
    // as 20 from matching, and exec puts sleep in the shell's own process, so stopping the child
    // stops the sleep as well.
    eng::testing::TempDir dir;
    // Level 2 hangs; level 1 reports.
    BalanceOptions o =
        StandInOptions(StandIn(dir, std::string("case \"$*\" in *'--level 2 '*) echo 'stuck' >&2; "
                                                "exec sleep 60;; esac\n") +
                                        kReport));
    // Half a second is plenty for the level 1 script, which only echoes a line, and far below the
    // 60-second sleep of level 2.
    o.wallSeconds = 0.5;
    o.json = dir / "balance.json";
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunBalance(o, out, err), 0) << err.str();
    // The bound lies between the two outcomes: with the limit working the run takes about a
    // second, while waiting for even one sleep would take 60.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30)
        << "the hanging children were stopped";
    EXPECT_NE(out.str().find("| 1 | 2 | 100.0% | "), std::string::npos) << out.str();
    // A stopped run has its own cause in the table, apart from "no report", and what the child
    // said before it was stopped is kept in the message on err.
    EXPECT_NE(out.str().find("| 2 | 2 | 0.0% | 0.0 | 0 | 0 | wall-clock limit 2 |"), std::string::npos)
        << out.str();
    EXPECT_NE(
        err.str().find("balance: level 2 seed 1 failed: stopped at the wall-clock limit of 0.5 s: stuck"),
        std::string::npos)
        << err.str();
    std::ifstream in(*o.json);
    const nlohmann::json doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["levels"][1]["losses"].value("wall-clock limit", 0), 2) << doc.dump();
}

TEST(BalanceCommand, AChildsTextCutInsideACharacterOrNotUtf8NeverAborts) {
    std::string euros;  // three bytes each: the 400-byte tail cuts one in two
    for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";
    // 300 characters of three bytes make 900 bytes, so a 400-byte tail starts at offset 500, on
    // the last byte of a character. That stray byte must not reach the JSON writer, which by
    // default throws on invalid UTF-8. In the second row each bad byte becomes one replacement
    // character, and in the third each escape becomes a space.
    const struct {
        const char* name;
        std::string said;
        std::string shown;  // what the failure ends with
    } rows[] = {
        {"a tail cut inside a character", euros, "\xE2\x82\xAC\xE2\x82\xAC"},
        {"bytes that are not UTF-8", "bad \xFF\xFE bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
        {"terminal escapes", "\x1B[2J\x1B[1;1Hfake", " [2J [1;1Hfake"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eng::testing::TempDir dir;
        // The bytes go through a file and cat, so the shell never has to quote or interpret them.
        // Binary mode keeps them exactly as given.
        std::ofstream(dir / "said.txt", std::ios::binary) << row.said;
        BalanceOptions o =
            StandInOptions(StandIn(dir, "cat '" + (dir / "said.txt").string() + "' >&2\nexit 3"));
        o.json = dir / "balance.json";
        std::ostringstream out, err;
        ASSERT_EQ(RunBalance(o, out, err), 0) << err.str();
        std::ifstream in(*o.json);
        const nlohmann::json doc = nlohmann::json::parse(in);
        ASSERT_EQ(doc["failures"].size(), 4u);
        const std::string error = doc["failures"][0]["error"].get<std::string>();
        // Only the end is compared, because the message begins with the exit status and, for the
        // long text, holds much more of the tail.
        EXPECT_TRUE(error.ends_with(row.shown)) << error;
        EXPECT_EQ(err.str().find('\x1B'), std::string::npos) << "no escape reaches the terminal";
    }
}

TEST(BalanceCommand, DrawsTheProgressBarOnlyOnATerminal) {
    eng::testing::TempDir dir;
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        BalanceOptions o = StandInOptions(StandIn(dir, kReport));
        o.terminal = terminal;
        std::ostringstream out, err;
        ASSERT_EQ(RunBalance(o, out, err), 0) << err.str();
        EXPECT_NE(out.str().find("| 2 | 2 | 100.0% | 12.5 | 9 | 30 | - |"), std::string::npos) << out.str();
        // Comparing with terminal checks both directions in one line: the carriage return that
        // redraws the bar must be there on a terminal and absent elsewhere. The same goes for the
        // bar's marks below, while the final count is printed in both cases.
        EXPECT_EQ(err.str().find('\r') != std::string::npos, terminal) << err.str();
        EXPECT_EQ(err.str().find("[####") != std::string::npos, terminal) << err.str();
        EXPECT_NE(err.str().find("4/4 runs"), std::string::npos) << err.str();
    }
}

TEST(BalanceCommand, InterruptedStopsItsChildrenAndLeavesNothingBehind) {
    // Each signal gets its own folders and its own balance, so the handling must also work again
    // after an earlier interruption in the same process.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        eng::testing::TempDir dir;
        std::filesystem::create_directory(dir / "tmp");
        const std::filesystem::path pids = dir / "pids";
        // Each run notes its process and then takes far longer than the test.
        BalanceOptions o = StandInOptions(StandIn(dir, "echo $$ >> '" + pids.string() + "'\nexec sleep 120"));
        o.json = dir / "out" / "balance.json";
        std::filesystem::create_directory(dir / "out");
        const char* oldTmp = std::getenv("TMPDIR");
        // Copied because setenv may free or overwrite the text getenv pointed to. After that,
        // oldTmp is used only to tell whether the variable was set at all.
        const std::string savedTmp = oldTmp ? oldTmp : "";
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);

        // Reads the file anew on each call. Before the first child has written it the stream fails
        // to open and the list is empty, so the function can be polled from the start.
        auto startedPids = [&] {
            std::vector<pid_t> list;
            std::ifstream in(pids);
            for (pid_t p = 0; in >> p;) list.push_back(p);
            return list;
        };
        // Waits until both jobs have noted their process, for at most 3000 steps of 10 ms, about
        // 30 seconds, and then signals the test process itself. The signal is sent even if the
        // wait runs out, since RunBalance on the main thread would otherwise sit through the
        // children's 120-second sleeps.
        std::thread interrupter([&] {
            for (int i = 0; i < 3000 && startedPids().size() < size_t(o.jobs); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::kill(::getpid(), signal);
        });
        std::ostringstream out, err;
        const int status = RunBalance(o, out, err);
        interrupter.join();
        // The environment is put back before the checks, because a failed ASSERT leaves the test
        // at once and would leave later tests with TMPDIR inside this test's folder.
        if (oldTmp)
            ::setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");

        // The shell's convention for a process ended by a signal: 130 for SIGINT, 143 for SIGTERM
        // and 129 for SIGHUP.
        EXPECT_EQ(status, 128 + signal) << err.str();
        EXPECT_NE(err.str().find("stopped by"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "") << "no table from half the runs";
        const std::vector<pid_t> started = startedPids();
        // Four runs were planned but only two may have started: after the signal no waiting run
        // may take a freed place.
        ASSERT_EQ(started.size(), size_t(o.jobs));
        // Signal 0 delivers nothing and only asks whether the process exists. A child that has
        // ended but was not waited for still exists, so this also proves that the children were
        // reaped.
        for (const pid_t p : started) EXPECT_NE(::kill(p, 0), 0) << "run " << p << " still there";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "tmp"), {}), 0)
            << "the temporary folder is removed";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 0)
            << "no JSON, whole or partial";
    }
}

}  // namespace
}  // namespace app
