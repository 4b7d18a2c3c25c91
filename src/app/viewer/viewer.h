#pragma once
// The window: plays the runner or the sandbox on SDL2, OpenGL 3.3 and Dear ImGui, and renders
// single frames to PNG files without a display. Only the executable links it.
#include <iosfwd>
#include <memory>

#include "app/commands/window_command.h"

namespace app {

class Host;

// An interactive window run (Play or Sandbox) in three steps, so that a native loop and a
// browser's frame callback drive the same frames.
class ViewerLoop {
  public:
    ViewerLoop(const WindowOptions& options, std::ostream& out, std::ostream& err);
    ~ViewerLoop();
    ViewerLoop(const ViewerLoop&) = delete;
    ViewerLoop& operator=(const ViewerLoop&) = delete;

    // Opens the window and starts the scene; false when it cannot (End gives the status).
    bool Start();
    // One frame: events, the game's step, drawing; false once the run is over.
    bool Frame();
    // Reports the frame rate when asked and gives the exit status.
    int End();
    // The running game, or null before Start and after End.
    Host* host();
    const WindowOptions& options() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

// Lends the command line the window's entry point (see window_command.h).
void InstallViewer();

// Runs a window command: Play and Sandbox open a window, Shot renders offscreen.
int RunViewer(const WindowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
