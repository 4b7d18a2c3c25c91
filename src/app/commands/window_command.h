#pragma once
// What the command line asks of the window, and the hook through which the executable lends
// it one. The headless library never links a window library: the executable installs the
// window's entry points at start-up, and without them the window commands say so.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

enum class WindowMode {
    Play,     // the runner, portrait
    Sandbox,  // the strategy sandbox, landscape
    Shot,     // no display: run a fixed number of frames, render the last one to a PNG
    View,     // any scene with the inspector, reloaded as its files change
};

struct WindowOptions {
    WindowMode mode = WindowMode::Play;
    std::string scene;  // empty: the start scene (Play) or "Sandbox"
    int width = 0;      // 0: 540 x 960 portrait, 960 x 540 landscape
    int height = 0;
    uint64_t seed = 1;
    bool mute = false;
    std::optional<std::string> save;
    std::filesystem::path content;
    // Play: stop after this many seconds of real time (none: until the window closes).
    std::optional<double> seconds;
    // Play: stored first as the level to play.
    std::optional<int> level;
    // Play: report the frame rate (frames, time, mean, worst) at the end.
    bool measure = false;
    // Play and Shot: the HUD shows the window's frame rate (F4 turns it on and off).
    bool showFps = false;
    // Shot: the frame rendered, the real frame time, the input script and the picture.
    uint64_t frames = 1;
    std::optional<double> dt;
    std::optional<std::filesystem::path> input;
    bool autopilot = false;
    std::string skill = "average";  // the autopilot's (novice, average, expert)
    std::filesystem::path out;
};

using WindowEntry = int (*)(const WindowOptions& options, std::ostream& out, std::ostream& err);

// Installed by the executable (viewer.h); null in builds without a window.
void SetWindowEntry(WindowEntry entry);
WindowEntry GetWindowEntry();

// A display to open a window on: DISPLAY or WAYLAND_DISPLAY is set, or SDL is told which
// video driver to use.
bool HasDisplay();

// Runs the window, or says that this build has none (exit status 2).
int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
