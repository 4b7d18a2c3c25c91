#pragma once
// The rectangle of a UI object, in its canvas's reference pixels.
//
// Scene fields:
//   position  [x, y] centre, relative to the anchor point of the parent's rectangle (y up)
//   size      [w, h]
//   anchor    [x, y] the parent's point the position counts from: [0, 0] its lower-left corner,
//             [1, 1] its upper-right, default [0.5, 0.5] its centre (pieces kept to an edge of a
//             screen of any shape)
//   shrinkToFit  scaled down (never up) so the rectangle fits inside the parent's
// The parent's rectangle is the nearest ancestor's UiRect, or the canvas's whole reference area.
// An object without a UiRect fills its parent's rectangle. The object's transform scale (x, y)
// grows its rectangle about its centre and scales everything below it; its transform position
// is not used.
#include "platform/core/reflect.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

class UiRect : public Component {
  public:
    Vec2 position{0};
    Vec2 size{100, 100};
    Vec2 anchor{0.5f, 0.5f};
    bool shrinkToFit = false;

    static void Describe(TypeBuilder<UiRect>& t);

    // Screen pixels, y from the bottom; an empty rectangle when not under a canvas.
    Rect ScreenRect() const;

    // Where `child` sits given its parent's placement.
    static UiPlacement PlaceChild(const UiPlacement& parent, const Entity& child);
};

// Where `e` sits on screen; false when it is under no canvas.
bool PlaceOnScreen(const Entity& e, UiPlacement& out);

}  // namespace eng
