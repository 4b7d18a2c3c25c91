#pragma once
// The SDL window with its OpenGL 3.3 context and Dear ImGui. Offscreen it renders through SDL's
// offscreen video driver (EGL), which needs no display.
#include <SDL.h>

#include <string>

#include "app/viewer/imgui_gl.h"
#include "platform/base/types.h"

struct ImFont;

namespace app {

struct WindowSetup {
    std::string title = "squadrun";
    int width = 540, height = 960;
    bool offscreen = false;  // no display: SDL's offscreen driver, a hidden window
    bool vsync = true;
    bool audio = false;  // initialise SDL's audio too
};

// Standard error sent to /dev/null while it lives: libraries that talk on the terminal (the
// sound library without a device) are kept quiet.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

class ViewerWindow {
  public:
    ViewerWindow() = default;
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    bool Open(const WindowSetup& setup, std::string& error);

    // The drawable in pixels (the game's screen) and the window in SDL's units.
    eng::Vec2 drawableSize() const;
    eng::Vec2 windowSize() const;
    // Starts and ends an ImGui frame; EndImGui draws it into the current framebuffer.
    void BeginImGui(float dt);
    void EndImGui();
    void Swap();
    // The font for game texts (DejaVu Sans Bold when installed), or null.
    ImFont* uiFont() const { return uiFont_; }
    SDL_Window* sdl() const { return window_; }
    // SDL's sound started (asked for and a driver found).
    bool audio() const { return audio_; }
    // Draw calls of the last EndImGui.
    int uiDrawCalls() const { return imguiGl_.drawCalls(); }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool imgui_ = false;
    bool sdlInit_ = false;
    bool audio_ = false;
    ImFont* uiFont_ = nullptr;
    ImGuiGl imguiGl_;
};

}  // namespace app
