#pragma once
// Walks of the live UI: every live widget under a canvas, in draw order (hierarchy order, then
// component order on each object), with its layout and the effect of the groups above it.
// Later widgets draw over earlier ones, so the topmost widget at a point is the last one hit.
#include <functional>
#include <vector>

#include "platform/ui/ui_widget.h"

namespace eng {

class World;

// fn must not change the hierarchy or add components.
void VisitUiWidgets(const World& world, const std::function<void(UiWidget&, const UiWidgetState&)>& fn);

// The topmost widget at a screen point (pixels, y from the bottom) that catches the pointer:
// its raycastTarget is set and every group above it blocks raycasts. Null when none.
UiWidget* HitTestUi(const World& world, Vec2 screenPoint);

// Everything the canvases draw this frame, back to front (replaces out's contents).
void CollectUiDrawList(const World& world, std::vector<UiDrawItem>& out);

}  // namespace eng
