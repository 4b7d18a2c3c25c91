#pragma once
// Where the hierarchy and inspector go: beside the game when the window is wide enough to hold
// both (the game keeps the rest, on the left), else over the game as before. Kept apart from
// the game's own layout in the window.
#include "platform/base/types.h"

namespace app {

struct SidePanel {
    bool beside = false;
    eng::Vec2 gameArea{1};  // drawable pixels the game may fill, from the lower-left corner
    eng::Vec2 topLeft{0};   // the panel, in ImGui's units (y down)
    eng::Vec2 size{0};
};

// The panel for a drawable of that size (pixels) shown at display size (ImGui's units), for a
// game that keeps lockedAspect (0: any shape); shown false gives the game the whole window.
SidePanel PanelFor(eng::Vec2 drawable, eng::Vec2 display, float lockedAspect, bool shown);

}  // namespace app
