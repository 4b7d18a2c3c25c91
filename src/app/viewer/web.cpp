#if defined(__EMSCRIPTEN__)
#include "app/viewer/web.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/harness/watch.h"
#include "app/host/host.h"
#include "app/host/object_lookup.h"
#include "app/output/json_line.h"
#include "app/screen/key_controls.h"
#include "app/screen/screen_fit.h"
#include "app/sound/haptics.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/ui/ui_click_point.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text_label.h"
#include "ui/game_settings.h"
#include "ui/run_cues.h"

namespace app {
namespace {

namespace fs = std::filesystem;

struct BrowserRun {
    std::unique_ptr<ViewerLoop> loop;
    fs::path saveDir;
    std::string saveStamp;            // the save folder's files as last written back
    std::vector<double> workSeconds;  // our own time per frame, for the page's report
    std::string reply;                // the text handed to the page, alive until the next call
    bool drawn = false;               // the first frame is on the screen
    bool runGoing = false;            // as last told to the page
    Haptics haptics;
    uint64_t cuesSeen = RunCues::LastSequence();
    uint64_t felt = 0;    // cues the vibration answers, whatever the setting (for the page's tests)
    uint64_t pulses = 0;  // pulses asked of the page
};

BrowserRun* gRun = nullptr;

// Names, sizes and times of the save folder's files: changes when the game saves.
std::string FolderStamp(const fs::path& dir) {
    std::string stamp;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code ec2;
        unsigned long long size = e.is_regular_file(ec2) ? e.file_size(ec2) : 0;
        long long time =
            static_cast<long long>(fs::last_write_time(e.path(), ec2).time_since_epoch().count());
        stamp += e.path().filename().string() + ":" + std::to_string(size) + ":" + std::to_string(time) + ";";
    }
    return stamp;
}

// A short vibration for the gates, losses and strikes of this frame, where the setting allows it.
void Feel(BrowserRun& run, std::chrono::steady_clock::time_point now) {
    std::vector<Cue> cues = RunCues::Since(run.cuesSeen);
    if (!cues.empty()) run.cuesSeen = cues.back().sequence;
    for (const Cue& c : cues) run.felt += Haptics::PulseFor(c.kind) > 0 ? 1 : 0;
    if (!GameSettings::VibrationOn()) {
        run.haptics = Haptics();
        return;
    }
    int ms = run.haptics.Take(cues, std::chrono::duration<double>(now.time_since_epoch()).count());
    if (!ms) return;
    ++run.pulses;
    EM_ASM(
        {
            if (Module.squadrunVibrate) Module.squadrunVibrate($0);
        },
        ms);
}

void Frame(void* arg) {
    auto* run = static_cast<BrowserRun*>(arg);
    auto start = std::chrono::steady_clock::now();
    bool going = run->loop->Frame();
    Feel(*run, start);
    run->workSeconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!run->drawn) {
        run->drawn = true;
        EM_ASM({
            if (Module.squadrunFirstFrame) Module.squadrunFirstFrame();
        });
    }
    // The page holds the screen awake while a run is going.
    if (bool runGoing = going && RunGoing(); runGoing != run->runGoing) {
        run->runGoing = runGoing;
        // EM_ASM names its arguments $0, $1...: a '$' that -Wpedantic would flag in C++.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
        EM_ASM(
            {
                if (Module.squadrunRunGoing) Module.squadrunRunGoing($0);
            },
            runGoing);
#pragma clang diagnostic pop
    }
    if (!run->saveDir.empty()) {
        std::string stamp = FolderStamp(run->saveDir);
        if (stamp != run->saveStamp) {
            run->saveStamp = stamp;
            // The page writes the folder back to IndexedDB (one write at a time, the last one last).
            EM_ASM({
                if (Module.squadrunSaved) Module.squadrunSaved();
            });
        }
    }
    if (!going) {
        run->loop->End();
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.squadrunEnded) Module.squadrunEnded();
        });
    }
}

}  // namespace

int RunInBrowser(std::unique_ptr<ViewerLoop> loop) {
    auto run = std::make_unique<BrowserRun>();
    // Taken before the start, which may already store something (play --level).
    if (const auto& save = loop->options().save) {
        run->saveDir = fs::path(*save).parent_path();
        run->saveStamp = FolderStamp(run->saveDir);
    }
    if (!loop->Start()) return loop->End();
    run->loop = std::move(loop);
    gRun = run.release();  // lives as long as the page
    // The browser calls Frame before each repaint; this call does not return.
    emscripten_set_main_loop_arg(&Frame, gRun, 0, true);
    return 0;
}

}  // namespace app

using app::gRun;

// The page's view of the game, as JSON text: the frame, the scene, the screen, our own time per frame.
extern "C" EMSCRIPTEN_KEEPALIVE const char* squadrun_state() {
    app::OrderedJson j;
    eng::World* world = gRun && gRun->loop->host() ? &gRun->loop->host()->world() : nullptr;
    if (!world) return "null";
    j["frame"] = world->time().frameCount;
    j["scene"] = world->sceneName();
    j["screen"] = {world->screenSize().x, world->screenSize().y};
    // Where the game sits in the canvas: pixels, from its lower left.
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    app::GameViewport view = app::ViewportFor(*world, eng::Vec2(float(width), float(height)));
    j["canvas"] = {width, height};
    j["view"] = {view.origin.x, view.origin.y, view.size.x, view.size.y};
    j["felt"] = gRun->felt;
    j["pulses"] = gRun->pulses;
    std::vector<double> s = gRun->workSeconds;
    if (!s.empty()) {
        std::sort(s.begin(), s.end());
        double total = 0;
        for (double v : s) total += v;
        j["workMs"] = {{"frames", s.size()},
                       {"mean", total / double(s.size()) * 1e3},
                       {"median", s[s.size() / 2] * 1e3},
                       {"p95", s[std::min(s.size() - 1, s.size() * 95 / 100)] * 1e3}};
    }
    gRun->reply = app::JsonLine(j);
    return gRun->reply.c_str();
}

// The page went out of sight: a going run waits on the pause page. 1 when it is paused now.
extern "C" EMSCRIPTEN_KEEPALIVE int squadrun_pause() {
    return gRun && gRun->loop->host() && app::PauseRun() ? 1 : 0;
}

// One value as the run harness watches it ("gm:GameManager.gameStarted"), as JSON text; with
// `onScreen` a position comes back as the pixel it shows at (x from the left, y from the bottom).
extern "C" EMSCRIPTEN_KEEPALIVE const char* squadrun_watch(const char* watchText, int onScreen) {
    app::Host* host = gRun ? gRun->loop->host() : nullptr;
    if (!host) return "null";
    app::Watch w;
    std::string error;
    app::OrderedJson j;
    if (!app::ParseWatch(watchText, w, error)) {
        j["error"] = error;
    } else {
        app::OrderedJson v = app::ReadWatch(host->world(), host->loader().ids(), w, error);
        eng::Camera* camera = host->world().mainCamera();
        if (onScreen && camera && v.is_array() && v.size() == 3) {
            eng::Vec3 p =
                camera->WorldToScreenPoint({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            v = {p.x, p.y};
        }
        j["value"] = v;
        if (v.is_null()) j["error"] = error;
    }
    gRun->reply = app::JsonLine(j);
    return gRun->reply.c_str();
}

// Where a tap presses a UI widget ("StartButton"): pixels, y from the bottom, as JSON text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* squadrun_click_point(const char* object) {
    app::Host* host = gRun ? gRun->loop->host() : nullptr;
    if (!host) return "null";
    app::OrderedJson j;
    eng::Vec2 centre{0};
    std::string error;
    eng::Entity* widget = app::LookupObject(host->world(), host->loader().ids(), object);
    if (!widget)
        j["error"] = std::string("no object '") + object + "'";
    else if (!eng::FindClickPoint(*widget, centre, error))
        j["error"] = error;
    else
        j["value"] = {centre.x, centre.y};
    gRun->reply = app::JsonLine(j);
    return gRun->reply.c_str();
}
// Where a UI object lies on the game's screen (its rectangle in pixels, x from the left, y from the
// bottom) and, for a text label, how high its letters are in pixels; as JSON text.
extern "C" EMSCRIPTEN_KEEPALIVE const char* squadrun_place(const char* object) {
    app::Host* host = gRun ? gRun->loop->host() : nullptr;
    if (!host) return "null";
    app::OrderedJson j;
    eng::UiPlacement place;
    eng::Entity* e = app::LookupObject(host->world(), host->loader().ids(), object);
    if (!e) {
        j["error"] = std::string("no object '") + object + "'";
    } else if (!eng::PlaceOnScreen(*e, place)) {
        j["error"] = std::string("'") + object + "' is under no canvas";
    } else {
        eng::Rect r = place.rect();
        j["rect"] = {r.x, r.y, r.width, r.height};
        if (const eng::TextLabel* label = e->Get<eng::TextLabel>())
            j["letters"] = label->fontSize * place.scale.y;
    }
    gRun->reply = app::JsonLine(j);
    return gRun->reply.c_str();
}
#endif
