#pragma once
// Where the game's screen sits in the window. A canvas laid out for a portrait screen and scaled
// to the width would be cut off in a wide window, so such a game keeps its reference shape,
// centred, with bars on the sides (or above and below); other scenes fill the window.
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/ui_widget.h"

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

// The view in the window's own units (mouse positions, y down): its upper-left corner and size.
struct ViewInWindow {
    eng::Vec2 topLeft{0};
    eng::Vec2 size{1};
};
ViewInWindow ViewInWindowUnits(eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view);

// A mouse position (window units, y down) as a point of the game's screen (pixels, y up); points
// over the bars lie outside [0, size].
eng::Vec2 WindowToGame(eng::Vec2 mouse, eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view);

// The band of the screen between the HUD's lower and upper pieces (pixels, y up), where things
// placed over the world may go: backgrounds (taller than most of the screen) and invisible items do
// not count, and a page so full that little is left gives the whole screen.
struct FreeBand {
    float low = 0, high = 1;
};
FreeBand FreeBandOf(const std::vector<eng::UiDrawItem>& items, eng::Vec2 screen);

// The centre for something of that half size anchored at `at`: moved the least that keeps it
// whole inside the screen's width and within the band.
eng::Vec2 KeepInBand(eng::Vec2 at, eng::Vec2 half, eng::Vec2 screen, const FreeBand& band);

}  // namespace app
