#pragma once
// What the run did that the player should see and hear at once: a gate passed ("+4" at the squad),
// a pickup taken, members lost ("-5"), an enemy hit or killed, a strike launched, the win and the loss. It
// watches the run after each frame's steps, as a player would, and keeps a process-wide list of cues that the
// window and the page read to draw popups and bursts and to play sounds; it also plays the run's
// sounds through the engine, so headless runs record them like any other. It remembers what last
// hurt each member, so the lose page can name what ended the run.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class Enemy_Base;
class Player_Base;

enum class CueKind { GateGood, GateBad, Pickup, Loss, MemberHit, EnemyHit, Kill, Win, Lose, Strike };

struct Cue {
    CueKind kind = CueKind::GateGood;
    std::string text;        // "+4", "x2", "-5", "UZI"; empty where nothing is written
    eng::Vec3 at{0};         // where it happened (the gate, the member, the enemy)
    eng::Vec3 squad{0};      // the squad's middle at that moment
    eng::EntityRef subject;  // the enemy hit, when there is one
    double time = 0;         // game seconds
    uint64_t sequence = 0;   // 1 for the first cue since the process started
};

class RunCues : public eng::Component {
  public:
    static eng::Ref<RunCues> instance;

    static void Describe(eng::TypeBuilder<RunCues>& t);

    void OnCreate() override;
    void OnLateFrame() override;

    // Notes what is about to hurt a member ("A TRAP", "AN ENEMY"); the last note on the leader
    // names the loss.
    static void NoteHarm(const Player_Base& member, const std::string& cause);
    // What ended the run ("A TRAP"), "" while the leader lives or when nothing was noted.
    std::string LossCause() const;

    // Cues with a sequence above `after`, oldest first (at most the last 256 are kept).
    static std::vector<Cue> Since(uint64_t after);
    static uint64_t LastSequence();
    // The text a gate shows: "+4", "x2", "/2", "-3".
    static std::string GateText(GateActionTypes kind, int factor);

  private:
    void Post(Cue cue);
    void WatchTrackObjects(eng::Vec3 squad);
    void WatchSquad(eng::Vec3 squad);
    void WatchEnemies(eng::Vec3 squad);
    void WatchPages(eng::Vec3 squad);

    bool started_ = false, ended_ = false, watched_ = false;
    bool gateThisFrame_ = false;
    uint64_t strikesSeen_ = 0;
    double lastHitSound_ = -1;
    eng::Vec3 lastSquad_{0};
    eng::EntityRef leader_;
    std::vector<eng::EntityRef> track_;  // the level's gates and pickups, until used up
    std::vector<std::pair<eng::EntityRef, std::string>> harm_;
    std::vector<std::pair<eng::EntityRef, eng::Vec3>> members_;    // alive last frame, and where
    std::vector<std::pair<eng::Ref<Enemy_Base>, float>> enemies_;  // alive last frame, and their health
    // Sorted look-ups of each frame, kept so a frame allocates nothing.
    std::vector<const eng::Entity*> squadScratch_;
    std::vector<const Enemy_Base*> enemyScratch_;
};
