// The executable's command line, as a player types it: bad values are refused plainly with
// status 2, and the save file's faults never stop play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../platform/persist/save_temp_dir.h"
#include "platform/persist/save_file.h"

namespace {

namespace fs = std::filesystem;

// The status stays -1 until a child has exited normally. The tests expect only 0, 1 or 2, so a
// failed start or an end by signal cannot pass for an expected exit.
struct Result {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs the executable with `args` (shell words), optionally as the unprivileged user nobody.
Result Squadrun(const std::string& args, bool asNobody = false) {
    // The line goes through a shell, so a scene name with a space needs its own quotes in `args`,
    // as in 'Level 1'. The redirection comes last and sends standard error into the same pipe,
    // which lets a test find a message whichever stream carries it.
    std::string cmd = std::string(SQUADRUN_EXE) + " " + args + " 2>&1";
    // Root may write regardless of mode bits, which would defeat the tests with read-only folders.
    // An ordinary user is already bound by them and could not switch user, so the flag changes
    // nothing then.
    if (asNobody && ::getuid() == 0) cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups " + cmd;
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reads to the end of the pipe before waiting, since a child blocked on a full pipe would not
    // finish. The buffer is not null-terminated, so exactly n bytes are appended.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Counts occurrences by searching again one character after each hit, so overlapping ones count
// too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CommandLine, BadValuesAreRefusedPlainlyWithStatus2) {
    eng::testing::TempDir dir;
    // Starts with a space so that it can be appended straight to a row. The play rows carry it, so
    // they name a file in the temporary folder instead of the player's own save.
    const std::string save = " --save " + (dir / "save.db").string();
    const struct {
        std::string args;
        // Only a part of the expected output. Some rows give just the echoed value, because an
        // earlier row for the same option already holds the full range text.
        const char* message;
    } rows[] = {
        {"run Demo --frames -1", "--frames: expected a whole number from 1 to 100000000, got '-1'"},
        {"run Demo --frames 18446744073709551616", "got '18446744073709551616'"},
        {"run Demo --frames 1e3", "--frames: expected a whole number"},
        {"run Demo --seconds -1", "--seconds: expected seconds above 0 and at most 1000000, got '-1'"},
        {"run Demo --seconds nan", "got 'nan'"},
        {"run Demo --seconds inf", "got 'inf'"},
        {"run Demo --seconds 1e300", "got '1e300'"},
        {"run Demo --seconds 1000000 --dt 0.000001", "more than 100000000 frames"},
        {"run Demo --seed -1", "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
        {"run Demo --every 1e20", "--every: expected a whole number from 1 to 100000000, got '1e20'"},
        {"run Demo --every 0", "got '0'"},
        {"run Demo --dt 0", "--dt: expected seconds above 0 and at most 1, got '0'"},
        {"play --headless --max-seconds 1e300" + save, "--max-seconds: expected seconds above 0"},
        {"play --headless --max-seconds nan" + save, "got 'nan'"},
        {"play --headless --levels 0" + save, "--levels: expected a whole number from 1 to 100000"},
        {"play --headless --level 0" + save, "--level: expected a whole number from 1"},
        {"play --headless --level 31" + save, "--level 31: the build lists levels 1 to 30"},
        {"play --headless --skill hard" + save, "--skill: hard not in {novice,average,expert}"},
        {"shot Demo --frames -5 --out x.png", "--frames: expected a whole number"},
        {"bogus",
         "unknown command 'bogus'; the commands are: run, play, balance, sandbox, shot, view, save, check, "
         "types"},
    };
    // Some rows sit right at a limit: 18446744073709551616 is 2^64, one more than 64 bits hold,
    // and would become 0 if it wrapped. For --seconds 1000000 with --dt 0.000001 each value is
    // within its own range, but together they ask for 10^12 frames, far over the 100000000
    // allowed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args);
        const Result r = Squadrun(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(row.message), std::string::npos) << r.output;
        // Both streams count towards the limit, so a refusal that also printed a long help text
        // would fail here.
        EXPECT_LT(r.output.size(), 400u) << "a range is printed plainly";
    }
    // Checked once after the loop, because every play row names this same file and none of them
    // may have created it.
    EXPECT_FALSE(fs::exists(dir / "save.db")) << "a refused --level stores nothing";
}

// The options several commands share are declared once, so every command that takes one refuses the
// same bad values with the same message (the view once took --seconds nan and --seed -1).
TEST(CommandLine, SharedOptionsAreRefusedAlikeByEveryCommandThatTakesThem) {
    eng::testing::TempDir dir;
    const std::string save = " --save " + (dir / "save.db").string();
    const struct {
        const char* option;
        const char* message;
        // Each command line is complete without the option, for example with --out for shot, so
        // the appended option is the one thing wrong with it.
        std::vector<std::string> commands;
    } options[] = {
        {"--seed -1",
         "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'",
         {"run Demo", "play --headless" + save, "sandbox", "shot Demo --out x.png", "view Demo"}},
        {"--seconds nan",
         "--seconds: expected seconds above 0 and at most 1000000, got 'nan'",
         {"run Demo", "play --headless" + save, "sandbox", "view Demo"}},
        {"--seconds 0", "got '0'", {"run Demo", "play" + save, "sandbox", "view Demo"}},
        {"--size 10x10",
         "--size: a size is WIDTHxHEIGHT, each 64 to 8192 pixels",
         {"play" + save, "sandbox", "shot Demo --out x.png", "view Demo"}},
        {"--skill hard",
         "--skill: hard not in {novice,average,expert}",
         {"run Demo --autopilot", "play --headless" + save, "balance", "shot Demo --autopilot --out x.png",
          "play" + save}},
        {"--content /nonexistent-folder",
         "--content: Directory does not exist",
         {"run Demo", "play --headless" + save, "balance", "sandbox", "shot Demo --out x.png", "view Demo",
          "check", "types"}},
    };
    // Tries every option with each command in its own list, not with all commands: --size, for
    // instance, is tried on four and --content on eight.
    for (const auto& option : options)
        for (const std::string& command : option.commands) {
            const std::string args = command + " " + option.option;
            SCOPED_TRACE(args);
            const Result r = Squadrun(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.output.find(option.message), std::string::npos) << r.output;
        }
}

TEST(CommandLine, VersionAndTheSaveOptionOnEitherSideOfTheSaveCommand) {
    const Result version = Squadrun("--version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix and leaves the version text after it open.
    EXPECT_EQ(version.output.rfind("squadrun ", 0), 0u) << version.output;

    eng::testing::TempDir dir;
    const std::string path = (dir / "save.db").string();
    // The same option is given once after the subcommand and once before it. Nothing has stored a
    // value at this path, so both must print exactly the text of an empty save.
    for (const std::string& args : {"save show --save " + path, "save --save " + path + " show"}) {
        const Result r = Squadrun(args);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "Save file: " + path + "\nNo saved values.\n");
    }
}

TEST(CommandLine, SaveCommandsSayWhatTheyFindInADamagedFile) {
    eng::testing::TempDir dir;
    const fs::path path = dir / "save.db";
    for (const char* command : {"show", "reset"}) {
        SCOPED_TRACE(command);
        {
            // Written anew for each command, because the run before has moved the damaged file
            // aside. Closing it flushes the text to disk before the executable opens it.
            FILE* f = std::fopen(path.c_str(), "w");
            std::fputs("this is no save file", f);
            std::fclose(f);
        }
        const Result r = Squadrun(std::string("save ") + command + " --save " + path.string());
        // The text ends at ".corrupt-", so whatever suffix follows in the new name is left open.
        EXPECT_NE(r.output.find("The save file could not be read (file is not a database); moved it to " +
                                path.string() + ".corrupt-"),
                  std::string::npos)
            << r.output;
        // A damaged file must not be passed off as an empty one.
        EXPECT_EQ(r.output.find("No saved values.\n"), std::string::npos) << r.output;
        // For show the damage is a failure, as there is nothing to show. For reset it is a
        // success, since the unreadable file is out of the way.
        EXPECT_EQ(r.status, std::string(command) == "show" ? 1 : 0) << r.output;
    }
}

TEST(CommandLine, AnUnwritableSaveWarnsOnceAndTheStoredLevelIsPlayable) {
    // As nobody, or root would write anyway. The folders must let nobody look in.
    eng::testing::TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    // The folder gets mode 0555 afterwards: it can be listed and entered, but nobody can create a
    // file in it.
    fs::create_directory(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    // With two frames and a sample every second frame, the watches are printed once, at frame 2.
    const std::string watches =
        " --frames 2 --every 2 --watch SaveOrLoadManager:SaveOrLoadManager.CurrentLevel"
        " --watch SaveOrLoadManager:SaveOrLoadManager.LevelFactor --watch scene:name";
    // Three ways for a save to be unwritable: a new file in a read-only folder, a folder where the
    // file should be, and an existing file that nobody may not write.
    for (const fs::path& save : {dir / "ro" / "save.db", dir / "ro", fs::path("/proc/version")}) {
        SCOPED_TRACE(save);
        const Result r = Squadrun("run 'Level 1' --save " + save.string() + watches, true);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("\"SaveOrLoadManager:SaveOrLoadManager.CurrentLevel\": 1"), std::string::npos)
            << r.output;
        // The comma ends the number, so 10 or 1.5 would not match.
        EXPECT_NE(r.output.find("\"SaveOrLoadManager:SaveOrLoadManager.LevelFactor\": 1,"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("\"scene:name\": \"Level 1\""), std::string::npos) << r.output;
        // In a run, a warning is a JSON line with "warning" as a quoted value, so the quotes
        // belong to the search. The play command below prints plain "warning:" instead.
        EXPECT_EQ(Count(r.output, "\"warning\""), 1u) << r.output;
        EXPECT_NE(r.output.find("kept in memory"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Level -1"), std::string::npos) << r.output;
    }
    // The last save path lies in /proc, so a report file placed beside the save would have this
    // name.
    EXPECT_FALSE(fs::exists("/proc/analytics.jsonl"));

    // A whole level, with its analytics reports: still the one warning, and level 1 is played.
    const Result played = Squadrun(
        "play --headless --max-seconds 1 --level 2 --save " + (dir / "ro" / "save.db").string(), true);
    // A lost level is still a successful run of the command, so the status is 0 although the
    // one-second limit ends the level.
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(Count(played.output, "warning:"), 1u) << played.output;
    EXPECT_NE(played.output.find("Level 2: lost (time out)"), std::string::npos) << played.output;
    // The level chosen with --level is kept for the session even though the file cannot take it.
    EXPECT_NE(played.output.find("the stored level is now 2"), std::string::npos) << played.output;
}

TEST(CommandLine, WithPorcelainTheSaveWarningStillGoesToStandardError) {
    eng::testing::TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    fs::create_directory(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    // The shell that popen starts opens this file before setpriv changes the user. It can
    // therefore be created in a folder that only its owner may write.
    const fs::path errors = dir / "errors.txt";
    const std::string args = "play --headless --porcelain --max-seconds 1 --save " +
                             (dir / "ro" / "save.db").string() + " 2>" + errors.string();
    // Built here and not through Squadrun, which would append 2>&1. That later redirection would
    // win and put the warning back into the pipe.
    std::string cmd = std::string(SQUADRUN_EXE) + " " + args;
    if (::getuid() == 0) cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups " + cmd;
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = ::pclose(p);
    // Read only after pclose has waited for the child, so everything it wrote to standard error is
    // there.
    std::ifstream in(errors);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.output << said.str();
    EXPECT_EQ(r.output.find("warning"), std::string::npos)
        << "standard output holds only results: " << r.output;
    // Shows that the results did reach standard output; without this, an empty stream would
    // satisfy the check for no warning.
    EXPECT_NE(r.output.find("\"won\": false"), std::string::npos) << r.output;
    EXPECT_EQ(Count(said.str(), "warning:"), 1u) << said.str();
    EXPECT_NE(said.str().find("kept in memory"), std::string::npos) << said.str();
}

TEST(CommandLine, AStoredLevelOutsideTheBuildIsPlayedAndNamedAsLevel1) {
    eng::testing::TempDir dir;
    const fs::path save = dir / "save.db";
    // The build lists levels 1 to 30, so 31 is the first one past the end and 0 the first one
    // below the start. The other two lie far above and below zero.
    for (const int stored : {2000000000, 31, 0, -5}) {
        SCOPED_TRACE(stored);
        fs::remove(save);
        {
            // The inner scope ends the test's own use of the save before the executable opens the
            // same path.
            eng::SaveFile file(save);
            // An assertion, because without the stored value the run would start at level 1 anyway
            // and prove nothing.
            ASSERT_TRUE(file.Save("profile.txt?tag=CURRENT_LEVEL", stored));
        }
        const Result r = Squadrun("play --headless --max-seconds 1 --save " + save.string());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Playing from level 1, 1 level"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Level 1: lost (time out)"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("warning: ["), std::string::npos) << r.output;
        // The warning must name the number as it was stored, for example 31 or -5, and not the
        // level played in its place.
        EXPECT_NE(r.output.find("the stored level " + std::to_string(stored)), std::string::npos) << r.output;
    }
}

TEST(CommandLine, AnUnusableTmpdirIsAnErrorForEveryCommandThatNeedsOne) {
    eng::testing::TempDir dir;
    // The temporary stream closes at the end of the statement and leaves a regular file where
    // TMPDIR should name a folder.
    std::ofstream(dir / "file") << "x";
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps the caller's sanitizer options and adds one that turns leak checking off. The
    // offscreen driver lets view run without a display. TMPDIR= stands last so that each case can
    // append its path.
    const std::string env = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                            ":detect_leaks=0' TMPDIR=";
    const std::string out = (dir / "shot.png").string();
    for (const fs::path& tmp : {dir / "missing", dir / "file"}) {
        const std::string says = "cannot make a temporary folder for the save file: TMPDIR " + tmp.string();
        // None of these lines passes --save, so each needs a temporary folder for its save file.
        for (const std::string& command :
             {std::string("run Demo --frames 1"), "shot Demo --frames 1 --out " + out,
              std::string("check Demo"), std::string("view Demo --seconds 0.5")}) {
            SCOPED_TRACE(tmp.string() + ": " + command);
            // Assignments in front of the program reach only this child, so the TMPDIR of the test
            // process stays as it was.
            const std::string cmd = env + tmp.string() + " " + SQUADRUN_EXE + " " + command + " 2>&1";
            std::string output;
            FILE* p = ::popen(cmd.c_str(), "r");
            ASSERT_NE(p, nullptr);
            char buf[4096];
            for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
            const int status = ::pclose(p);
            EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal: " << output;
            EXPECT_NE(output.find(says), std::string::npos) << output;
            // That is the name of the standard library function, which appears in the text of its
            // exception; the message should be the program's own.
            EXPECT_EQ(output.find("temp_directory_path"), std::string::npos) << output;
        }
    }
    // The shot lines must fail before they write a picture.
    EXPECT_FALSE(fs::exists(out));
}

TEST(CommandLine, ALevelSceneRunsAsThatLevelUnlessTheSaveHoldsAnother) {
    eng::testing::TempDir dir;
    const std::string watch = " --frames 3 --every 3 --watch scene:name --save ";
    const Result fresh = Squadrun("run 'Level 3'" + watch + (dir / "fresh.db").string());
    EXPECT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_NE(fresh.output.find("\"scene:name\": \"Level 3\""), std::string::npos) << fresh.output;
    // This key marks a change of scene in the output. The watched "scene:name" does not match it,
    // because the closing quote comes at a different place.
    EXPECT_EQ(fresh.output.find("\"scene\":"), std::string::npos) << "no hand-over: " << fresh.output;

    const std::string held = (dir / "held.db").string();
    // Playing level 2 for a second stores it as the current level. The rest of the test depends on
    // that, hence the assertion.
    ASSERT_EQ(Squadrun("play --headless --porcelain --max-seconds 1 --level 2 --save " + held).status, 0);
    const Result other = Squadrun("run 'Level 3'" + watch + held);
    EXPECT_NE(
        other.output.find("'Level 3' hands over to the stored level 2 ('Level 2') of the save file " + held),
        std::string::npos)
        << other.output;
    // The hand-over is complete by frame 3, the only frame sampled, so the watch already shows the
    // stored level's scene.
    EXPECT_NE(other.output.find("\"scene:name\": \"Level 2\""), std::string::npos) << other.output;
}

}  // namespace
