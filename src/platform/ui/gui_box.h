#pragma once
// The immediate-mode GUI: boxes drawn from OnGui steps. Each frame's boxes are recorded for the
// viewer and tests; the record is cleared at the start of the next frame, before its steps.
#include <string>
#include <string_view>

#include "platform/core/reflect.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

class World;

// The look of a box. Scene form: {"background": [r, g, b, a], "border": [r, g, b, a],
// "borderWidth": 1, "textColor": [r, g, b, a], "fontSize": 14}; every entry optional.
struct GuiStyle {
    Color background{0.3f, 0.3f, 0.3f, 0.5f};
    Color border{1, 1, 1, 1};
    float borderWidth = 1;  // pixels
    Color textColor{1, 1, 1, 1};
    float fontSize = 14;  // pixels

    static void Describe(TypeBuilder<GuiStyle>& t);
};

// One box drawn this frame, as it was asked for.
struct GuiBoxRecord {
    Rect rect;  // GUI coordinates (see Gui::Box)
    GuiStyle style;
    std::string text;
};

namespace Gui {

// Draws a box this frame. rect is in GUI coordinates: (x, y) is the corner from the screen's
// top-left, y growing down; a negative width or height extends the box left or up.
void Box(World& world, const Rect& rect, const GuiStyle& style, std::string_view text = {});

// A GUI rectangle in screen pixels (y from the bottom), with a positive size.
Rect ToScreen(const Rect& guiRect, Vec2 screenSize);

}  // namespace Gui

}  // namespace eng
