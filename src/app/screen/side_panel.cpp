#include "app/screen/side_panel.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Narrower than this the panel's fields are cut short: it goes over the game instead.
constexpr float kMinPanel = 320;
// A game that fills any shape leaves the panel this share of a wide window.
constexpr float kFreeShare = 0.3f;

}  // namespace

SidePanel PanelFor(eng::Vec2 drawable, eng::Vec2 display, float lockedAspect, bool shown) {
    SidePanel p;
    p.gameArea = drawable;
    if (!shown || drawable.x <= 0 || drawable.y <= 0) return p;
    const float units = display.x / drawable.x;  // ImGui units per pixel
    const float game =
        lockedAspect > 0 ? std::floor(drawable.y * lockedAspect) : drawable.x * (1 - kFreeShare);
    const float free = drawable.x - game;
    if (free * units < kMinPanel) {
        // Over the game, on its left half, as the overlay always was.
        p.topLeft = {8, 8};
        p.size = {std::max(kMinPanel, display.x * 0.45f), display.y - 16};
        return p;
    }
    p.beside = true;
    p.gameArea = {game, drawable.y};
    p.topLeft = {game * units, 0};
    p.size = {free * units, display.y};
    return p;
}

}  // namespace app
