/*
 * Checks where widgets land on screen and what is built on that placement: hit tests, the draw
 * list and the search for a point to click. Positions are offsets from the parent's centre in
 * canvas units, multiplied by the canvas scale and by the transform scales above them, and the
 * resulting rect is given by its lower left corner. The canvas scale follows from the screen size
 * and the matchHeight blend. Most tests use a 540 x 960 screen, half the default reference, so its
 * scale is 0.5 and its centre (270, 480).
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/ui_click_point.h"
#include "platform/ui/ui_tree.h"
#include "ui_test_scene.h"

namespace eng {
namespace {

using uitest::UiScene;

struct ScreenCase {
    Vec2 screen;
    // 0 takes the scale from the width, 1 from the height, and values between mix the two.
    float matchHeight;
    Rect want;  // of a 200 x 100 rect at (100, -50) on the default 1080 x 1920 canvas
};

TEST(UiLayout, RectScalesWithTheScreen) {
    // In the first row the centre is (540 + 100, 960 - 50) = (640, 910), and taking off half the
    // size gives (540, 860). With blend 0.5 the width scale 1 and height scale 1.25 mix evenly to
    // 1.125, so 200 becomes 225 and 100 becomes 112.5.
    const std::vector<ScreenCase> cases = {
        {{1080, 1920}, 0, {540, 860, 200, 100}},
        {{540, 960}, 0, {270, 430, 100, 50}},      // half size
        {{540, 960}, 1, {270, 430, 100, 50}},      // same aspect: width or height agree
        {{1080, 2400}, 0, {540, 1100, 200, 100}},  // taller phone, width kept
        {{1080, 2400}, 1, {540, 1075, 250, 125}},  // scale 1.25 from the height
        {{1080, 2400}, 0.5f, {540, 1087.5f, 225, 112.5f}},
        {{2160, 1920}, 0, {1080, 760, 400, 200}},  // landscape, width doubles the scale
        {{2160, 1920}, 3, {1080, 860, 200, 100}},  // blend is clamped to height
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.matchHeight);
        UiScene s;
        s.world.SetScreenSize(c.screen);
        s.canvas->Get<UiCanvas>()->matchHeight = c.matchHeight;
        Entity& e = s.Place("W", {100, -50}, {200, 100});
        Rect got = e.Get<UiRect>()->ScreenRect();
        // Compared field by field with a small tolerance, as the scale is a computed float and may
        // not come out exact.
        EXPECT_FLOAT_EQ(got.x, c.want.x);
        EXPECT_FLOAT_EQ(got.y, c.want.y);
        EXPECT_FLOAT_EQ(got.width, c.want.width);
        EXPECT_FLOAT_EQ(got.height, c.want.height);
    }
}

TEST(UiLayout, NestedRectsAreRelativeToTheParentCentreAndScale) {
    UiScene s;
    s.world.SetScreenSize({540, 960});  // canvas scale 0.5
    Entity& panel = s.Place("Panel", {200, 400}, {400, 400});
    Entity& child = s.Place("Child", {50, -100}, {20, 10}, &panel);
    // Screen centre (270, 480) + (200 + 50, 400 - 100) * 0.5 = (395, 630); size halves.
    EXPECT_EQ(child.Get<UiRect>()->ScreenRect(), (Rect{390, 627.5f, 10, 5}));

    // Scaling the panel grows it about its centre and scales everything inside.
    panel.transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(panel.Get<UiRect>()->ScreenRect(), (Rect{170, 480, 400, 400}));
    // (270 + 100 + 50, 480 + 200 - 100) with size (20, 10).
    EXPECT_EQ(child.Get<UiRect>()->ScreenRect(), (Rect{410, 575, 20, 10}));

    // An object without a rect fills its parent's; its own scale grows it.
    Entity& filler = s.world.Create("Filler", &panel);
    // It starts from the panel's 400 x 400 on screen and is halved in x about the centre 370,
    // giving 270 to 470 with the height unchanged.
    filler.transform().SetLocalScale({0.5f, 1, 1});
    UiPlacement p;
    ASSERT_TRUE(PlaceOnScreen(filler, p));
    EXPECT_EQ(p.rect(), (Rect{270, 480, 200, 400}));
    // Its transform position plays no part.
    filler.transform().SetLocalPosition({300, 300, 0});
    ASSERT_TRUE(PlaceOnScreen(filler, p));
    EXPECT_EQ(p.rect(), (Rect{270, 480, 200, 400}));
}

TEST(UiLayout, HitTestsFollowTheScaledRect) {
    UiScene s;
    s.world.SetScreenSize({540, 960});
    Button& b = s.AddButton("B", {400, 0}, {100, 100});
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    s.Click({270 + 200, 480});  // reference (400, 0) at half scale
    EXPECT_EQ(clicks, 1);
    s.Click({270 + 230, 480});  // beyond the half-size button's edge at 225
    EXPECT_EQ(clicks, 1);
    // Half the width on screen goes from 25 to 31.25, so the right edge moves from 225 to 231.25
    // past the centre and the same point at 230 now hits.
    b.transform().SetLocalScale({1.25f, 1.25f, 1.25f});  // a grown button reaches further
    s.Click({270 + 230, 480});
    EXPECT_EQ(clicks, 2);
}

TEST(UiLayout, OutsideACanvasNothingIsPlaced) {
    UiScene s;
    // It has a rect and an image but no canvas above it, so there is no scale to place it with:
    // its rect comes back as the default one and it is left out of drawing.
    Entity& loose = s.world.Create("Loose");
    loose.Add<UiRect>();
    loose.Add<Image>();
    EXPECT_EQ(loose.Get<UiRect>()->ScreenRect(), Rect{});
    s.world.input().SetPointer({0, 0});
    std::vector<UiDrawItem> items;
    CollectUiDrawList(s.world, items);
    EXPECT_TRUE(items.empty());
}

TEST(UiLayout, DrawListIsInHierarchyOrderWithGroupAlpha) {
    UiScene s;
    Entity& page = s.Place("Page", {0, 0}, {1080, 1920});
    page.Add<CanvasGroup>().alpha = 0.5f;
    page.Add<Image>().color = {0, 0, 1, 1};
    Entity& row = s.Place("Row", {0, 0}, {400, 100}, &page);
    row.Add<CanvasGroup>().alpha = 0.5f;
    // The button sits on the same object as the group, so a group also fades the widgets on its
    // own object, not just those below.
    Button& button = row.Add<Button>();
    button.color = {1, 0, 0, 0.8f};
    button.interactable = false;
    TextLabel& label = s.Place("Label", {0, 0}, {400, 100}, &row).Add<TextLabel>();
    label.text = "Level: 12";
    label.fontSize = 40;
    Entity& hidden = s.Place("Hidden", {0, 0}, {10, 10}, &page);
    hidden.Add<Image>();
    hidden.SetActive(false);
    // Changed after the scene is built: rects and font sizes have to be worked out when the list
    // is collected, not when the widgets are added.
    s.world.SetScreenSize({540, 960});

    std::vector<UiDrawItem> items;
    CollectUiDrawList(s.world, items);
    // Page image, row button and label, parents before children so that later items draw on top.
    // The hidden image is left out, and groups add no item of their own.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Image);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    EXPECT_EQ(items[1].kind, UiDrawItem::Kind::Button);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.2f) << "0.8 x 0.5 x 0.5";
    // Being locked does not remove a button from the list; the item carries the state along.
    EXPECT_FALSE(items[1].interactable);
    EXPECT_EQ(items[1].entity.Get(), &row);
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].text, "Level: 12");
    EXPECT_FLOAT_EQ(items[2].fontSize, 20) << "font size scales with the canvas";
    // The row and label are both centred, so 400 x 100 at half scale gives 200 x 50 around (270,
    // 480).
    EXPECT_EQ(items[2].rect, (Rect{170, 455, 200, 50}));
}

TEST(UiClickPoint, FindsTheCentreOfTheNamedWidget) {
    UiScene s;
    s.world.SetScreenSize({540, 960});
    s.AddButton("Start", {100, 200}, {200, 100});
    s.Place("Frame", {0, 0}, {10, 10});  // a rect but no widget
    Entity& off = s.Place("Off", {0, 0}, {10, 10});
    off.Add<Image>();
    off.SetActive(false);
    Entity& loose = s.world.Create("Loose");
    loose.Add<Image>();
    // Two objects named "Twin": only the second is a widget.
    s.Place("Twin", {0, 0}, {10, 10});
    s.AddButton("Twin", {-100, 0}, {10, 10});

    struct Case {
        const char* name;
        bool found;
        Vec2 centre;
        const char* error;
    };
    // A plain name considers active objects only, so "Off" counts as not found, while a path leads
    // to the object itself and can report that it is inactive. For a repeated name the widget is
    // preferred to the bare rect. Start lies at (270 + 50, 480 + 100) = (320, 580).
    const std::vector<Case> cases = {
        {"Start", true, {320, 580}, ""},
        {"Canvas/Start", true, {320, 580}, ""},
        {"Twin", true, {220, 480}, ""},
        {"Frame", false, {}, "'Frame' is not a UI widget"},
        {"Off", false, {}, "no active object named 'Off'"},
        {"Loose", false, {}, "'Loose' is not under a UiCanvas"},
        {"Nobody", false, {}, "no active object named 'Nobody'"},
        {"Canvas/Off", false, {}, "'Off' is not active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so a search that reports success without setting it
        // is noticed.
        Vec2 centre{-1};
        std::string error;
        EXPECT_EQ(FindClickPoint(s.world, c.name, centre, error), c.found);
        if (c.found) {
            EXPECT_EQ(centre, c.centre);
        }
        // Also compared on success, where it has to stay empty.
        EXPECT_EQ(error, c.error);
    }
}

TEST(UiClickPoint, PressingThereOnOneFrameAndReleasingOnTheNextClicks) {
    UiScene s;
    Button& start = s.AddButton("StartButton", {-300, 700}, {300, 120});
    int clicks = 0;
    start.onClick.AddListener([&] { ++clicks; });
    Vec2 centre;
    std::string error;
    // The point found is in screen coordinates, so it goes to the frames below as it is, without
    // s.At.
    ASSERT_TRUE(FindClickPoint(s.world, "StartButton", centre, error)) << error;
    s.Frame(centre, true);
    EXPECT_EQ(clicks, 0);
    s.Frame(centre, false);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace eng
