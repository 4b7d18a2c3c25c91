#pragma once
// From SDL's events to the engine's input: mouse buttons as pointer buttons (left 0, right 1,
// middle 2; a press and drag is a touch), the pointer in the game's pixels with y from the
// bottom, keys by their lower-case names ("left shift", "r", "w"), and the wheel as the axis
// "Mouse ScrollWheel" (0.1 a notch).
#include <SDL.h>

#include <string>

#include "platform/input/input.h"

namespace app {

// The engine's name of an SDL key: SDL's own name in lower case ("Left Shift" -> "left shift").
std::string EngineKeyName(SDL_Keycode key);

struct PointerMapping {
    eng::Vec2 window{1};  // the window's size in SDL's units (mouse coordinates)
    eng::Vec2 screen{1};  // the game's screen in pixels (the drawable)
    eng::Vec2 ToScreen(float x, float y) const {
        return {x * screen.x / window.x, screen.y - y * screen.y / window.y};
    }
};

// Feeds one event into the input; `pointerFree` false keeps clicks and the wheel from the game
// (the pointer is over an overlay window).
void FeedEvent(const SDL_Event& event, eng::Input& input, const PointerMapping& mapping, bool pointerFree);

}  // namespace app
