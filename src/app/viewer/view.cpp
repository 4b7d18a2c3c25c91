/*
 * Runs a scene in a window for looking and editing, and reloads it while it runs. Each turn of the
 * loop feeds events to the editor or the game, checks the files, reloads if needed, advances the
 * scene by the last measured frame time and draws it with the UI and panels on top. A reload may
 * replace the world, so the world pointer and the viewport are fetched again after it. When there
 * is no scene, the window stays open and shows the error until a reload succeeds.
 */
#include "app/viewer/view.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "app/host/live_scene.h"
#include "app/screen/frame_scan.h"
#include "app/screen/side_panel.h"
#include "app/viewer/edit_view.h"
#include "app/viewer/gl.h"
#include "app/viewer/input.h"
#include "app/viewer/inspector.h"
#include "app/viewer/layout.h"
#include "app/viewer/scene_renderer.h"
#include "app/viewer/ui_painter.h"
#include "app/viewer/window.h"
#include "platform/base/log.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"

namespace app {
namespace {

// Files are looked at this often: cheap, and quick enough to feel live after a save.
constexpr double kPollSeconds = 0.25;
// Caps the step handed to the scene: after a stall of three seconds it advances by 0.1 s.
constexpr double kMaxFrameTime = 0.1;

// Draws the scene through the free camera when it is on: the main camera stands there for
// the draw and goes back after it.
void DrawScene(SceneRenderer& scene, eng::World& world, const FrameScan& scan, eng::Vec2 size,
               const SceneDrawOptions& options, const std::optional<eng::CameraPose>& free) {
    // Without a free pose, or in a world that has no main camera to move, the scene is drawn as it
    // is.
    eng::Camera* cam = free ? world.mainCamera() : nullptr;
    if (!cam) {
        scene.Draw(world, scan, size, options);
        return;
    }
    eng::Transform& t = cam->entity().transform();
    // The pose is kept in world space and written back right after the draw, so the next game step
    // does not see the free camera.
    const eng::Vec3 p = t.position();
    const eng::Quat r = t.rotation();
    t.SetPosition(free->position);
    t.SetRotation(free->rotation);
    scene.Draw(world, scan, size, options);
    t.SetPosition(p);
    t.SetRotation(r);
}

// right is the edge to stay left of, in ImGui units: the side panel's left edge or that of the
// display. The pivot of (1, 1) pins the box's lower-right corner there, so it grows up and to the
// left as lines are added.
void Overlay(LiveScene& live, const std::string& status, float right) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(right - 8, io.DisplaySize.y - 8), ImGuiCond_Always, ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::Begin(
        "View", nullptr,
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    ImGui::Text("F1 panel  F5 reload  Space %s  . step  Ctrl+S save", live.paused ? "run" : "pause");
    if (live.paused)
        ImGui::Text(
            "click select, drag move (Shift finer)  R turn 15 (Shift 90)  Ctrl+D copy  Del delete  "
            "Ctrl+Z undo (Shift redo)  C free camera  F focus  PgUp/PgDn along the track");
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

// Returns 1 when the window or the renderer cannot start, 2 when the scene cannot be opened and
// leaves no files to watch, and 0 after a normal end.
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
    FrameScan scan;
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
    // The sink holds err by reference. The guard removes it on every way out, and since live is
    // declared after the guard, messages logged while the scene is torn down still get through.
    int logSink = eng::Log::AddSink([&err](eng::LogLevel level, std::string_view text) {
        err << eng::LogLevelName(level) << ": " << text << "\n";
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { eng::Log::RemoveSink(id); }
    } guard{logSink};

    LiveScene live;
    if (!live.Open(ho, o.scene, error)) {
        // With known files the loop can wait for one of them to change, so a broken scene does not
        // end the program. With none there is nothing to wait for.
        if (live.files().empty()) {
            err << "error: " << error << "\n";
            return 2;
        }
        err << "error: " << error << " (waiting for a fix)\n";
    }
    out << "Viewing '" << o.scene << "': it reloads when one of its " << live.files().size()
        << " files changes; F5 reloads, Space pauses to edit, Ctrl+S saves the edits to the scene file.\n";

    Inspector inspector;
    EditView edit(live, inspector);
    std::string status;
    // Does nothing once the editor is attached or while no scene is loaded. It is called again
    // after each successful reload, so a scene that failed at first gets its editor as soon as it
    // loads.
    auto attach = [&] {
        if (!edit.attached() && live.hasScene() && edit.Attach() && !edit.status.empty())
            out << edit.status << "\n";
    };
    attach();
    bool showPanel = true;
    SceneDrawOptions options;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start, lastPoll = start;
    // The first step has no measured frame before it, so it takes the host's own frame time, or a
    // sixtieth of a second without a scene.
    double dt = live.hasScene() ? live.host().frameTime() : 1.0 / 60;
    bool running = true;
    while (running) {
        bool reload = false, drop = false;
        eng::World* world = live.hasScene() ? &live.world() : nullptr;
        // Must come before the events are fed, so that they count for this frame.
        if (world) world->input().BeginFrame();
        const eng::Vec2 drawable = window.drawableSize();
        const eng::Vec2 display(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
        const SidePanel panel = PanelFor(drawable, display, world ? LockedAspect(*world) : 0, showPanel);
        GameViewport view = world ? ViewportFor(*world, panel.gameArea) : GameViewport{};
        PointerMapping mapping;
        eng::Vec2 topLeft;
        MapPointerToView(window.windowSize(), drawable, view, mapping, topLeft);
        // Decided once for all events of this frame, from what ImGui wanted after the last one.
        bool pointerFree = !(showPanel && ImGui::GetIO().WantCaptureMouse);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT) running = false;
            bool typing = ImGui::GetIO().WantCaptureKeyboard;
            if (e.type == SDL_KEYDOWN && !e.key.repeat && !typing) {
                const SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_F1) showPanel = !showPanel;
                if (key == SDLK_F2) options.triggerVolumes = !options.triggerVolumes;
                if (key == SDLK_F3) options.debugShapes = !options.debugShapes;
                // Only F5 sets drop. A reload caused by a changed file leaves it false, so the
                // editor is not attached anew for it.
                if (key == SDLK_F5) reload = drop = true;
                // A key the editor takes stops here, so the same press does not also reach the
                // game.
                if (edit.Key(e.key)) {
                    status = edit.status;
                    continue;
                }
            }
            // Only presses are held back while a text field has the keyboard. Releases go on to
            // the game, or a key held down before typing began would stay down there.
            if (typing && e.type == SDL_KEYDOWN) continue;
            if (!world) continue;
            // While paused the mouse edits; while running it plays.
            if (pointerFree && live.paused &&
                (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
                 e.type == SDL_MOUSEWHEEL)) {
                // The position is asked of SDL because a wheel event's own x and y are scroll
                // amounts, not a place.
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                const eng::Vec2 pixel =
                    WindowToGame(eng::Vec2(float(mx), float(my)), window.windowSize(), drawable, view);
                if (edit.Mouse(e, pixel, view.size)) status = edit.status;
                continue;
            }
            // ImGui has already seen the event in window coordinates, so it can be shifted for the
            // game now.
            ShiftPointer(e, topLeft);
            FeedEvent(e, world->input(), mapping, pointerFree);
        }
        const Clock::time_point now = Clock::now();
        if (std::chrono::duration<double>(now - lastPoll).count() >= kPollSeconds) {
            lastPoll = now;
            if (live.FilesChanged()) {
                // The editor hears of the change before the reload replaces the scene it works on.
                edit.FileChanged();
                reload = true;
            }
        }
        if (reload) {
            if (drop && edit.attached()) edit.Attach();  // F5 drops unsaved edits: the file as it stands
            // Taken before the reload, because the selected object may not outlive it. The path
            // finds its counterpart in the new world.
            const std::string selected = inspector.SelectedPath();
            if (live.Reload()) {
                status = "reloaded, " + live.reloadNote();
                out << "Reloaded '" << o.scene << "': " << live.reloadNote() << "\n";
                inspector.SelectPath(live.world(), selected);
                attach();
            } else {
                err << "error: " << live.error() << "\n";
                // The overlay shows the load error on its own, so an older status line would only
                // mislead beside it.
                status.clear();
            }
            world = live.hasScene() ? &live.world() : nullptr;
        }
        if (world) {
            // Worked out again since a reload can bring a world with another shape. The scene
            // learns its size before it steps, so layout and drawing agree in this frame.
            view = ViewportFor(*world, panel.gameArea);
            world->SetScreenSize(view.size);
            live.Frame(dt);
        }
        // Clears the whole drawable first, so the area beside the game holds no remains of earlier
        // frames.
        glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
        glClearColor(0.02f, 0.02f, 0.03f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (world) {
            glViewport(GLint(view.origin.x), GLint(view.origin.y), GLsizei(view.size.x),
                       GLsizei(view.size.y));
            scan.Scan(*world);
            DrawScene(scene, *world, scan, view.size, options, edit.freePose());
            glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
        }
        window.BeginImGui(float(dt));
        if (world) {
            // The background list lies under all ImGui windows, so the inspector and the overlay
            // cover the game's UI. From the second frame on dt is at least 1e-4, which bounds the
            // rate at 10000.
            ui.Paint(*world, scan, *ImGui::GetBackgroundDrawList(), UiAreaOf(view, drawable, display),
                     world->time().unscaledTime, 1 / dt);
            if (showPanel)
                inspector.Draw(*world, 1 / dt, panel.topLeft, panel.beside ? panel.size : eng::Vec2(0));
            edit.Draw(view, drawable, display);
        }
        Overlay(live, status, panel.beside ? panel.topLeft.x : display.x);
        window.EndImGui();
        window.Swap();
        const Clock::time_point after = Clock::now();
        // Measured from one swap to the next, so waiting for the display is included. The lower
        // limit keeps 1 / dt finite.
        dt = std::clamp(std::chrono::duration<double>(after - last).count(), 1e-4, kMaxFrameTime);
        last = after;
        if (world && world->quitRequested()) running = false;
        // Tested after the frame, so even a limit of zero seconds shows one.
        if (o.seconds && std::chrono::duration<double>(after - start).count() >= *o.seconds) running = false;
    }
    return 0;
}

}  // namespace app
