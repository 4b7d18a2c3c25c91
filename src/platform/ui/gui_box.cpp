/*
 * Hands immediate-mode boxes to the world's UI system just as they were asked for, negative sizes
 * included, and separately turns such a top-left based rectangle into bottom-left based screen
 * pixels.
 */
#include "platform/ui/gui_box.h"

#include <algorithm>
#include <cmath>

#include "platform/base/assert.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace eng {

void GuiStyle::Describe(TypeBuilder<GuiStyle>& t) {
    t.Field("background", &GuiStyle::background)
        .Doc("fill colour of the box")
        .Field("border", &GuiStyle::border)
        .Doc("colour of the box's edge")
        .Field("borderWidth", &GuiStyle::borderWidth, AtLeast(0))
        .Doc("width of the edge, in pixels")
        .Field("textColor", &GuiStyle::textColor)
        .Doc("colour of the text")
        .Field("fontSize", &GuiStyle::fontSize, AtLeast(0))
        .Doc("text height, in pixels");
}

namespace Gui {

void Box(World& world, const Rect& rect, const GuiStyle& style, std::string_view text) {
    UiSystem* ui = world.system<UiSystem>();
    ENG_ASSERT(ui, "Gui::Box needs the UI system (InstallEngineSystems)");
    ui->RecordGuiBox({rect, style, std::string(text)});
}

Rect ToScreen(const Rect& guiRect, Vec2 screenSize) {
    float left = std::min(guiRect.x, guiRect.x + guiRect.width);
    float top = std::min(guiRect.y, guiRect.y + guiRect.height);
    float w = std::fabs(guiRect.width), h = std::fabs(guiRect.height);
    // Flips y and moves the corner from the top edge to the bottom one: on a screen 1000 high, y
    // 100 with height -40 gives top 60, h 40 and a result y of 900.
    return {left, screenSize.y - top - h, w, h};
}

}  // namespace Gui

}  // namespace eng
