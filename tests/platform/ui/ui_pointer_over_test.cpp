/*
 * Asks Input whether the pointer is over the UI, for different widgets, group settings and canvas
 * states. The answer is yes when an active widget that catches the pointer lies under it on an
 * enabled canvas and no enabled group on it or above it turns blocksRaycasts off. Visibility and
 * interactability play no part. The last test shows that clicks follow the same rule, so a page
 * that lets the pointer through leaves the button beneath it usable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui_test_scene.h"

namespace eng {
namespace {

using uitest::UiScene;

struct OverCase {
    const char* name;
    // Receives the bare widget object and adds whatever the case needs; its parent is the panel
    // and s.canvas is above that.
    std::function<void(UiScene&, Entity& widget)> setup;
    bool over;
};

// A 100 x 100 widget at the centre, a group on its parent panel; the pointer sits on it.
TEST(UiPointerOver, RespectsWidgetsAndCanvasGroups) {
    // Shared by the plain image case only; the others add their Image themselves because they go
    // on to change it or its groups.
    auto image = [](UiScene&, Entity& w) { w.Add<Image>(); };
    const std::vector<OverCase> cases = {
        {"image", image, true},
        {"button", [](UiScene&, Entity& w) { w.Add<Button>(); }, true},
        {"slider", [](UiScene&, Entity& w) { w.Add<Slider>(); }, true},
        {"text label only", [](UiScene&, Entity& w) { w.Add<TextLabel>(); }, false},
        {"text label that catches", [](UiScene&, Entity& w) { w.Add<TextLabel>().raycastTarget = true; },
         true},
        {"image not a raycast target", [](UiScene&, Entity& w) { w.Add<Image>().raycastTarget = false; },
         false},
        {"bare rect", [](UiScene&, Entity&) {}, false},
        {"inactive",
         [](UiScene&, Entity& w) {
             w.Add<Image>();
             w.SetActive(false);
         },
         false},
        {"group on the widget lets the pointer through",
         [](UiScene&, Entity& w) {
             w.Add<Image>();
             w.Add<CanvasGroup>().blocksRaycasts = false;
         },
         false},
        {"group on the panel lets the pointer through",
         [](UiScene&, Entity& w) {
             w.Add<Image>();
             // Set on the parent, so it shows that a group reaches down to widgets on the objects
             // below it.
             w.parent()->Add<CanvasGroup>().blocksRaycasts = false;
         },
         false},
        {"group on the canvas lets the pointer through",
         [](UiScene& s, Entity& w) {
             w.Add<Image>();
             s.canvas->Add<CanvasGroup>().blocksRaycasts = false;
             w.Add<CanvasGroup>().blocksRaycasts = true;  // an inner group cannot undo it
         },
         false},
        {"disabled group",
         [](UiScene&, Entity& w) {
             w.Add<Image>();
             auto& g = w.parent()->Add<CanvasGroup>();
             // Turned off and then disabled: a disabled group is skipped, and the image catches
             // the pointer as usual.
             g.blocksRaycasts = false;
             g.SetEnabled(false);
         },
         true},
        {"invisible but blocking",
         [](UiScene&, Entity& w) {
             w.Add<Image>();
             // Alpha affects drawing only. A page faded out with alpha still stops the pointer
             // unless blocksRaycasts is turned off too.
             w.parent()->Add<CanvasGroup>().alpha = 0;
         },
         true},
        {"non-interactable still blocks",
         [](UiScene&, Entity& w) {
             // Locked both by itself and by its group, yet it still covers what is behind it;
             // interactable decides who reacts, not who is hit.
             w.Add<Button>().interactable = false;
             w.parent()->Add<CanvasGroup>().interactable = false;
         },
         true},
        {"canvas disabled",
         [](UiScene& s, Entity& w) {
             w.Add<Image>();
             s.canvas->Get<UiCanvas>()->SetEnabled(false);
         },
         false},
    };
    for (const OverCase& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene s;
        Entity& panel = s.Place("Panel", {0, 0}, {600, 600});
        Entity& widget = s.Place("Widget", {0, 0}, {100, 100}, &panel);
        c.setup(s, widget);
        Input& in = s.world.input();
        in.SetPointer(s.At({0, 0}));
        // No frame is run between the setup and this question, so the answer has to come from the
        // scene as it is now, not from a result stored by an earlier frame.
        EXPECT_EQ(in.IsPointerOverUi(), c.over);
        // The widget ends 50 from the centre, so 60 lies outside it. The panel reaches to 300 but
        // has only a rect, which catches nothing; a yes here would mean that bare rects count.
        in.SetPointer(s.At({0, 60}));  // just outside the widget, inside the bare panel
        EXPECT_FALSE(in.IsPointerOverUi());
    }
}

TEST(UiPointerOver, EdgesCountAsInside) {
    UiScene s;
    s.Place("W", {0, 0}, {100, 100}).Add<Image>();
    Input& in = s.world.input();
    // Corners test both axes at once, and at both the low and the high end. Half a unit further,
    // at 50.5, the pointer is outside.
    for (Vec2 offset : {Vec2(50, 50), Vec2(-50, -50), Vec2(50, -50)}) {
        in.SetPointer(s.At(offset));
        EXPECT_TRUE(in.IsPointerOverUi()) << offset.x << "," << offset.y;
    }
    in.SetPointer(s.At({50.5f, 0}));
    EXPECT_FALSE(in.IsPointerOverUi());
}

TEST(UiPointerOver, AGroupsBlockedPointerDoesNotClickThroughToWhatIsBelow) {
    // A hidden page (not catching) above a visible button: the button gets the click.
    UiScene s;
    Button& below = s.AddButton("Below", {0, 0}, {200, 200});
    // Created after the button, so it is on top, and it covers the whole default canvas.
    Entity& page = s.Place("Page", {0, 0}, {1080, 1920});
    page.Add<Image>();
    CanvasGroup& group = page.Add<CanvasGroup>();
    group.blocksRaycasts = false;
    int clicks = 0;
    below.onClick.AddListener([&] { ++clicks; });
    s.Click(s.At({0, 0}));
    EXPECT_EQ(clicks, 1);
    // Only this flag changes between the two clicks, so the count staying at 1 is due to the page
    // catching the pointer.
    group.blocksRaycasts = true;  // the page now catches it
    s.Click(s.At({0, 0}));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace eng
