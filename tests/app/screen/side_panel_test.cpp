// Where the view's hierarchy and inspector go: beside a portrait game when the window has room
// for them, over it when it has not, and nowhere when hidden.
#include "app/screen/side_panel.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(SidePanel, BesideTheGameWhenTheWindowHasRoomOverItOtherwise) {
    struct Case {
        const char* name;
        eng::Vec2 drawable, display;
        float aspect;
        bool shown, beside;
        float gameWidth, panelLeft;
    };
    const float portrait = 1080.0f / 1920.0f;
    const Case cases[] = {
        {"a wide window, portrait game", {1400, 960}, {1400, 960}, portrait, true, true, 540, 540},
        {"the same at twice the pixels", {2800, 1920}, {1400, 960}, portrait, true, true, 1080, 540},
        {"a phone-shaped window", {540, 960}, {540, 960}, portrait, true, false, 540, 8},
        {"hidden", {1400, 960}, {1400, 960}, portrait, false, false, 1400, 0},
        {"a game of any shape", {1600, 900}, {1600, 900}, 0, true, true, 1120, 1120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SidePanel p = PanelFor(c.drawable, c.display, c.aspect, c.shown);
        EXPECT_EQ(p.beside, c.beside);
        EXPECT_FLOAT_EQ(p.gameArea.x, c.gameWidth);
        EXPECT_FLOAT_EQ(p.gameArea.y, c.drawable.y);
        EXPECT_FLOAT_EQ(p.topLeft.x, c.panelLeft);
        if (c.beside) {
            EXPECT_FLOAT_EQ(p.topLeft.x + p.size.x, c.display.x) << "the panel fills the rest";
        }
    }
}

}  // namespace
}  // namespace app
