/*
 * Keeps the process's one window hook and runs window commands through it; until SetWindowEntry
 * has installed a hook, RunWindow reports an error and returns 2.
 */
#include "app/commands/window_command.h"

#include <cstdlib>
#include <ostream>

namespace app {
namespace {
WindowEntry gEntry = nullptr;

// A variable set to the empty string counts as unset: `DISPLAY=` gives false.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

void SetWindowEntry(WindowEntry entry) {
    gEntry = entry;
}

WindowEntry GetWindowEntry() {
    return gEntry;
}

bool HasDisplay() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err) {
    if (!gEntry) {
        err << "error: this build of squadrun has no window\n";
        return 2;
    }
    return gEntry(options, out, err);
}

}  // namespace app
