// Selection by click, Shift-click and drag box, with the multi-frame removal pass.
#include "sandbox/selection_manager.h"

#include <gtest/gtest.h>

#include "orders_fixture.h"
#include "platform/base/log.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace orders_test {
namespace {

using State = SelectionManager::SelectFSM;

class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 8; ++i) s.AddUnit("U" + std::to_string(i), {2.5f + 2 * float(i), 0, 5.5f});
        s.BuildGrid();
        s.Frame();  // first-frame steps: the order manager collects the units
    }
    eng::Vec2 On(int unit) const {
        return s.Pixel(s.units[unit]->transform().position() + eng::Vec3(0, 2, 0));
    }

    OrdersWorld s;
};

TEST_F(SelectionTest, ClickReplacesTheSelectionAfterTheRemovalPasses) {
    // Frames after the press until the clicked unit stands alone: the removal pass takes
    // every other entry, so n selected units need floor(log2 n) + 1 passes, then one to add.
    struct Case {
        int selectedBefore;
        int frames;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{4, 4}, Case{7, 4}}) {
        SCOPED_TRACE("selected before: " + std::to_string(c.selectedBefore));
        OrdersWorld w;
        for (int i = 0; i < 8; ++i) w.AddUnit("U" + std::to_string(i), {2.5f + 2 * float(i), 0, 5.5f});
        w.BuildGrid();
        w.Frame();
        for (int i = 0; i < c.selectedBefore; ++i) w.selection->AddToCurrentlySelectedUnits(*w.units[i + 1]);

        w.pointer = w.Pixel(w.units[0]->transform().position() + eng::Vec3(0, 2, 0));
        w.buttons[0] = true;
        w.Frame();
        w.buttons[0] = false;
        EXPECT_EQ(w.selection->selectFSM, State::clickSelect);
        for (int f = 1; f < c.frames; ++f) {
            w.Frame();
            EXPECT_FALSE(w.Selected(w.units[0])) << "too early, frame " << f;
        }
        w.Frame();
        EXPECT_EQ(w.Selection(), std::vector<const eng::Entity*>{w.units[0]});
        EXPECT_EQ(w.selection->selectFSM, State::clickOrDrag);
        for (int i = 1; i < 8; ++i) EXPECT_FALSE(w.CircleOn(w.units[i]));
        EXPECT_TRUE(w.CircleOn(w.units[0]));
    }
}

TEST_F(SelectionTest, GroundClearsAndOtherObjectsOnlyStoreThePress) {
    s.selection->AddToCurrentlySelectedUnits(*s.units[1]);
    s.selection->AddToCurrentlySelectedUnits(*s.units[2]);

    // A building: tagged neither "Unit" nor "Ground".
    eng::Entity& building = s.world.Create("Building");
    building.transform().SetPosition({10.5f, 0.5f, 15.5f});
    building.Add<eng::BoxCollider>().size = {1, 1, 1};
    s.Click(s.Pixel({10.5f, 1, 15.5f}));
    EXPECT_EQ(s.Selection().size(), 2u);
    EXPECT_EQ(s.selection->selectFSM, State::clickOrDrag);
    EXPECT_NEAR(s.selection->mouseDownPoint.x, 10.5f, 1e-3f);
    EXPECT_NEAR(s.selection->mouseDownPoint.y, 1.0f, 1e-3f);

    s.Click(s.GroundPixel(10, 12));
    EXPECT_EQ(s.selection->selectFSM, State::clickDeselect);
    s.Frame();  // second pass empties the selection; the state returns on the next frame
    EXPECT_TRUE(s.Selection().empty());
    EXPECT_FALSE(s.CircleOn(s.units[1]));
    EXPECT_FALSE(s.CircleOn(s.units[2]));
    s.Frame();
    EXPECT_EQ(s.selection->selectFSM, State::clickOrDrag);
    EXPECT_TRUE(s.Selection().empty());
}

TEST_F(SelectionTest, ShiftClickTogglesOneUnit) {
    s.selection->AddToCurrentlySelectedUnits(*s.units[3]);
    s.HoldKey("left shift");
    struct Step {
        int unit;
        std::vector<int> after;
    };
    for (const Step& st : {Step{1, {3, 1}}, Step{3, {1}}, Step{3, {1, 3}}, Step{1, {3}}}) {
        s.Click(On(st.unit));
        std::vector<const eng::Entity*> want;
        for (int i : st.after) want.push_back(s.units[i]);
        EXPECT_EQ(s.Selection(), want);
        EXPECT_EQ(s.CircleOn(s.units[st.unit]), s.Selected(s.units[st.unit]));
    }
    EXPECT_EQ(s.selection->selectFSM, State::clickOrDrag);

    // Shift-clicking the ground changes nothing.
    s.Click(s.GroundPixel(10, 12));
    EXPECT_EQ(s.Selection(), std::vector<const eng::Entity*>{s.units[3]});
    EXPECT_EQ(s.selection->selectFSM, State::clickOrDrag);
}

TEST_F(SelectionTest, DragSelectsVisibleUnitsStrictlyInsideTheBox) {
    // Units 2..4 inside; unit 0 on the box's left edge; unit 6 visible outside but selected
    // before; unit 5 hidden and inside; unit 7 hidden, outside and selected before.
    s.units[0]->transform().SetPosition({4.5f, 0, 8.5f});
    s.units[5]->transform().SetPosition({8.5f, 0, 6.5f});
    s.units[5]->FindChild("Human")->SetActive(false);
    s.units[7]->FindChild("Human")->SetActive(false);
    s.units[1]->transform().SetPosition({9.5f, 0, 10.5f});  // on the box's top edge

    // From lower right to upper left: the box's upper-left corner is the pointer itself, so
    // a unit at the pointer's x (or y) lies exactly on the edge.
    s.pointer = s.GroundPixel(12, 3);
    s.buttons[0] = true;
    s.Frame();
    EXPECT_EQ(s.selection->selectFSM, State::clickDeselect);
    s.Frame();  // the selection is empty already: back to clickOrDrag
    s.Frame();  // held without moving: no drag
    EXPECT_FALSE(s.selection->mouseDragging);
    s.selection->AddToCurrentlySelectedUnits(*s.units[6]);
    s.selection->AddToCurrentlySelectedUnits(*s.units[7]);
    s.pointer = {s.Pixel(s.units[0]->transform().position()).x,
                 s.Pixel(s.units[1]->transform().position()).y};
    s.Frame();
    EXPECT_TRUE(s.selection->mouseDragging);

    for (int i : {2, 3, 4}) EXPECT_TRUE(s.Selected(s.units[i])) << i;
    EXPECT_FALSE(s.Selected(s.units[0])) << "on the left edge";
    EXPECT_FALSE(s.Selected(s.units[1])) << "on the top edge";
    EXPECT_FALSE(s.Selected(s.units[6])) << "visible outside: deselected";
    EXPECT_FALSE(s.CircleOn(s.units[6]));
    EXPECT_FALSE(s.Selected(s.units[5])) << "hidden: keeps its state";
    EXPECT_TRUE(s.Selected(s.units[7])) << "hidden: keeps its state";

    // The box is drawn in GUI coordinates from the pointer with the drag skin.
    const auto& boxes = s.world.system<eng::UiSystem>()->guiBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect.x, s.selection->boxLeft);
    EXPECT_EQ(boxes[0].rect.y, s.selection->boxTop);
    EXPECT_EQ(boxes[0].rect.width, s.selection->boxWidth);
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_GT(s.selection->boxWidth, 0);
    EXPECT_LT(s.selection->boxHeight, 0);

    s.buttons[0] = false;
    s.Frame();
    EXPECT_FALSE(s.selection->mouseDragging);
    EXPECT_TRUE(s.world.system<eng::UiSystem>()->guiBoxes().empty());
}

TEST_F(SelectionTest, BoxCornerFollowsTheDragDirection) {
    // Each direction of drag leaves the box's upper-left corner at the upper-left of the two
    // screen points, and its lower-right at the other.
    const eng::Vec2 centre = s.GroundPixel(10, 10);
    for (eng::Vec2 offset :
         {eng::Vec2{80, 60}, eng::Vec2{-80, 60}, eng::Vec2{80, -60}, eng::Vec2{-80, -60}}) {
        SCOPED_TRACE(::testing::Message() << "offset " << offset.x << ", " << offset.y);
        s.pointer = centre;
        s.buttons[0] = true;
        s.Frame();
        s.Frames(2);  // the ground press clears the (empty) selection and returns
        s.pointer = centre + offset;
        s.Frame();
        ASSERT_TRUE(s.selection->mouseDragging);
        const eng::Vec2 lo = glm::min(centre, centre + offset), hi = glm::max(centre, centre + offset);
        EXPECT_NEAR(s.selection->boxStart.x, lo.x, 0.05f);
        EXPECT_NEAR(s.selection->boxStart.y, hi.y, 0.05f);
        EXPECT_NEAR(s.selection->boxFinish.x, hi.x, 0.05f);
        EXPECT_NEAR(s.selection->boxFinish.y, lo.y, 0.05f);
        EXPECT_NEAR(std::fabs(s.selection->boxWidth), std::fabs(offset.x), 0.05f);
        s.buttons[0] = false;
        s.Frame();
    }
}

TEST_F(SelectionTest, OnePixelStartsADragAndTheSkyPausesIt) {
    s.pointer = s.GroundPixel(10, 10);
    s.buttons[0] = true;
    s.Frame();
    s.Frames(2);
    EXPECT_FALSE(s.selection->mouseDragging);
    s.pointer.x += 1;
    s.Frame();
    EXPECT_TRUE(s.selection->mouseDragging);

    // Off the ground: nothing is hit, nothing is updated, and a release there keeps the drag.
    const eng::Vec3 lastPoint = s.selection->currentMousePoint;
    const float lastWidth = s.selection->boxWidth;
    s.pointer = {5, 5};
    s.Frame();
    EXPECT_EQ(s.selection->currentMousePoint, lastPoint);
    EXPECT_EQ(s.selection->boxWidth, lastWidth);
    s.buttons[0] = false;
    s.Frame();
    EXPECT_TRUE(s.selection->mouseDragging) << "released over the sky";

    s.pointer = s.GroundPixel(10, 10);
    s.Frame();
    EXPECT_TRUE(s.selection->mouseDragging) << "no release on this frame";
    s.buttons[0] = true;
    s.Frame();
    s.Frame();  // back to clickOrDrag, the button held
    EXPECT_TRUE(s.selection->mouseDragging);
    s.buttons[0] = false;
    s.Frame();
    EXPECT_FALSE(s.selection->mouseDragging);
}

TEST_F(SelectionTest, PressesOverTheUiOrInBuildModeAreIgnored) {
    s.selection->AddToCurrentlySelectedUnits(*s.units[1]);

    s.orders->buildMode = true;
    s.Click(On(2));
    s.Click(s.GroundPixel(10, 12));
    s.Frames(3);
    EXPECT_EQ(s.Selection(), std::vector<const eng::Entity*>{s.units[1]});
    EXPECT_EQ(s.selection->selectFSM, State::clickOrDrag);
    s.orders->buildMode = false;

    // An image covering the whole screen catches the pointer.
    eng::Entity& canvas = s.world.Create("Canvas");
    canvas.Add<eng::UiCanvas>().referenceResolution = {1000, 1000};
    eng::Entity& panel = s.world.Create("Panel", &canvas);
    panel.Add<eng::UiRect>().size = {1000, 1000};
    panel.Add<eng::Image>();
    s.Click(On(2));
    s.Click(s.GroundPixel(10, 12));
    s.Frames(3);
    EXPECT_EQ(s.Selection(), std::vector<const eng::Entity*>{s.units[1]});
    EXPECT_EQ(s.selection->selectFSM, State::clickOrDrag);
}

TEST_F(SelectionTest, AClickedUnitThatIsGoneIsReportedAndWaitedFor) {
    // Pressed on the frame at whose end the unit goes.
    s.world.Destroy(*s.units[4]);
    s.pointer = On(4);
    s.buttons[0] = true;
    s.Frame();
    s.buttons[0] = false;
    EXPECT_EQ(s.selection->selectFSM, State::clickSelect);
    eng::LogCapture log;
    s.Frames(2);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Message, "Whaaat?"));
    EXPECT_EQ(s.selection->selectFSM, State::clickSelect);
}

TEST(SelectionDragTest, AnyDifferenceIsADrag) {
    SelectionManager m;
    EXPECT_FALSE(m.UserDraggingByPosition({3, 4}, {3, 4}));
    EXPECT_TRUE(m.UserDraggingByPosition({3, 4}, {3.001f, 4}));
    EXPECT_TRUE(m.UserDraggingByPosition({3, 4}, {3, 3.999f}));
}

}  // namespace
}  // namespace orders_test
