#pragma once
// Screen rectangles and where a UI object sits on the screen.
#include "platform/base/types.h"

namespace eng {

// An axis-aligned rectangle: corner (x, y) and size. On screen the corner is the lower-left
// one, y counting from the bottom; in GUI coordinates it is the top-left one, y counting down.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A UI object's place on the screen, in pixels.
struct UiPlacement {
    Vec2 center{0};
    Vec2 size{0};
    Vec2 scale{1};  // screen pixels per reference pixel, including the objects' own scales

    Rect rect() const { return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y}; }
};

}  // namespace eng
