#include "app/commands/run_command.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/harness/watch.h"
#include "app/host/host.h"
#include "app/output/json_line.h"
#include "app/play/autopilot.h"
#include "flow/level_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/log.h"
#include "platform/core/field_traits.h"
#include "platform/persist/default_save.h"

namespace app {
namespace {

// Lines carry the frame being run (a call before the frame's steps belongs to it) and the
// game time as it stands.
OrderedJson Stamp(const eng::World& world, uint64_t frame) {
    OrderedJson line;
    line["frame"] = frame;
    // Microsecond precision: enough to tell frames apart, free of float accumulation noise.
    line["t"] = std::round(world.time().time * 1e6) / 1e6;
    return line;
}

// A level scene run on its own plays that level: with nothing stored, its number is stored first,
// so the level manager does not hand over to level 1. A stored other level still wins, and the
// hand-over is said plainly, since the run then reports another scene than the one asked for.
void SettleStoredLevel(eng::World& world) {
    const LevelManager* levels = world.FindFirst<LevelManager>(true);
    if (!levels || levels->levelsCount < 1) return;
    int here = 0;
    for (int n = 1; n <= levels->levelsCount && here == 0; ++n)
        if (levels->LevelSceneName(n) == world.sceneName()) here = n;
    if (here == 0) return;
    eng::SaveFile& save = eng::DefaultSave();
    const std::string key = SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag);
    const eng::LoadResult<int> stored = save.Load<int>(key);
    if (!stored.ok || stored.value < 1 || stored.value > levels->levelsCount) {
        if (!stored.ok) save.Save(key, here);
        return;  // an out-of-range level is dealt with (and warned about) by the level manager
    }
    if (stored.value != here)
        eng::Log::Warning("'" + world.sceneName() + "' hands over to the stored level " +
                          std::to_string(stored.value) + " ('" + levels->LevelSceneName(stored.value) +
                          "') of the save file " + save.Path().string());
}

}  // namespace

int RunScene(const RunOptions& o, std::ostream& out, std::ostream& err) {
    RegisterAllTypes();  // watches and scripts name types before the world exists
    if (o.frames && o.seconds) {
        err << "error: give --frames or --seconds, not both\n";
        return 2;
    }
    if (o.frames && (*o.frames < 1 || *o.frames > kMaxRunFrames)) {
        err << "error: --frames must be 1 to " << kMaxRunFrames << "\n";
        return 2;
    }
    if (o.seconds && !(*o.seconds > 0 && std::isfinite(*o.seconds))) {
        err << "error: --seconds must be a number of seconds above 0\n";
        return 2;
    }
    if (o.every < 1) {
        err << "error: --every must be 1 or more\n";
        return 2;
    }
    std::vector<Watch> watches;
    for (const std::string& text : o.watches) {
        Watch w;
        std::string error;
        if (!ParseWatch(text, w, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
        watches.push_back(w);
    }
    InputScript script;
    if (o.input) {
        std::string error;
        if (!script.LoadFile(*o.input, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
    }

    Host host;
    HostOptions ho;
    ho.contentDir = o.content;
    ho.seed = o.seed;
    ho.frameTime = o.dt;
    ho.savePath = o.save;
    ho.temporarySave = !o.save;
    std::string error;
    if (!host.Init(ho, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    eng::World& world = host.world();

    uint64_t current = 0;  // the harness's frame number, 0 while loading
    // Every log line of the run becomes an output line, stamped with its frame.
    int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view text) {
        OrderedJson line = Stamp(world, current);
        line["log"] = eng::LogLevelName(level);
        line["text"] = std::string(text);
        out << JsonLine(line) << "\n";
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { eng::Log::RemoveSink(id); }
    } guard{sink};

    if (!host.StartScene(o.scene, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    SettleStoredLevel(world);
    std::optional<Autopilot> pilot;
    if (o.autopilot) pilot.emplace(o.seed, SkillOf(o.skill));

    uint64_t frames = 600;
    if (o.frames) frames = *o.frames;
    if (o.seconds) {
        const double wanted = std::round(*o.seconds / host.frameTime());
        if (!(wanted >= 0 && wanted <= double(kMaxRunFrames))) {
            err << "error: --seconds " << *o.seconds << " at a frame time of " << host.frameTime()
                << " s is more than " << kMaxRunFrames << " frames\n";
            return 2;
        }
        frames = uint64_t(wanted);
    }
    std::string endReason = o.seconds ? "seconds" : "frames";

    std::string scene = world.sceneName();
    uint64_t loads = world.sceneLoadCount();
    for (uint64_t f = 1; f <= frames; ++f) {
        current = f;
        world.input().BeginFrame();
        if (!script.Apply(f, world, host.loader().ids(), error)) {
            err << "error: " << error << "\n";
            return 2;
        }
        if (pilot) pilot->Drive(world);  // after the script: a scripted call may set the scene up
        host.Step();
        if (f == 1 && !host.handOver().empty()) err << host.handOver() << "\n";
        // A reload of the same scene (a retry, a level handing over to itself) is a load too.
        if (world.sceneName() != scene || world.sceneLoadCount() != loads) {
            scene = world.sceneName();
            loads = world.sceneLoadCount();
            OrderedJson line = Stamp(world, current);
            line["scene"] = scene;
            out << JsonLine(line) << "\n";
        }
        if (!watches.empty() && f % o.every == 0) {
            OrderedJson line = Stamp(world, current);
            OrderedJson values = OrderedJson::object();
            OrderedJson unreadable = OrderedJson::object();
            for (Watch& w : watches) {
                std::string reason;
                values[w.text] = ReadWatch(world, host.loader().ids(), w, reason);
                if (!reason.empty() && !w.reportedUnreadable) {
                    w.reportedUnreadable = true;
                    unreadable[w.text] = reason;
                }
            }
            line["watch"] = values;
            if (!unreadable.empty()) line["unreadable"] = unreadable;
            out << JsonLine(line) << "\n";
        }
        if (world.quitRequested()) {
            endReason = "quit";
            break;
        }
    }
    OrderedJson end = Stamp(world, current);
    end["end"] = endReason;
    out << JsonLine(end) << "\n";
    out.flush();
    return 0;
}

}  // namespace app
