#include "app/viewer/view.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "app/host/live_scene.h"
#include "app/viewer/gl.h"
#include "app/viewer/input.h"
#include "app/viewer/inspector.h"
#include "app/viewer/layout.h"
#include "app/viewer/scene_renderer.h"
#include "app/viewer/ui_painter.h"
#include "app/viewer/window.h"
#include "platform/base/log.h"
#include "platform/core/world.h"

namespace app {
namespace {

// Files are looked at this often: cheap, and quick enough to feel live after a save.
constexpr double kPollSeconds = 0.25;
constexpr double kMaxFrameTime = 0.1;

void Overlay(LiveScene& live, const std::string& status) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 8, io.DisplaySize.y - 8), ImGuiCond_Always,
                            ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin(
        "View", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    ImGui::Text("F1 inspector  F5 reload  F6 %s  Ctrl+S write edits", live.paused ? "run" : "pause");
    ImGui::Text("frame %llu%s  reloads %llu", static_cast<unsigned long long>(live.frameCount()),
                live.paused ? " (paused)" : "", static_cast<unsigned long long>(live.reloads()));
    if (!status.empty()) ImGui::TextWrapped("%s", status.c_str());
    if (!live.error().empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.45f, 0.4f, 1));
        ImGui::PushTextWrapPos(io.DisplaySize.x * 0.8f);
        ImGui::TextUnformatted(live.hasScene() ? "not reloaded, the last good scene runs:" : "cannot load:");
        ImGui::TextUnformatted(live.error().c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

}  // namespace

int RunView(const WindowOptions& o, std::ostream& out, std::ostream& err) {
    WindowSetup setup;
    setup.title = "squadrun view - " + o.scene;
    setup.width = o.width ? o.width : 540;
    setup.height = o.height ? o.height : 960;
    ViewerWindow window;
    std::string error;
    if (!window.Open(setup, error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    SceneRenderer scene;
    UiPainter ui;
    ui.SetFont(window.uiFont());
    if (!scene.Init((o.content / "figures.json").string(), error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    HostOptions ho;
    ho.contentDir = o.content;
    ho.seed = o.seed;
    ho.frameTime = o.dt;
    ho.screen = window.drawableSize();
    if (o.save)
        ho.savePath = *o.save;
    else
        ho.temporarySave = true;  // looking at a level leaves the player's progress alone
    ho.handOver = false;          // and shows the level asked for, not the stored one
    int logSink = eng::Log::AddSink([&err](eng::LogLevel level, std::string_view text) {
        err << eng::LogLevelName(level) << ": " << text << "\n";
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { eng::Log::RemoveSink(id); }
    } guard{logSink};

    LiveScene live;
    if (!live.Open(ho, o.scene, error)) {
        if (live.files().empty()) {
            err << "error: " << error << "\n";
            return 2;
        }
        err << "error: " << error << " (waiting for a fix)\n";
    }
    out << "Viewing '" << o.scene << "': it reloads when one of its " << live.files().size()
        << " files changes; F5 reloads, F6 pauses, Ctrl+S writes inspector edits to the scene file.\n";

    Inspector inspector;
    inspector.SetSceneFiles(live);
    bool showInspector = true;
    SceneDrawOptions options;
    std::string status;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start, lastPoll = start;
    double dt = live.hasScene() ? live.host().frameTime() : 1.0 / 60;
    bool running = true;
    while (running) {
        bool reload = false;
        eng::World* world = live.hasScene() ? &live.world() : nullptr;
        if (world) world->input().BeginFrame();
        GameViewport view = world ? ViewportFor(*world, window.drawableSize()) : GameViewport{};
        PointerMapping mapping;
        eng::Vec2 topLeft;
        MapPointerToView(window.windowSize(), window.drawableSize(), view, mapping, topLeft);
        bool pointerFree = !(showInspector && ImGui::GetIO().WantCaptureMouse);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT) running = false;
            bool typing = showInspector && ImGui::GetIO().WantCaptureKeyboard;
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                const SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_F1) showInspector = !showInspector;
                if (key == SDLK_F2) options.triggerVolumes = !options.triggerVolumes;
                if (key == SDLK_F3) options.debugShapes = !options.debugShapes;
                if (key == SDLK_F5) reload = true;
                if (key == SDLK_F6) live.paused = !live.paused;
                if (key == SDLK_s && (e.key.keysym.mod & KMOD_CTRL)) {
                    status = inspector.WriteEdits();
                    continue;
                }
            }
            if (typing && e.type == SDL_KEYDOWN) continue;
            if (!world) continue;
            ShiftPointer(e, topLeft);
            FeedEvent(e, world->input(), mapping, pointerFree);
        }
        const Clock::time_point now = Clock::now();
        if (std::chrono::duration<double>(now - lastPoll).count() >= kPollSeconds) {
            lastPoll = now;
            if (live.FilesChanged()) reload = true;
        }
        if (reload) {
            const std::string selected = inspector.SelectedPath();
            if (live.Reload()) {
                status = "reloaded at frame " + std::to_string(live.frameCount());
                out << "Reloaded '" << o.scene << "' at frame " << live.frameCount() << "\n";
                inspector.SelectPath(live.world(), selected);
                inspector.SetSceneFiles(live);
            } else {
                err << "error: " << live.error() << "\n";
                status.clear();
            }
            world = live.hasScene() ? &live.world() : nullptr;
        }
        if (world) {
            view = ViewportFor(*world, window.drawableSize());
            world->SetScreenSize(view.size);
            live.Frame(dt);
        }
        eng::Vec2 drawable = window.drawableSize();
        glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
        glClearColor(0.02f, 0.02f, 0.03f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (world) {
            glViewport(GLint(view.origin.x), GLint(view.origin.y), GLsizei(view.size.x),
                       GLsizei(view.size.y));
            scene.Draw(*world, view.size, options);
            glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
        }
        window.BeginImGui(float(dt));
        if (world) {
            eng::Vec2 display(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
            ui.Paint(*world, *ImGui::GetBackgroundDrawList(), UiAreaOf(view, drawable, display),
                     world->time().unscaledTime, 1 / dt);
            if (showInspector) inspector.Draw(*world, 1 / dt);
        }
        Overlay(live, status);
        window.EndImGui();
        window.Swap();
        const Clock::time_point after = Clock::now();
        dt = std::clamp(std::chrono::duration<double>(after - last).count(), 1e-4, kMaxFrameTime);
        last = after;
        if (world && world->quitRequested()) running = false;
        if (o.seconds && std::chrono::duration<double>(after - start).count() >= *o.seconds) running = false;
    }
    return 0;
}

}  // namespace app
