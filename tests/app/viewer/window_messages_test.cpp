// What the window commands say on the terminal: without a display they say so in one line and
// exit; with one, their log lines and notes go to standard error and standard output carries only
// what was asked for (the frame-rate report).
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

Ran RunSquadrun(const std::string& env, const std::string& args) {
    fs::path dir = fs::temp_directory_path() / ("squadrun-window-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The GL driver keeps allocations of its own to the end (see the picture tests).
    std::string cmd = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " + env + " " +
                      std::string(SQUADRUN_EXE) + " " + args + " >" + (dir / "out").string() + " 2>" +
                      (dir / "err").string();
    Ran r;
    int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir / "out");
    r.err = Slurp(dir / "err");
    fs::remove_all(dir);
    return r;
}

TEST(WindowMessages, WithADisplayNamedButNoServerPlayAndSandboxSaySoInOneLineAndExit) {
    for (const char* command : {"play --mute --seconds 1", "sandbox --mute --seconds 1"}) {
        SCOPED_TRACE(command);
        Ran r = RunSquadrun("DISPLAY=:93", command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("error: cannot open a window on DISPLAY=:93", 0), 0u) << lines[0];
    }
}

TEST(WindowMessages, TheWindowsNotesGoToStandardErrorAndTheMeasureToStandardOutput) {
    Ran r = RunSquadrun("SDL_VIDEODRIVER=offscreen", "play --mute --measure --seconds 1.5");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    // On a slow machine (a sanitizer build) the run may hold too few frames for figures.
    EXPECT_EQ(out[0].rfind("Frame rate", 0), 0u) << out[0];
    EXPECT_NE(r.err.find("Playing 'Level 1' in a window"), std::string::npos) << r.err;
}

}  // namespace
