#pragma once
// Mouse events into the game's screen where it sits in the window (see screen_fit.h).
#include <SDL.h>

#include "app/screen/screen_fit.h"
#include "app/viewer/input.h"

namespace app {

// The mapping of mouse positions into the game's screen: `mapping` takes positions relative to
// the view's upper-left corner, which lies at `topLeft` in the window's units.
void MapPointerToView(eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view, PointerMapping& mapping,
                      eng::Vec2& topLeft);
// Moves a mouse event's position to be relative to `topLeft`.
void ShiftPointer(SDL_Event& event, eng::Vec2 topLeft);

}  // namespace app
