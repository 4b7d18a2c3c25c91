/*
 * Ties the mouse to the view's place in the window: events are first shifted by the corner
 * MapPointerToView gives, then converted by its mapping.
 */
#include "app/viewer/layout.h"

#include <cmath>

namespace app {

void MapPointerToView(eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view, PointerMapping& mapping,
                      eng::Vec2& topLeft) {
    ViewInWindow v = ViewInWindowUnits(window, drawable, view);
    mapping.window = v.size;
    mapping.screen = view.size;
    topLeft = v.topLeft;
}

void ShiftPointer(SDL_Event& e, eng::Vec2 topLeft) {
    // SDL's positions are whole numbers, so the corner is rounded: 10.5 shifts by 11.
    auto dx = int(std::lround(topLeft.x)), dy = int(std::lround(topLeft.y));
    if (e.type == SDL_MOUSEMOTION) {
        e.motion.x -= dx;
        e.motion.y -= dy;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        e.button.x -= dx;
        e.button.y -= dy;
    }
}

}  // namespace app
