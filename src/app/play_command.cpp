/*
 * Plays the start scene for a set number of seconds, in a window when one can be had and otherwise
 * by stepping a Host in a loop. The headless path initialises the host, attaches a log sink,
 * starts the scene and then steps it with no player input, printing progress along the way. Setup
 * failures return 2; a run that ends early because the game quits still returns 0.
 */
#include "app/play_command.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "app/host.h"
#include "app/window_command.h"
#include "platform/log.h"

namespace app {

int PlayGame(const PlayOptions &o, std::ostream &out, std::ostream &err) {
  // A request for a window falls through to the headless run when there is no display or no window
  // entry.
  if (!o.headless && HasDisplay() && GetWindowEntry()) {
    WindowOptions w;
    w.mode = WindowMode::Play;
    w.seed = o.seed;
    w.save = o.save;
    w.content = o.content;
    w.mute = o.mute;
    w.measure = o.measure;
    w.width = o.width;
    w.height = o.height;
    w.input = o.input;
    if (o.secondsGiven)
      w.seconds = o.seconds;
    return RunWindow(w, out, err);
  }
  Host host;
  HostOptions ho;
  ho.contentDir = o.content;
  ho.seed = o.seed;
  if (o.save)
    ho.savePath = *o.save;
  std::string error;
  if (!host.Init(ho, error)) {
    err << "error: " << error << "\n";
    return 2;
  }
  eng::World &world = host.world();
  // Added after Init but before StartScene, so what the game logs while the scene starts is
  // printed with its game time.
  int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view text) {
    out << std::fixed << std::setprecision(2) << "[" << world.time().time
        << "s] ";
    if (level != eng::LogLevel::Message)
      out << eng::LogLevelName(level) << ": ";
    out << text << "\n";
  });
  // Declared after the host, so the sink is removed before the world it reads the time from is
  // destroyed.
  struct SinkGuard {
    int id;
    ~SinkGuard() { eng::Log::RemoveSink(id); }
  } guard{sink};

  const std::string &start = host.settings().startScene;
  if (start.empty()) {
    err << "error: the project settings name no start scene\n";
    return 2;
  }
  if (!host.StartScene(start, error)) {
    err << "error: " << error << "\n";
    return 2;
  }
  out << "Playing '" << world.sceneName() << "' headless for " << o.seconds
      << " s (seed " << o.seed
      << "); no player presses anything yet, so a menu waits.\n";
  // One progress line per second of real time: game time may stand still on a
  // menu.
  uint64_t frames = uint64_t(std::ceil(o.seconds / host.frameTime()));
  // At 0.3 s per frame this is 3. The minimum of 1 matters for frames longer than 2 s, where
  // rounding gives 0 and the modulo below would divide by zero.
  uint64_t perSecond =
      std::max<uint64_t>(1, uint64_t(std::llround(1.0 / host.frameTime())));
  for (uint64_t f = 1; f <= frames; ++f) {
    world.input().BeginFrame();
    host.Step();
    if (f % perSecond == 0)
      out << std::fixed << std::setprecision(2) << "[" << world.time().time
          << "s] scene '" << world.sceneName() << "', time scale "
          << world.time().timeScale << ", " << world.entityCount()
          << " objects\n";
    if (world.quitRequested())
      break;
  }
  out << "Finished: " << std::fixed << std::setprecision(2) << world.time().time
      << " s of game time in " << world.time().frameCount << " frames.\n";
  return 0;
}

} // namespace app
