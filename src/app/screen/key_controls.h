#pragma once
// Desktop keys beside the mouse, for the runner: the left and right arrows (and A, D) steer as a
// drag at a set speed would, Esc and P pause and resume, Enter (or the keypad's) and Space press
// the open page's main button. Scenes without the runner's rig and pages ignore them.
namespace eng {
class World;
}

namespace app {

// Share of the screen width a held steering key drags per second of real time.
inline constexpr float kKeyDragPerSecond = 0.6f;

// Acts on this frame's keys; call after the frame's input is fed and before the frame runs.
void ApplyKeyControls(eng::World& world, double realSeconds);

// What the pause button does, when the heads-up display is open (a page hidden mid-run); true
// when the run now waits on the pause page.
bool PauseRun();

// A run is going: started, with the heads-up display open (not paused, not on an end page).
bool RunGoing();

}  // namespace app
