#include "app/play_command.h"

#include <cmath>
#include <iomanip>
#include <iostream>

#include "app/host.h"
#include "platform/log.h"

namespace app {

int PlayGame(const PlayOptions& o, std::ostream& out, std::ostream& err) {
    Host host;
    HostOptions ho;
    ho.contentDir = o.content;
    ho.seed = o.seed;
    if (o.save) ho.savePath = *o.save;
    std::string error;
    if (!host.Init(ho, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    eng::World& world = host.world();
    int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view text) {
        out << std::fixed << std::setprecision(2) << "[" << world.time().time << "s] ";
        if (level != eng::LogLevel::Message) out << eng::LogLevelName(level) << ": ";
        out << text << "\n";
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { eng::Log::RemoveSink(id); }
    } guard{sink};

    const std::string& start = host.settings().startScene;
    if (start.empty()) {
        err << "error: the project settings name no start scene\n";
        return 2;
    }
    if (!host.StartScene(start, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    out << "Playing '" << world.sceneName() << "' headless for " << o.seconds << " s of game time (seed "
        << o.seed << ").\n";
    double nextReport = 1;
    // Game time may stand still (a paused menu): bound the run by real frames too.
    uint64_t maxFrames = uint64_t(std::ceil(o.seconds / host.frameTime())) * 4 + 1;
    for (uint64_t f = 0; f < maxFrames && world.time().time < o.seconds; ++f) {
        world.input().BeginFrame();
        host.Step();
        if (world.time().time + 1e-9 >= nextReport) {
            out << std::fixed << std::setprecision(2) << "[" << world.time().time << "s] scene '"
                << world.sceneName() << "', " << world.entityCount() << " objects\n";
            nextReport += 1;
        }
        if (world.quitRequested()) break;
    }
    out << "Finished: " << std::fixed << std::setprecision(2) << world.time().time << " s of game time in "
        << world.time().frameCount << " frames.\n";
    return 0;
}

}  // namespace app
