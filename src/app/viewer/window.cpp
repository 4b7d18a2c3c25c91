/*
 * Opens the SDL window with its OpenGL context and Dear ImGui, hands out its sizes, and brackets
 * each ImGui frame. Open must succeed before the other methods are used, because they work on the
 * window and the ImGui context it creates. A frame then runs BeginImGui, the widget calls,
 * EndImGui and Swap. When Open fails it leaves a message in error, and the destructor takes down
 * whatever the members record as set up.
 */
#include "app/viewer/window.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "app/viewer/gl.h"

namespace app {
namespace {
// Large, so that big titles stay sharp; smaller texts are scaled down from it.
constexpr float kUiFontPixels = 64;
const char* kUiFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// Wayland is named before X11, the order in which Open tries them. With only DISPLAY=:0 set, the
// text starts "cannot open a window on DISPLAY=:0: "; with neither set, the place is left out.
std::string NoDisplayMessage(const std::string& why) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    std::string where = w && *w   ? std::string(" on WAYLAND_DISPLAY=") + w
                        : x && *x ? std::string(" on DISPLAY=") + x
                                  : std::string();
    return "cannot open a window" + where + ": " + why;
}
}  // namespace

// Works on the file descriptor, so output that C libraries write straight to stderr is silenced
// too. If the descriptor cannot be duplicated, stderr stays as it is, since there would be no way
// back.
QuietStderr::QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
}

QuietStderr::~QuietStderr() {
    // Flushed while the descriptor still leads to /dev/null, so text buffered in the quiet spell
    // does not surface afterwards.
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

// Undone in reverse order of Open: the GL objects go while their context still exists, and the
// context goes before its window.
ViewerWindow::~ViewerWindow() {
    imguiGl_.Release();
    if (imgui_) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlInit_) SDL_Quit();
}

bool ViewerWindow::Open(const WindowSetup& s, std::string& error) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    bool driverChosen = chosen && *chosen;
    if (s.offscreen) {
        // Replaces even a driver the user chose, and has to precede SDL_Init, which reads it.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else if (!driverChosen) {
        // Only the display the environment names: SDL would otherwise fall back to its offscreen
        // driver and run an invisible window at full speed.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = NoDisplayMessage(SDL_GetError());
        return false;
    }
    sdlInit_ = true;
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A user who named one of these drivers in SDL_VIDEODRIVER gets it; only an unasked fallback
    // is refused.
    if (!s.offscreen && !driverChosen && (driver == "offscreen" || driver == "dummy")) {
        error = NoDisplayMessage("no window system answers");
        return false;
    }
    // Sound is a nicety: without a device the game still plays. The sound library's own
    // complaints about missing devices are kept off the terminal.
    if (s.audio) {
        QuietStderr quiet;
        audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
#if defined(__EMSCRIPTEN__)
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SDL applies the GL attributes when the window and context are created, so they are all set
    // before that.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= s.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                               s.height, flags);
    if (!window_) {
        error = NoDisplayMessage(SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot open a window: no OpenGL 3.3 (") + SDL_GetError() + ")";
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the working folder
    ImGui::StyleColorsDark();
    // Added first, so it stays ImGui's default font; uiFont_ has to be picked explicitly.
    io.Fonts->AddFontDefault();
    for (const char* file : kUiFontFiles) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) continue;
        uiFont_ = io.Fonts->AddFontFromFileTTF(file, kUiFontPixels);
        if (uiFont_) break;
    }
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_)) {
        error = "cannot set up Dear ImGui on the window";
        return false;
    }
    if (!imguiGl_.Init(error)) {
        // Cleaned up here because imgui_ is still false, so the destructor will skip ImGui.
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    imgui_ = true;
    return true;
}

// In pixels: on a display scaled by 2, a window of 800 by 600 units can give 1600 by 1200 here,
// while windowSize still gives 800 by 600.
eng::Vec2 ViewerWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

eng::Vec2 ViewerWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

void ViewerWindow::BeginImGui(float dt) {
    ImGui_ImplSDL2_NewFrame();
    // Set after the SDL backend, which writes its own measured time. ImGui needs a positive step,
    // so a dt of 0 becomes 1/60 second.
    ImGui::GetIO().DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
}

void ViewerWindow::EndImGui() {
    ImGui::Render();
    imguiGl_.Render(*ImGui::GetDrawData());
}

void ViewerWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace app
