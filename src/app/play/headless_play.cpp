/*
 * Plays levels with the autopilot and no window, and prints what happens either as text or, with
 * porcelain set, as one JSON line per result. The options are copied into HostOptions,
 * PlaySession::Start sets up the host and stores a requested level, and PlaySession::Run then
 * calls back into the two lambdas here, which print and count. The return value is 2 for a bad
 * option or a failed start, 1 when fewer results came in than were asked for, and 0 otherwise.
 */
#include "app/play/headless_play.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/output/json_line.h"
#include "app/play/play_session.h"
#include "platform/base/log.h"

namespace app {

int PlayHeadless(const HeadlessPlayOptions& o, std::ostream& out, std::ostream& err) {
    if (o.levels < 1) {
        err << "error: --levels must be 1 or more\n";
        return 2;
    }
    PlaySession session;
    HostOptions ho;
    ho.contentDir = o.content;
    ho.seed = o.seed;
    if (o.save) ho.savePath = *o.save;

    // The game's own log lines go out as they come; with only results wanted on standard output,
    // warnings (an unusable save location) still reach standard error.
    int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view text) {
        // Plain messages are dropped in both modes. What is left goes to err under porcelain, so
        // that out carries nothing but JSON lines.
        if (level == eng::LogLevel::Message) return;
        (o.porcelain ? err : out) << eng::LogLevelName(level) << ": " << text << "\n";
    });
    // The sink holds references to this function's arguments, so it must be removed on each way
    // out. Declared after the session, the guard runs first, and lines logged while the session is
    // torn down no longer reach the sink.
    struct SinkGuard {
        int id;
        ~SinkGuard() { eng::Log::RemoveSink(id); }
    } guard{sink};

    session.onHandOver = [&](const std::string& line) { err << line << "\n"; };
    std::string error;
    if (!session.Start(ho, o.level, error, o.skill)) {
        err << "error: " << error << "\n";
        return 2;
    }
    // The level the level manager will play: a stored one outside the build is played as level 1
    // (and warned about).
    int from = StoredLevel();
    // Needs the settings that Start loaded. With 10 levels in the build, a stored 12 becomes 1,
    // and so does the -1 of an empty save; a count of 0 means the number of levels is unknown, so
    // the upper bound is skipped.
    if (const int count = BuildLevelCount(session.host().settings()); from < 1 || (count > 0 && from > count))
        from = 1;
    if (!o.porcelain)
        out << "Playing from level " << from << ", " << o.levels << (o.levels == 1 ? " level" : " levels")
            << " (autopilot, seed " << o.seed << ")\n";

    int wins = 0, played = 0;
    auto onSecond = [&](const LevelProgress& p) {
        if (o.porcelain) return;
        out << std::fixed << std::setprecision(0) << "[" << p.time << "s] level " << p.level << ": "
            << p.distance << " m, squad " << p.squad << ", enemies " << p.enemies << ", meter "
            << std::setprecision(2) << p.meter << " (" << p.action << ")\n";
    };
    auto onResult = [&](const LevelResult& r) {
        ++played;
        wins += r.won ? 1 : 0;
        if (o.porcelain) {
            OrderedJson j;
            j["level"] = r.level;
            j["won"] = r.won;
            // Rounded to hundredths: 12.3456 becomes 1235 / 100 = 12.35.
            j["seconds"] = std::round(r.seconds * 100) / 100;
            j["peakSquad"] = r.peakSquad;
            j["kills"] = r.kills;
            j["distance"] = std::round(r.distance * 10) / 10;
            j["lostBy"] = r.lostBy;
            out << JsonLine(j) << std::endl;  // read line by line as levels end, so never held back
            return;
        }
        out << std::fixed << std::setprecision(1) << "Level " << r.level << ": "
            << (r.won ? "won" : "lost (" + r.lostBy + ")") << " after " << r.seconds << " s, " << r.distance
            << " m, peak squad " << r.peakSquad << ", " << r.kills << " kills" << std::endl;
    };
    session.Run(o.levels, o.maxSeconds, onSecond, onResult);
    if (!o.porcelain) {
        out << "Played " << played << (played == 1 ? " level" : " levels") << ", won " << wins
            << "; the stored level is now " << StoredLevel() << "\n";
    }
    out.flush();
    // A lost level counts as played, so 0 means that the run was complete, not that it was won.
    // Run can stop short when the game quits or its frame cap is reached.
    return played == o.levels ? 0 : 1;
}

}  // namespace app
