#pragma once
// A headless game played by the autopilot from the start scene through one or more levels,
// as `play` and `balance` run it: it tells each second of game time and each level's end.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/host/host.h"
#include "app/play/autopilot.h"

namespace app {

struct LevelProgress {
    double time = 0;     // game seconds since the run started
    int level = 0;       // the stored level being played
    float distance = 0;  // metres the rig has run
    int squad = 0;       // members, leader included
    int enemies = 0;     // enemies alive
    float meter = 0;     // the super-power bar
    std::string action;  // what the autopilot did last
};

struct LevelResult {
    int level = 0;
    std::string scene;
    bool won = false;
    double seconds = 0;  // game time from the start of the run to the win or loss
    int peakSquad = 0;
    int kills = 0;
    float distance = 0;
    std::string lostBy;  // "squad fell" or "time out"; empty for a win
};

class PlaySession {
  public:
    PlaySession();
    ~PlaySession();

    // Prepares the host; `level` is written to the save as the stored level first.
    bool Start(const HostOptions& options, std::optional<int> level, std::string& error,
               AutopilotSkill skill = AutopilotSkill::Average);

    // Plays until `levels` results, calling back each second of game time and at each end.
    // A level not ended within maxSeconds of game time counts as lost by "time out". After the
    // last win the autopilot still presses next, so that the stored level moves on.
    void Run(int levels, double maxSeconds, const std::function<void(const LevelProgress&)>& onSecond,
             const std::function<void(const LevelResult&)>& onResult);

    Host& host() { return host_; }
    // Told the line once when the start scene hands over to the stored level's.
    std::function<void(const std::string&)> onHandOver;
    // Frames stepped so far.
    uint64_t frames() const { return frames_; }

  private:
    struct Tracker;
    Host host_;
    std::unique_ptr<Autopilot> pilot_;
    std::unique_ptr<Tracker> tracker_;
    uint64_t frames_ = 0;
};

// The stored level, or -1 when none is stored.
int StoredLevel();
// How many levels the build lists: the start scene's name with its number counting up from 1
// ("Level 1", "Level 2", ...); 0 when the start scene's name carries no number.
int BuildLevelCount(const eng::ProjectSettings& settings);
// Stores `level` as the level to play after checking it against the build list; false with a
// message. The save file is the default one, so a host must be set up first.
bool StoreLevel(int level, const eng::ProjectSettings& settings, std::string& error);

}  // namespace app
