#include "platform/ui/ui_rect.h"

#include <vector>

#include "platform/ui/ui_canvas.h"

namespace eng {

void UiRect::Describe(TypeBuilder<UiRect>& t) {
    t.Field("position", &UiRect::position)
        .Doc("centre [x, y] relative to the parent's centre, in reference pixels (y up)")
        .Field("size", &UiRect::size, AtLeast(0))
        .Doc("width and height, in reference pixels");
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
        p.center = parent.center + r->position * parent.scale;
        p.size = r->size * p.scale;
    } else {
        p.center = parent.center;
        p.size = parent.size * own;
    }
    return p;
}

bool PlaceOnScreen(const Entity& e, UiPlacement& out) {
    UiCanvas* canvas = UiCanvas::Of(e);
    if (!canvas) return false;
    // The chain from just below the canvas down to e, placed top-down.
    std::vector<const Entity*> chain;
    for (const Entity* x = &e; x != &canvas->entity(); x = x->parent()) chain.push_back(x);
    UiPlacement p = canvas->Placement();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = UiRect::PlaceChild(p, **it);
    out = p;
    return true;
}

}  // namespace eng
