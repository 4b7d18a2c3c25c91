/*
 * Runs the game either interactively in a window or offscreen for a single picture, and hands
 * scene viewing to RunView. Both ways set up a host, start a scene and draw through Painter, which
 * puts the scene, the UI, the cues and the inspector into one framebuffer. The interactive run is
 * split into Start, Frame and End, so a plain loop or the browser can drive it. Start must succeed
 * before Frame does anything, and End returns the exit status. The picture run steps the game by a
 * fixed time, draws only its last frame and describes it in a JSON line.
 */
#include "app/viewer/viewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <imgui.h>
#include <imgui_impl_sdl.h>

#include "app/harness/input_script.h"
#include "app/host/host.h"
#include "app/output/json_line.h"
#include "app/play/autopilot.h"
#include "app/play/play_session.h"
#include "app/screen/frame_scan.h"
#include "app/screen/key_controls.h"
#include "app/viewer/audio.h"
#include "app/viewer/cue_painter.h"
#include "app/viewer/gl.h"
#include "app/viewer/input.h"
#include "app/viewer/inspector.h"
#include "app/viewer/layout.h"
#include "app/viewer/page_audio.h"
#include "app/viewer/png.h"
#include "app/viewer/scene_renderer.h"
#include "app/viewer/shake.h"
#include "app/viewer/ui_painter.h"
#include "app/viewer/view.h"
#include "app/viewer/web.h"
#include "app/viewer/wheel.h"
#include "app/viewer/window.h"
#include "platform/base/log.h"

namespace app {
namespace {

// The longest step the game takes in one frame: after a stall (a window drag, a slow disk) the
// game goes on from where it was instead of jumping ahead.
constexpr double kMaxFrameTime = 0.1;
// Frames left out of the frame-rate report while caches and the driver warm up.
constexpr size_t kWarmupFrames = 30;

// No file counts as success and leaves the script as it was. A failure is printed here, so callers
// only choose the exit status.
bool LoadScript(const std::optional<std::filesystem::path>& file, InputScript& script, std::ostream& err) {
    if (!file) return true;
    std::string error;
    if (!script.LoadFile(*file, error)) {
        err << "error: " << error << "\n";
        return false;
    }
    return true;
}

// Every game log line as a JSON line, as the run harness writes them.
class LogLines {
  public:
    // The sink keeps references to the stream, the world and the frame counter, so all three must
    // outlive this object. The counter is read when a line arrives, which gives each line the
    // number of the frame it was logged in.
    LogLines(std::ostream& out, const eng::World& world, const uint64_t& frame) {
        id_ = eng::Log::AddSink([&out, &world, &frame](eng::LogLevel level, std::string_view text) {
            OrderedJson line;
            line["frame"] = frame;
            // Rounded to microseconds, so 0.1234567 is written as 0.123457.
            line["t"] = std::round(world.time().time * 1e6) / 1e6;
            line["log"] = eng::LogLevelName(level);
            line["text"] = std::string(text);
            out << JsonLine(line) << "\n";
        });
    }
    ~LogLines() { eng::Log::RemoveSink(id_); }
    // A copy would remove the same sink a second time when destroyed.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

  private:
    int id_;
};

// Draws one frame of the world into the window's framebuffer: the scene, then the UI over it,
// then the overlays.
class Painter {
  public:
    // Needs an opened window, since the renderer creates its GL objects here, and keeps a pointer
    // to it, so the window must outlive the painter.
    bool Init(ViewerWindow& window, const std::filesystem::path& content, std::string& error) {
        window_ = &window;
        ui_.SetFont(window.uiFont());
        cues_.SetFont(window.uiFont());
        return scene_.Init((content / "figures.json").string(), error);
    }
    // realDt goes to ImGui, clock drives the UI's and the cues' animations, and fps is only shown.
    // The world is not stepped here.
    void Frame(eng::World& world, float realDt, double clock, double fps) {
        eng::Vec2 drawable = window_->drawableSize();
        GameViewport view = ViewportFor(world, drawable);
        view_ = view;
        // Bars around a game that keeps its shape; the scene clears only its own rectangle.
        glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
        glClearColor(0.02f, 0.02f, 0.03f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(GLint(view.origin.x), GLint(view.origin.y), GLsizei(view.size.x), GLsizei(view.size.y));
        // glClear ignores the viewport but obeys the scissor, which is therefore what keeps the
        // scene's clear off the bars.
        glScissor(GLint(view.origin.x), GLint(view.origin.y), GLsizei(view.size.x), GLsizei(view.size.y));
        glEnable(GL_SCISSOR_TEST);
        // Shake, scene, UI and cues all read this one scan, so it comes first and must be of the
        // same world.
        scan_.Scan(world);
        shake_.Update(world, scan_);
        sceneOptions.shakeOffset = shake_.Offset();
        sceneOptions.shakeDegrees = shake_.Degrees();
        scene_.Draw(world, scan_, view.size, sceneOptions);
        // Turned off again, or the next frame's clear of the whole drawable would be cut to the
        // game's rectangle.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, GLsizei(drawable.x), GLsizei(drawable.y));
        window_->BeginImGui(realDt);
        eng::Vec2 display(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
        UiArea area = UiAreaOf(view, drawable, display);
        // The cues are updated before the UI is painted because the squad bubble takes its scale
        // from them.
        cues_.Update(world, clock);
        ui_.squadPulse = cues_.SquadPulse();
        ui_.Paint(world, scan_, *ImGui::GetBackgroundDrawList(), area, clock, fps);
        // Painted after the UI because it needs the free band that ui_.Paint has just worked out.
        cues_.Paint(world, scan_, *ImGui::GetBackgroundDrawList(), area, ui_.band());
        if (showInspector) {
            inspector_.Draw(world, fps);
            ImGui::SetNextWindowPos(ImVec2(display.x - 8, 8), ImGuiCond_Always, ImVec2(1, 0));
            ImGui::SetNextWindowBgAlpha(0.6f);
            ImGui::Begin("Keys", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoInputs);
            ImGui::Text("F1 inspector  F2 trigger volumes  F3 debug shapes  F4 frame rate");
            ImGui::Text("%zu shapes in %zu draws", scene_.stats().instances, drawCalls());
            ImGui::End();
        }
        window_->EndImGui();
    }
    const SceneDrawStats& stats() const { return scene_.stats(); }
    // Draw calls of the last frame: the scene's and the UI's.
    size_t drawCalls() const { return scene_.stats().drawCalls + size_t(window_->uiDrawCalls()); }
    // Where the last frame put the game in the window, and its number bubbles.
    const GameViewport& view() const { return view_; }
    const std::vector<DrawnBubble>& bubbles() const { return ui_.bubbles(); }
    const UiPainter& ui() const { return ui_; }
    const CuePainter& cues() const { return cues_; }
    bool& showFps() { return ui_.showFps; }

    SceneDrawOptions sceneOptions;
    bool showInspector = false;

  private:
    ViewerWindow* window_ = nullptr;
    FrameScan scan_;
    SceneRenderer scene_;
    ViewShake shake_;
    GameViewport view_;
    UiPainter ui_;
    CuePainter cues_;
    Inspector inspector_;
};

// Turns the command's options into the host's. Both the picture run and the interactive one use
// it, so they differ only in the saving rule below.
HostOptions HostFor(const WindowOptions& o, eng::Vec2 screen) {
    HostOptions ho;
    ho.contentDir = o.content;
    ho.seed = o.seed;
    ho.frameTime = o.dt;
    ho.screen = screen;
    if (o.save) ho.savePath = *o.save;
    // A picture must not depend on the progress stored on this machine.
    ho.temporarySave = o.mode == WindowMode::Shot && !o.save;
    return ho;
}

// Returns 2 for bad options, a bad script or a scene that does not start, and 1 when the window,
// the renderer or the picture's file fails.
int RunShot(const WindowOptions& o, std::ostream& out, std::ostream& err) {
    int width = o.width ? o.width : 540, height = o.height ? o.height : 960;
    if (o.out.empty()) {
        err << "error: give the picture's file with --out\n";
        return 2;
    }
    InputScript script;
    if (!LoadScript(o.input, script, err)) return 2;

    WindowSetup setup;
    setup.width = width;
    setup.height = height;
    setup.offscreen = true;
    setup.vsync = false;
    ViewerWindow window;
    std::string error;
    if (!window.Open(setup, error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    eng::Vec2 screen = window.drawableSize();
    Host host;
    if (!host.Init(HostFor(o, screen), error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    eng::World& world = host.world();
    uint64_t frame = 0;
    // In place before the scene starts, so what loading logs is reported too, with frame 0.
    LogLines logs(out, world, frame);
    if (!host.StartScene(o.scene, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    std::optional<Autopilot> pilot;
    if (o.autopilot) pilot.emplace(o.seed, SkillOf(o.skill));
    Painter painter;
    if (!painter.Init(window, o.content, error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    painter.showFps() = o.showFps;
    // Plays the frames without drawing them, each with the host's fixed step, so the speed of the
    // machine does not change where the game ends up.
    for (frame = 1; frame <= o.frames; ++frame) {
        // Opens the frame's input before the script and the autopilot write into it.
        world.input().BeginFrame();
        if (!script.Apply(frame, world, host.loader().ids(), error)) {
            err << "error: " << error << "\n";
            return 2;
        }
        if (pilot) pilot->Drive(world);  // after the script, as the run harness does
        // The game gets the size of its own view, which can be smaller than the picture when it
        // keeps a fixed shape.
        world.SetScreenSize(ViewportFor(world, screen).size);
        ApplyKeyControls(world, host.frameTime());
        host.Step();
        if (world.quitRequested()) break;
    }
    // A full run leaves the loop one past the end: 60 frames end at 61, brought back to 60 here. A
    // game that quits in frame 12 keeps 12, and 0 frames gives 0 and a picture of the scene as
    // started.
    frame = std::min(frame, o.frames);
#if defined(SQUADRUN_GL_QUERY_COUNT)
    // The count so far belongs to setting up. The difference after the frame is what drawing it
    // added.
    unsigned long queriesBefore = glQueryCount;
#endif
    // The clock is the world's time, not the wall's, so pulses and other animations look the same
    // in each run of the same frames.
    painter.Frame(world, float(host.frameTime()), world.time().time, 1 / host.frameTime());
#if defined(SQUADRUN_GL_QUERY_COUNT)
    unsigned long frameQueries = glQueryCount - queriesBefore;
#endif
    // Read after the whole frame, ImGui included, and at the drawable's size, which the PNG must
    // share.
    std::vector<uint8_t> pixels = ReadFramebuffer(int(screen.x), int(screen.y));
    if (!WritePng(o.out, pixels, int(screen.x), int(screen.y), error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    OrderedJson line;
    line["frame"] = frame;
    line["t"] = std::round(world.time().time * 1e6) / 1e6;
    line["shot"] = o.out.string();
    line["size"] = {int(screen.x), int(screen.y)};
    // What the picture holds beyond its pixels, for checks that cannot read them: where the game
    // sits in the window and the numbers its bubbles show (pixels from the picture's lower left).
    line["view"] = {painter.view().origin.x, painter.view().origin.y, painter.view().size.x,
                    painter.view().size.y};
    OrderedJson bubbles = OrderedJson::array();
    // Bubbles are kept in the game's pixels, so the view's origin is added: one at (270, 400) in a
    // view starting at (0, 120) is reported at (270, 520).
    for (const DrawnBubble& b : painter.bubbles())
        bubbles.push_back(
            {{"text", b.text},
             {"at", {b.centre.x + painter.view().origin.x, b.centre.y + painter.view().origin.y}},
             {"radius", b.radius}});
    line["bubbles"] = bubbles;
    line["drawCalls"] = painter.drawCalls();
    line["figures"] = painter.stats().figures;
#if defined(SQUADRUN_GL_QUERY_COUNT)
    line["glQueries"] = frameQueries;            // GL calls of the frame that read something back
    line["glQueriesSettingUp"] = queriesBefore;  // and of the setting up (shader checks and the like)
#endif
    // The popups over the world, the steering hand and the world labels drawn.
    eng::Vec2 o0 = painter.view().origin;
    OrderedJson popups = OrderedJson::array();
    for (const DrawnPopup& p : painter.cues().popups())
        popups.push_back(
            {{"text", p.text}, {"at", {p.centre.x + o0.x, p.centre.y + o0.y}}, {"alpha", p.alpha}});
    line["popups"] = popups;
    // The key is left out when no hand is drawn, so a reader tests for its presence.
    if (painter.cues().handShown())
        line["hand"] = {painter.cues().handAt().x + o0.x, painter.cues().handAt().y + o0.y};
    OrderedJson labels = OrderedJson::array();
    // Each entry is the lower-left corner, moved into the picture, followed by width and height.
    for (const eng::Rect& r : painter.ui().labels())
        labels.push_back({r.x + o0.x, r.y + o0.y, r.width, r.height});
    line["labels"] = labels;
    out << JsonLine(line) << "\n";
    return 0;
}

// Frame times of a window run, reported at its end.
struct FrameRate {
    // One entry for each frame, in seconds as measured and not capped, so stalls show up in the
    // report.
    std::vector<double> seconds;
    void Report(std::ostream& out, const eng::Vec2& screen, const SceneDrawStats& last,
                size_t drawCalls) const {
        // Also guards the code below: past this point at least one time is left, so the division
        // and s.back() have something to work on.
        if (seconds.size() <= kWarmupFrames) {
            out << "Frame rate: too few frames to measure\n";
            return;
        }
        std::vector<double> s(seconds.begin() + kWarmupFrames, seconds.end());
        double total = 0;
        for (double v : s) total += v;
        std::sort(s.begin(), s.end());
        // Takes the entry at p times the count, rounded down, from the sorted times. Of 50 frames
        // the median is entry 25, the 95% mark entry 47 and the 99% mark entry 49; the limit keeps
        // the index inside the list.
        auto pct = [&](double p) { return s[std::min(s.size() - 1, size_t(p * double(s.size())))]; };
        size_t slow = size_t(std::count_if(s.begin(), s.end(), [](double v) { return v > 1.0 / 60; }));
        // The average rate is frames over total time, not the mean of each frame's rate, so slow
        // frames weigh as much as they lasted.
        out << std::fixed << std::setprecision(1) << "Frame rate at " << int(screen.x) << "x" << int(screen.y)
            << ": " << double(s.size()) / total << " fps over " << s.size() << " frames (median "
            << pct(0.5) * 1e3 << " ms, 95% " << pct(0.95) * 1e3 << " ms, 99% " << pct(0.99) * 1e3
            << " ms, worst " << s.back() * 1e3 << " ms; " << slow << " frames over 16.7 ms); last frame "
            << last.instances << " shapes in " << drawCalls << " draws\n";
    }
};

}  // namespace

#if defined(__EMSCRIPTEN__)
using GameAudio = PageAudio;  // the page's AudioWorklet, not the sound library's script processor
#else
using GameAudio = ViewerAudio;
#endif

// Everything an interactive run keeps from one frame to the next.
struct ViewerLoop::State {
    State(const WindowOptions& options, std::ostream& o, std::ostream& e) : opts(options), out(o), err(e) {}
    using Clock = std::chrono::steady_clock;

    // The options are a copy, but the two streams are references that must outlive the run.
    // Members go in reverse order of declaration: the painter before the window whose GL context
    // it draws with, and the log sink before the host whose world it reads.
    WindowOptions opts;
    std::ostream& out;
    std::ostream& err;
    InputScript script;
    ViewerWindow window;
    GameAudio audio;
    Host host;
    uint64_t frame = 0;
    std::optional<LogLines> logs;
    Painter painter;
    WheelGlide wheel;
    std::optional<Autopilot> pilot;
    Clock::time_point start, last;
    FrameRate rate;
    // The step for the coming frame. Start sets it to the host's frame time, and each Frame
    // replaces it with the measured one.
    double dt = 1.0 / 60;
    int status = 0;
    // True only between a successful Start and the end of the run; Frame, End and host() all go by
    // it.
    bool started = false;
};

// Only stores its arguments. Everything that can fail waits for Start, which can report it.
ViewerLoop::ViewerLoop(const WindowOptions& options, std::ostream& out, std::ostream& err)
    : s_(std::make_unique<State>(options, out, err)) {}

// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
ViewerLoop::~ViewerLoop() = default;

// Sets everything up in order of dependence and returns false at the first failure, with the
// status for End already stored. The script is read first, so a bad one is reported before a
// window opens.
bool ViewerLoop::Start() {
    State& s = *s_;
    const WindowOptions& o = s.opts;
    auto fail = [&s](int status, const std::string& error) {
        s.err << "error: " << error << "\n";
        s.status = status;
        return false;
    };
    bool landscape = o.mode == WindowMode::Sandbox;
    WindowSetup setup;
    setup.title = landscape ? "squadrun - sandbox" : "squadrun";
    // A width given by the user wins. Otherwise the sandbox gets 960x540 and the game 540x960.
    setup.width = o.width ? o.width : landscape ? 960 : 540;
    setup.height = o.height ? o.height : landscape ? 540 : 960;
    setup.vsync = !o.measure;  // measuring shows what the machine can do, not the display's rate
#if defined(__EMSCRIPTEN__)
    setup.audio = false;  // the page plays the mix itself
#else
    setup.audio = !o.mute;
#endif
    if (!LoadScript(o.input, s.script, s.err)) {
        // Set directly rather than through fail, since LoadScript has already printed its error.
        s.status = 2;
        return false;
    }
    std::string error;
    if (!s.window.Open(setup, error)) return fail(1, error);
    // Missing sound is reported but does not stop the game.
    if (!o.mute) {
#if defined(__EMSCRIPTEN__)
        if (!s.audio.Open(error)) s.err << "(no sound: " << error << ")\n";
#else
        bool opened = false;
        if (s.window.audio()) {
            QuietStderr quiet;  // the sound library's own lines about missing devices
            opened = s.audio.Open(error);
        }
        if (!opened) s.err << "(no sound: " << (s.window.audio() ? error : "no sound device") << ")\n";
#endif
    }

    // The level is stored after Init, which provides the settings it is written with, and before
    // the scene starts. The short circuit skips it when Init has failed or no level was asked for.
    if (!s.host.Init(HostFor(o, s.window.drawableSize()), error) ||
        (o.level && !StoreLevel(*o.level, s.host.settings(), error)))
        return fail(2, error);
    eng::World& world = s.host.world();
    std::string scene = o.scene.empty() ? s.host.settings().startScene : o.scene;
    if (scene.empty()) return fail(2, "the project settings name no start scene");
    s.logs.emplace(s.err, world, s.frame);  // the window's logs stay off standard output
    if (!s.host.StartScene(scene, error)) return fail(2, error);
    if (!s.painter.Init(s.window, o.content, error)) return fail(1, error);
    s.painter.showFps() = o.showFps;
    s.err << "Playing '" << world.sceneName()
          << "' in a window: mouse press and drag act as touch; F1 shows the "
          << "inspector.\n";

    if (o.autopilot) s.pilot.emplace(o.seed, SkillOf(o.skill));
    // The clock starts once loading is done, so the first frame's time and the run's time limit do
    // not include it.
    s.start = s.last = State::Clock::now();
    s.dt = s.host.frameTime();
    // Set last, so a Start that fails part of the way leaves Frame and host() inactive.
    s.started = true;
    return true;
}

// Runs one whole frame: input, game step, sound, drawing and timing. It returns false when the run
// should end; except after a script error, the frame is still finished and shown first.
bool ViewerLoop::Frame() {
    State& s = *s_;
    if (!s.started) return false;
    eng::World& world = s.host.world();
    ViewerWindow& window = s.window;
    Painter& painter = s.painter;
    bool running = true;
    // Counted from 1, as in the picture run, so a script acts on the same frame numbers in both.
    ++s.frame;
    world.input().BeginFrame();
    GameViewport view = ViewportFor(world, window.drawableSize());
    PointerMapping mapping;
    eng::Vec2 topLeft;
    MapPointerToView(window.windowSize(), window.drawableSize(), view, mapping, topLeft);
    bool pointerFree = !(painter.showInspector && ImGui::GetIO().WantCaptureMouse);
    // Taken before the events are read, so a wheel notch from this frame starts to move things in
    // the next one.
    float glide = s.wheel.Take(s.dt);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_MOUSEWHEEL && pointerFree) s.wheel.Notch(float(e.wheel.y));
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (e.key.keysym.sym == SDLK_F1) painter.showInspector = !painter.showInspector;
            if (e.key.keysym.sym == SDLK_F2)
                painter.sceneOptions.triggerVolumes = !painter.sceneOptions.triggerVolumes;
            if (e.key.keysym.sym == SDLK_F3)
                painter.sceneOptions.debugShapes = !painter.sceneOptions.debugShapes;
            if (e.key.keysym.sym == SDLK_F4) painter.showFps() = !painter.showFps();
        }
        // Typing matters only while the inspector is shown; with it hidden the game gets every key
        // press.
        bool typing = painter.showInspector && ImGui::GetIO().WantCaptureKeyboard;
        if (typing && e.type == SDL_KEYDOWN) continue;  // releases still reach the game
        ShiftPointer(e, topLeft);                       // after ImGui, which wants the window's own positions
        FeedEvent(e, world.input(), mapping, pointerFree);
    }
    if (pointerFree) world.input().AddScroll(glide);
    std::string error;
    if (!s.script.Apply(s.frame, world, s.host.loader().ids(), error)) {
        // Ends the run at once with status 2. Clearing started also keeps End from reporting frame
        // rates for it.
        s.err << "error: " << error << "\n";
        s.status = 2;
        s.started = false;
        return false;
    }
    if (s.pilot) s.pilot->Drive(world);  // after the script, as the run harness does
    ApplyKeyControls(world, s.dt);
    // Set before the step, so the game lays itself out for the same view the pointer was mapped
    // to.
    world.SetScreenSize(view.size);
    s.host.Frame(s.dt);
    // Printed after the first step, and only when there is something to tell.
    if (s.frame == 1 && !s.host.handOver().empty()) s.err << s.host.handOver() << "\n";
    s.audio.Poll();
    double clock = std::chrono::duration<double>(State::Clock::now() - s.start).count();
    // The rate comes from the previous frame's measured time. The first frame has none and passes
    // 0, which the UI painter takes as no reading yet.
    painter.Frame(world, float(s.dt), clock,
                  s.rate.seconds.empty() ? 0 : 1 / std::max(s.rate.seconds.back(), 1e-6));
    window.Swap();

    State::Clock::time_point now = State::Clock::now();
    double real = std::chrono::duration<double>(now - s.last).count();
    s.last = now;
    // The report gets the true time and the game the capped one: a stall of 250 ms is recorded as
    // 0.25 s but moves the game by 0.1 s.
    s.rate.seconds.push_back(real);
    s.dt = std::clamp(real, 1e-4, kMaxFrameTime);
    if (world.quitRequested()) running = false;
    // clock was read before drawing, so the limit is checked against the time at which this frame
    // was painted.
    if (s.opts.seconds && clock >= *s.opts.seconds) running = false;
    return running;
}

// Reports only for a run that started and was asked to measure. Clearing started makes later calls
// to Frame return false and a second End return just the status.
int ViewerLoop::End() {
    State& s = *s_;
    if (s.started && s.opts.measure)
        s.rate.Report(s.out, s.window.drawableSize(), s.painter.stats(), s.painter.drawCalls());
    s.started = false;
    return s.status;
}

// Null before a successful Start and after the end, so a caller has to check it each time.
Host* ViewerLoop::host() {
    return s_->started ? &s_->host : nullptr;
}

const WindowOptions& ViewerLoop::options() const {
    return s_->opts;
}

namespace {

int RunInteractive(const WindowOptions& o, std::ostream& out, std::ostream& err) {
#if defined(__EMSCRIPTEN__)
    // Hands over ownership of the loop, since it must outlive this function's locals in a page
    // that calls back for each frame.
    return RunInBrowser(std::make_unique<ViewerLoop>(o, out, err));
#endif
    ViewerLoop loop(o, out, err);
    // End is called even when Start fails, because it is what returns the stored status.
    if (loop.Start())
        while (loop.Frame()) {
        }
    return loop.End();
}

}  // namespace

// Registers RunViewer as the entry for window commands, so the code that issues them needs no
// direct call into the viewer.
void InstallViewer() {
    SetWindowEntry(&RunViewer);
}

// Pictures and scene viewing have runs of their own; each other mode, the sandbox included, is
// interactive.
int RunViewer(const WindowOptions& options, std::ostream& out, std::ostream& err) {
    if (options.mode == WindowMode::Shot) return RunShot(options, out, err);
    if (options.mode == WindowMode::View) return RunView(options, out, err);
    return RunInteractive(options, out, err);
}

}  // namespace app
