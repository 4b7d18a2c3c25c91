#pragma once
// Where the game's screen sits in the window. A canvas laid out for a portrait screen and scaled
// to the width would be cut off in a wide window, so such a game keeps its reference shape,
// centred, with bars on the sides (or above and below); other scenes fill the window.
#include <SDL.h>

#include "app/viewer_input.h"
#include "platform/base/types.h"

namespace eng {
class World;
}

namespace app {

// A rectangle of the window's drawable in pixels; `origin` is its lower-left corner.
struct GameViewport {
    eng::Vec2 origin{0};
    eng::Vec2 size{1};
};

// The largest rectangle of that width-to-height ratio centred in the drawable, in whole pixels;
// the whole drawable when the ratio is not positive.
GameViewport FitAspect(eng::Vec2 drawable, float aspect);

// The width-to-height ratio the scene's screen UI must keep, or 0 when any shape will do.
float LockedAspect(const eng::World& world);

// The game's screen in the drawable for the world as it is now.
GameViewport ViewportFor(const eng::World& world, eng::Vec2 drawable);

// The mapping of mouse positions into the game's screen: `mapping` takes positions relative to
// the view's upper-left corner, which lies at `topLeft` in the window's units.
void MapPointerToView(eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view, PointerMapping& mapping,
                      eng::Vec2& topLeft);
// Moves a mouse event's position to be relative to `topLeft`.
void ShiftPointer(SDL_Event& event, eng::Vec2 topLeft);

}  // namespace app
