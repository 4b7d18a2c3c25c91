#pragma once
// The window: plays the runner or the sandbox on SDL2, OpenGL 3.3 and Dear ImGui, and renders
// single frames to PNG files without a display. Only the executable links it.
#include <iosfwd>

#include "app/window_command.h"

namespace app {

// Lends the command line the window's entry point (see window_command.h).
void InstallViewer();

// Runs a window command: Play and Sandbox open a window, Shot renders offscreen.
int RunViewer(const WindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
