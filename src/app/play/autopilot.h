#pragma once
// The runner's built-in player. It plays through the same input a person gives (pointer
// position and button 0, so UI clicks and steering drags take the paths they take for a
// person): on the menu it presses start; on the track it drags towards the better gate of a
// pair, around traps, towards hostages and pickups; it presses the meter's buttons once they
// unlock and aims touch-aimed strikes at the thickest group of enemies; on the win page it goes
// on to the next level, on the lose page it retries. Its few random choices come from its own
// generator, so a run repeats from its seed without touching the game's random sequence.
// It plays as a person would: it knows only what the camera shows, reacts after a moment, and
// its skill sets that moment, how far ahead it plans, how fast it drags and how well it aims.
#include <cstdint>
#include <string>

#include "app/play/scene_objects.h"

#include "platform/base/random.h"
#include "platform/base/types.h"

namespace eng {
class World;
class Entity;
}  // namespace eng

class Slide;

namespace app {

enum class AutopilotSkill { Novice, Average, Expert };

// What a skill changes.
struct SkillTraits {
    double reactionSeconds;  // from an object coming into view to acting on it
    float lookAhead;         // world units ahead that the player plans for
    float swipePerFrame;     // of the screen width: the fastest drag
    float aimError;          // world units a strike's touch lands off its target, at most
};

SkillTraits TraitsOf(AutopilotSkill skill);
// "novice", "average" or "expert"; false for anything else.
bool ParseSkill(const std::string& text, AutopilotSkill& skill);
// The skill of a name the command line has already checked.
AutopilotSkill SkillOf(const std::string& text);
const char* SkillName(AutopilotSkill skill);

class Autopilot {
  public:
    explicit Autopilot(uint64_t seed, AutopilotSkill skill = AutopilotSkill::Average);

    // Sets this frame's input: call after the input's BeginFrame and before the frame runs.
    void Drive(eng::World& world);

    // What it did last, for progress lines ("steer", "start", "power 3", ...).
    const std::string& lastAction() const { return action_; }
    // Clicks it has made on pages and meter buttons.
    int clicks() const { return clicks_; }
    // How many times it pressed next on a win page.
    int levelsAdvanced() const { return advanced_; }

    // Whether the autopilot should go on past a win page (false: it stops touching it).
    bool advanceOnWin = true;

  private:
    // A click is a press over the target one frame and the release the next.
    bool ClickStep(eng::World& world);
    void StartClick(eng::World& world, const eng::Entity& button, const std::string& why);
    bool PageButtons(eng::World& world);
    bool MeterButtons(eng::World& world);
    bool Aim(eng::World& world);
    void Steer(eng::World& world, Slide& slide);
    float WantedOffset(eng::World& world, const Slide& slide);
    // Notes when each track object first comes into view.
    void Look(const eng::World& world);

    eng::Random rng_;
    SkillTraits traits_;
    SceneObjects scene_;
    double readySince_ = -1;  // unscaled time a meter button was first seen ready
    std::string action_ = "wait";
    int clicks_ = 0;
    int advanced_ = 0;
    // Click in progress.
    int clickPhase_ = 0;  // 0 none, 1 pressed (release next frame)
    eng::Vec2 clickAt_{0};
    int cooldown_ = 0;  // frames to wait after a click before the next one
    // Steering drag.
    bool dragging_ = false;
    float pointerX_ = 0;
    int regripFrames_ = 0;  // frames the finger stays lifted before pressing again
};

}  // namespace app
