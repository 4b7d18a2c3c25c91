/*
 * Turns a UI object's layout fields into a screen rectangle by going through its ancestors.
 * PlaceOnScreen finds the canvas, and PlaceBelow climbs to it and applies PlaceChild once per
 * level on the way back down, so a parent is placed before its child. Nothing is cached between
 * calls.
 */
#include "platform/ui/ui_rect.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/ui/ui_canvas.h"

namespace eng {

void UiRect::Describe(TypeBuilder<UiRect>& t) {
    t.Field("position", &UiRect::position)
        .Doc("centre [x, y] relative to the parent's centre, in reference pixels (y up)")
        .Field("size", &UiRect::size, AtLeast(0))
        .Doc("width and height, in reference pixels")
        .Field("anchor", &UiRect::anchor, Between(0, 1))
        .Doc(
            "the parent's point the position counts from: [0, 0] lower left, [0.5, 0.5] centre, [1, 1] upper "
            "right")
        .Field("shrinkToFit", &UiRect::shrinkToFit)
        .Doc("scaled down so the rectangle fits inside its parent's");
}

Rect UiRect::ScreenRect() const {
    UiPlacement p;
    return PlaceOnScreen(entity(), p) ? p.rect() : Rect{};
}

UiPlacement UiRect::PlaceChild(const UiPlacement& parent, const Entity& child) {
    Vec3 ls = child.transform().localScale();
    Vec2 own(ls.x, ls.y);
    UiPlacement p;
    p.scale = parent.scale * own;
    if (const UiRect* r = child.Get<UiRect>()) {
        if (r->shrinkToFit && r->size.x > 0 && r->size.y > 0) {
            // A 400x100 rectangle at scale 1 in a 200x100 parent gives room (0.5, 1) and fit 0.5.
            // The tiny floor avoids dividing by zero when a scale is 0.
            Vec2 room = parent.size / glm::max(r->size * p.scale, Vec2(1e-6f));
            float fit = std::min(1.0f, std::min(room.x, room.y));
            p.scale *= fit;
        }
        Vec2 anchorAt = parent.center + (r->anchor - Vec2(0.5f)) * parent.size;
        // The offset uses the parent's scale, not the object's own, so growing an object leaves
        // its centre in place.
        p.center = anchorAt + r->position * parent.scale;
        p.size = r->size * p.scale;
    } else {
        p.center = parent.center;
        p.size = parent.size * own;
    }
    return p;
}

namespace {
// x's placement, its parents' first, from the canvas down (no list: hit tests run every frame).
UiPlacement PlaceBelow(const UiCanvas& canvas, const Entity& x) {
    // x must be the canvas's object or lie below it, because the climb through parent() ends only
    // there.
    if (&x == &canvas.entity()) return canvas.Placement();
    return UiRect::PlaceChild(PlaceBelow(canvas, *x.parent()), x);
}
}  // namespace

bool PlaceOnScreen(const Entity& e, UiPlacement& out) {
    UiCanvas* canvas = UiCanvas::Of(e);
    if (!canvas) return false;
    out = PlaceBelow(*canvas, e);
    return true;
}

}  // namespace eng
