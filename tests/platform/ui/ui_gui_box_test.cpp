/*
 * Covers GUI boxes from the drawing call to the screen, plus reading their style from JSON.
 * DragBox calls Gui::Box in its OnGui step, which runs inside world.Frame, and the test reads the
 * recorded boxes back from UiSystem::guiBoxes().
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/describe.h"
#include "platform/ui/gui_box.h"
#include "ui_test_scene.h"

namespace eng {
namespace {

// Draws a drag box from its GUI step while `dragging` is set.
class DragBox : public Component {
  public:
    bool dragging = false;
    GuiStyle skin;
    // The negative width makes the box extend left from its corner. Recording keeps the sign;
    // ToScreen is what turns such a rect into one with positive sizes.
    Rect box{100, 200, -40, 30};
    void OnGui() override {
        if (dragging) Gui::Box(world(), box, skin);
    }
};

TEST(UiGuiBox, RecordsThisFramesBoxesOnly) {
    uitest::UiScene s;
    DragBox& drawer = s.world.Create("Selection").Add<DragBox>();
    drawer.skin.background = {0.5f, 0.5f, 1, 0.25f};
    UiSystem* ui = s.world.system<UiSystem>();
    ASSERT_NE(ui, nullptr);

    drawer.dragging = true;
    s.world.Frame(1 / 60.f);
    s.world.Frame(1 / 60.f);
    ASSERT_EQ(ui->guiBoxes().size(), 1u) << "last frame's box is gone when the next is drawn";
    EXPECT_EQ(ui->guiBoxes()[0].rect, (Rect{100, 200, -40, 30}));
    EXPECT_EQ(ui->guiBoxes()[0].style.background, (Color{0.5f, 0.5f, 1, 0.25f}));
    EXPECT_EQ(ui->guiBoxes()[0].text, "");

    drawer.dragging = false;
    s.world.Frame(1 / 60.f);
    EXPECT_TRUE(ui->guiBoxes().empty());
}

// Screen y counts up from the bottom, so the lower edge is 1920 - 200 - 30 = 1690. With height -30
// the corner itself is the lower edge, 1920 - 200 = 1720, and x becomes 100 - 40 = 60.
TEST(UiGuiBox, GuiRectsTurnIntoScreenRects) {
    Vec2 screen{1080, 1920};
    // Top-left corner (100, 200) and size: y counts down from the top.
    EXPECT_EQ(Gui::ToScreen({100, 200, 40, 30}, screen), (Rect{100, 1690, 40, 30}));
    // Negative sizes extend left and up from the corner.
    EXPECT_EQ(Gui::ToScreen({100, 200, -40, -30}, screen), (Rect{60, 1720, 40, 30}));
}

TEST(UiGuiBox, StyleReadsFromSceneJson) {
    GuiStyle style;
    NullReadContext ctx;
    Json v = {{"background", {0.1, 0.2, 0.3, 0.4}}, {"borderWidth", 2}};
    // Read returns an empty status on success and otherwise an error whose path names the
    // offending entry, as the unknown key below shows.
    EXPECT_FALSE(FieldTraits<GuiStyle>::Read(style, v, ctx));
    EXPECT_EQ(style.background, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(style.borderWidth, 2);
    EXPECT_EQ(style.border, GuiStyle{}.border) << "entries left out keep their defaults";
    ReadStatus bad = FieldTraits<GuiStyle>::Read(style, Json{{"colour", {1, 1, 1, 1}}}, ctx);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->path, "/colour");
}

}  // namespace
}  // namespace eng
