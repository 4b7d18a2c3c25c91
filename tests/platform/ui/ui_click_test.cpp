/*
 * Drives buttons with scripted pointer positions and button states, then counts the clicks that
 * come out. A click needs a press and a later release on the same receiver, which must still be
 * active, enabled and interactable; where widgets overlap, the topmost one that catches the
 * pointer receives it. The tests feed input through UiScene for whole frames, or straight into
 * Input when both edges must fall in one frame. They also pin down stacking by hierarchy, children
 * passing clicks to their button, and clicks arriving before OnFrame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui_test_scene.h"

namespace eng {
namespace {

using uitest::UiScene;

// Counts pointer clicks on its own object.
class ClickCounter : public Component {
  public:
    int clicks = 0;
    // Called on the component itself, not through onClick, so it can count clicks on objects that
    // have no Button.
    void OnPointerClick() override { ++clicks; }
};

// One row of the table below: setup alters the scene once, then frames is played in order, one
// entry per world frame.
struct ClickCase {
    const char* name;
    std::function<void(UiScene&, Button& a, Button& b)> setup;
    std::vector<std::pair<char, bool>> frames;  // pointer over 'A', 'B' or ' ' (nothing), button 0 down
    // Clicks expected on A. B has no such field because no case may click it.
    int clicksA;
};

// Two buttons side by side: A left of centre, B right of it.
TEST(UiClick, NeedsPressAndReleaseOnTheSameInteractableWidget) {
    auto none = [](UiScene&, Button&, Button&) {};
    const std::vector<ClickCase> cases = {
        {"press A release A", none, {{'A', true}, {'A', false}}, 1},
        {"press A release B", none, {{'A', true}, {'B', false}}, 0},
        {"press B release A", none, {{'B', true}, {'A', false}}, 0},
        {"press empty release A", none, {{' ', true}, {'A', false}}, 0},
        {"press A wander off and back", none, {{'A', true}, {' ', true}, {'B', true}, {'A', false}}, 1},
        {"held without a release", none, {{'A', true}, {'A', true}, {'A', true}}, 0},
        {"release without a press", none, {{'A', false}, {'A', false}}, 0},
        {"two clicks", none, {{'A', true}, {'A', false}, {'A', true}, {'A', false}}, 2},
        {"not interactable",
         [](UiScene&, Button& a, Button&) { a.interactable = false; },
         {{'A', true}, {'A', false}},
         0},
        {"group not interactable",
         [](UiScene&, Button& a, Button&) { a.entity().Add<CanvasGroup>().interactable = false; },
         {{'A', true}, {'A', false}},
         0},
        {"ancestor group not interactable",
         [](UiScene& s, Button& a, Button&) {
             // The inner group added next keeps its defaults, so it shows that a nested group does
             // not lift a restriction set further out.
             s.canvas->Add<CanvasGroup>().interactable = false;
             a.entity().Add<CanvasGroup>();
         },
         {{'A', true}, {'A', false}},
         0},
        {"disabled group has no say",
         [](UiScene&, Button& a, Button&) {
             // The group forbids interaction but is itself disabled, so the button behaves as if
             // it were not there and the click counts.
             auto& g = a.entity().Add<CanvasGroup>();
             g.interactable = false;
             g.SetEnabled(false);
         },
         {{'A', true}, {'A', false}},
         1},
        {"inactive",
         [](UiScene&, Button& a, Button&) { a.entity().SetActive(false); },
         {{'A', true}, {'A', false}},
         0},
        {"button disabled",
         [](UiScene&, Button& a, Button&) { a.SetEnabled(false); },
         {{'A', true}, {'A', false}},
         0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so neither a held press nor a changed group carries over.
        UiScene s;
        Button& a = s.AddButton("A", {-200, 0}, {100, 100});
        Button& b = s.AddButton("B", {200, 0}, {100, 100});
        int clicksA = 0, clicksB = 0;
        a.onClick.AddListener([&] { ++clicksA; });
        b.onClick.AddListener([&] { ++clicksB; });
        // Runs after the listeners are attached and before the first frame, so the pointer never
        // meets the buttons in their unaltered state.
        c.setup(s, a, b);
        for (auto [where, down] : c.frames) {
            // Each button reaches 50 units from its centre: A spans x -250 to -150 and B 150 to
            // 250. The blank position, 500 above the centre, is clear of both.
            Vec2 offset = where == 'A' ? Vec2(-200, 0) : where == 'B' ? Vec2(200, 0) : Vec2(0, 500);
            s.Frame(s.At(offset), down);
        }
        EXPECT_EQ(clicksA, c.clicksA);
        // Holds even where the press starts on B or the pointer passes over it while held.
        EXPECT_EQ(clicksB, 0);
    }
}

TEST(UiClick, ReleaseAfterTheWidgetWentAwayIsNoClick) {
    UiScene s;
    Button& a = s.AddButton("A", {0, 0}, {100, 100});
    int clicks = 0;
    a.onClick.AddListener([&] { ++clicks; });
    s.Frame(s.At({0, 0}), true);
    // Hidden between press and release. The release then finds no widget and ends the press, so
    // showing the button again and sending one more frame with the button up must not produce a
    // late click.
    a.entity().SetActive(false);
    s.Frame(s.At({0, 0}), false);
    a.entity().SetActive(true);
    s.Frame(s.At({0, 0}), false);
    EXPECT_EQ(clicks, 0);
}

TEST(UiClick, BothEdgesInOneFrameFollowTheirOrder) {
    UiScene s;
    Button& a = s.AddButton("A", {0, 0}, {100, 100});
    int clicks = 0;
    a.onClick.AddListener([&] { ++clicks; });
    Input& in = s.world.input();
    // Set once: the position stays in force over the frames that follow, and only the button
    // changes.
    in.SetPointer(s.At({0, 0}));
    // Down then up within one frame (a fast tap): one click.
    in.BeginFrame();
    // Input is driven directly because s.Frame takes a single button state per frame and cannot
    // express two edges. BeginFrame comes first, then the edges in the order they happened, then
    // the world's frame.
    in.SetButton(0, true);
    in.SetButton(0, false);
    s.world.Frame(1 / 60.f);
    EXPECT_EQ(clicks, 1);
    // Held, then up and down again within one frame: the old press clicks, a new one starts.
    in.BeginFrame();
    in.SetButton(0, true);
    s.world.Frame(1 / 60.f);
    in.BeginFrame();
    in.SetButton(0, false);
    // The button ends the frame down, just as it began, so comparing start and end states would
    // miss both edges. The release finishes the first press (1 to 2 clicks) and the new press is
    // finished by the release in the next frame (2 to 3).
    in.SetButton(0, true);
    s.world.Frame(1 / 60.f);
    EXPECT_EQ(clicks, 2);
    in.BeginFrame();
    in.SetButton(0, false);
    s.world.Frame(1 / 60.f);
    EXPECT_EQ(clicks, 3);
}

TEST(UiClick, TopmostWidgetWins) {
    UiScene s;
    Button& under = s.AddButton("Under", {0, 0}, {200, 200});
    // Under spans x -100 to 100 and Over -50 to 150, so they share the centre, while x = -90
    // belongs to Under alone.
    Button& over = s.AddButton("Over", {50, 0}, {200, 200});
    int underClicks = 0, overClicks = 0;
    under.onClick.AddListener([&] { ++underClicks; });
    over.onClick.AddListener([&] { ++overClicks; });
    s.Click(s.At({0, 0}));  // both cover it; the later one is on top
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    s.Click(s.At({-90, 0}));  // only the lower one
    EXPECT_EQ(underClicks, 1);

    // A label on top lets the click through; an image on top swallows it.
    s.Place("Label", {50, 0}, {200, 200}).Add<TextLabel>().text = "hi";
    s.Click(s.At({0, 0}));
    EXPECT_EQ(overClicks, 2);
    // Swallowed means nobody gets it: the image has no click action, and neither button below is
    // told.
    s.Place("Cover", {0, 0}, {400, 400}).Add<Image>();
    s.Click(s.At({0, 0}));
    EXPECT_EQ(overClicks, 2);
    EXPECT_EQ(underClicks, 1);
}

TEST(UiClick, CanvasesStackInHierarchyOrder) {
    UiScene s;
    // Holds both canvases as siblings, so their stacking can be changed by sibling index and a
    // group can be put above the two at once. The canvas made by UiScene stays empty here.
    Entity& holder = s.world.Create("Holder");
    Entity& first = s.world.Create("First", &holder);
    first.Add<UiCanvas>();
    Entity& second = s.world.Create("Second", &holder);
    second.Add<UiCanvas>();
    Button& onFirst = s.AddButton("A", {0, 0}, {100, 100}, &first);
    Button& onSecond = s.AddButton("B", {0, 0}, {100, 100}, &second);
    int firstClicks = 0, secondClicks = 0;
    onFirst.onClick.AddListener([&] { ++firstClicks; });
    onSecond.onClick.AddListener([&] { ++secondClicks; });

    s.Click(s.At({0, 0}));
    EXPECT_EQ(secondClicks, 1) << "the later canvas draws on top";
    // Index 0 puts Second before First, which leaves First as the later canvas and so on top.
    second.transform().SetSiblingIndex(0);
    s.Click(s.At({0, 0}));
    EXPECT_EQ(firstClicks, 1) << "moved in the hierarchy, the other one is on top";
    first.Get<UiCanvas>()->SetEnabled(false);
    s.Click(s.At({0, 0}));
    EXPECT_EQ(secondClicks, 2) << "a disabled canvas draws nothing";
    first.Get<UiCanvas>()->SetEnabled(true);
    // Both canvases are enabled again, so First would take this click. Neither count moves, which
    // shows that the search for groups goes on past the canvas object.
    holder.Add<CanvasGroup>().interactable = false;  // a group above the canvases still counts
    s.Click(s.At({0, 0}));
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 2);
}

TEST(UiClick, AnIconInsideAButtonClicksTheButton) {
    UiScene s;
    Button& button = s.AddButton("Button", {0, 0}, {300, 100});
    // The icon covers x -125 to -75 of a button spanning -150 to 150. It is an Image and catches
    // the pointer itself, but it has no click handler, so the click goes to the button above it in
    // the hierarchy.
    s.Place("Icon", {-100, 0}, {50, 50}, &button.entity()).Add<Image>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    s.Click(s.At({-100, 0}));
    EXPECT_EQ(clicks, 1);
    // Pressed on the icon, released on the button's own face: the same receiver.
    s.Frame(s.At({-100, 0}), true);
    s.Frame(s.At({100, 0}), false);
    EXPECT_EQ(clicks, 2);
}

TEST(UiClick, ComponentsOnTheClickedObjectAreTold) {
    UiScene s;
    Entity& picture = s.Place("Picture", {0, 0}, {100, 100});
    picture.Add<Image>();
    // No Button is involved here: an image to catch the pointer and a component with a handler are
    // enough.
    ClickCounter& onImage = picture.Add<ClickCounter>();
    Button& button = s.AddButton("Locked", {300, 0}, {100, 100});
    button.interactable = false;
    ClickCounter& onButton = button.entity().Add<ClickCounter>();
    int buttonClicks = 0;
    button.onClick.AddListener([&] { ++buttonClicks; });

    s.Click(s.At({0, 0}));
    EXPECT_EQ(onImage.clicks, 1);
    // Interactable is the button's own rule; other handlers on its object still hear the click.
    s.Click(s.At({300, 0}));
    EXPECT_EQ(onButton.clicks, 1);
    EXPECT_EQ(buttonClicks, 0);
    // A handler that is disabled hears nothing.
    onImage.SetEnabled(false);
    s.Click(s.At({0, 0}));
    EXPECT_EQ(onImage.clicks, 1);
}

TEST(UiClick, ClickRunsBeforeThePerFrameSteps) {
    // seen is overwritten in each OnFrame, so it holds what the flag was during the latest step,
    // not whether it was ever set.
    struct Reader : Component {
        bool* flag = nullptr;
        bool seen = false;
        void OnFrame() override { seen = *flag; }
    };
    UiScene s;
    Button& a = s.AddButton("A", {0, 0}, {100, 100});
    bool clicked = false;
    a.onClick.AddListener([&] { clicked = true; });
    Reader& reader = s.world.Create("reader").Add<Reader>();
    reader.flag = &clicked;
    s.Frame(s.At({0, 0}), true);  // the reader gets its first-frame step here
    // The click happens in this frame. If it were handled after OnFrame, the reader would still
    // have seen false, as clicked was not yet set one frame earlier.
    s.Frame(s.At({0, 0}), false);
    EXPECT_TRUE(reader.seen) << "a click is handled before the frame's per-frame steps";
}

}  // namespace
}  // namespace eng
