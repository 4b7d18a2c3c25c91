/*
 * Feeds an Input raw transitions frame by frame and checks what it then reports. Buttons and keys
 * go through one shared table of frames, so both must follow the same rules for pressed, held and
 * released. BeginFrame opens each frame: it ends the edges and the scroll of the previous one,
 * while held states and the pointer carry on. The remaining tests cover independence of inputs,
 * out-of-range buttons, scroll and the UI hook.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

// One frame: the transitions fed after BeginFrame, then what the frame reads.
struct Frame {
    // Applied in order, true for down and false for up; empty means that nothing changed in this
    // frame.
    std::vector<bool> feed;
    bool pressed, held, released;
};

// The set function feeds one transition; read answers 0 for pressed, 1 for held and 2 for
// released. That keeps the table free of whether a button or a key is under test.
void RunFrames(const std::vector<Frame>& frames, const std::function<void(Input&, bool)>& set,
               const std::function<bool(const Input&, int)>& read) {
    // One Input serves all the frames, so each row starts from the state the row before it left.
    Input input;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // Must come before the feeding, because it drops the last frame's edges and would
        // otherwise wipe the ones just fed.
        input.BeginFrame();
        for (bool down : f.feed) set(input, down);
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(read(input, 0), f.pressed) << "pressed";
        EXPECT_EQ(read(input, 1), f.held) << "held";
        EXPECT_EQ(read(input, 2), f.released) << "released";
    }
}

// The order of the rows matters. The {false, true} row releases a button held since the row before
// and ends with it down, which the last row needs for its release to count.
const std::vector<Frame> kEdgeFrames = {
    {{}, false, false, false},
    {{true}, true, true, false},         // goes down: pressed and held in the same frame
    {{}, false, true, false},            // stays down
    {{true}, false, true, false},        // a repeated down is not a new press
    {{false}, false, false, true},       // goes up
    {{}, false, false, false},           // the edge lasts one frame
    {{true, false}, true, false, true},  // press and release in one frame both register
    {{true}, true, true, false},
    {{false, true}, true, true, true},     // release and press again in one frame
    {{false, false}, false, false, true},  // a repeated up is one release
};

TEST(Input, ButtonEdgesFrameByFrame) {
    // RunFrames makes a new Input on each pass, so no state leaks from one button to the next.
    for (int button = 0; button < Input::kButtonCount; ++button) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        RunFrames(
            kEdgeFrames, [button](Input& in, bool down) { in.SetButton(button, down); },
            [button](const Input& in, int what) {
                return what == 0   ? in.ButtonPressed(button)
                       : what == 1 ? in.ButtonHeld(button)
                                   : in.ButtonReleased(button);
            });
    }
}

TEST(Input, KeyEdgesFrameByFrame) {
    RunFrames(
        kEdgeFrames, [](Input& in, bool down) { in.SetKey("left shift", down); },
        [](const Input& in, int what) {
            return what == 0   ? in.KeyPressed("left shift")
                   : what == 1 ? in.KeyHeld("left shift")
                               : in.KeyReleased("left shift");
        });
}

TEST(Input, ButtonsAndKeysAreIndependent) {
    Input in;
    in.BeginFrame();
    in.SetButton(1, true);
    in.SetKey("r", true);
    in.SetKey("B", true);  // upper case is folded to the key's name
    EXPECT_TRUE(in.ButtonHeld(1));
    EXPECT_FALSE(in.ButtonHeld(0));
    EXPECT_FALSE(in.ButtonHeld(2));
    EXPECT_TRUE(in.KeyPressed("r"));
    EXPECT_TRUE(in.KeyHeld("b"));
    EXPECT_TRUE(in.KeyHeld("B"));
    EXPECT_FALSE(in.KeyHeld("w"));
    EXPECT_FALSE(in.KeyHeld("escape")) << "a key never fed reads up";
}

TEST(Input, UnknownButtonsReadFalse) {
    Input in;
    in.BeginFrame();
    for (int bad : {-1, 3, 1000}) {
        in.SetButton(bad, true);  // ignored, no crash
        EXPECT_FALSE(in.ButtonPressed(bad));
        EXPECT_FALSE(in.ButtonHeld(bad));
        EXPECT_FALSE(in.ButtonReleased(bad));
    }
    // An index out of range must not land in a valid button's state either.
    for (int b = 0; b < Input::kButtonCount; ++b) EXPECT_FALSE(in.ButtonHeld(b));
}

TEST(Input, ScrollLastsOneFrameAndPointerStays) {
    Input in;
    in.BeginFrame();
    in.SetPointer(Vec2(100, 20));
    in.SetScroll(-0.1f);
    EXPECT_EQ(in.Axis("Mouse ScrollWheel"), -0.1f);
    EXPECT_EQ(in.Axis("Horizontal"), 0.0f) << "no other axes";
    // Adds to the frame's scroll where SetScroll gave it a value: -0.1 and -0.1 make -0.2.
    in.AddScroll(-0.1f);
    EXPECT_FLOAT_EQ(in.Axis("Mouse ScrollWheel"), -0.2f);
    in.BeginFrame();
    EXPECT_EQ(in.Axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(in.PointerPosition(), Vec2(100, 20)) << "the pointer keeps its place between frames";
}

TEST(Input, PointerOverUiAsksTheHook) {
    Input in;
    in.SetPointer(Vec2(50, 700));
    EXPECT_FALSE(in.IsPointerOverUi()) << "no hook: nothing is UI";
    // Starts at a value the pointer never takes here, so the check below proves that the hook was
    // given the real position.
    Vec2 asked(-1);
    in.SetPointerOverUiQuery([&asked](Vec2 p) {
        asked = p;
        return p.y > 600;
    });
    EXPECT_TRUE(in.IsPointerOverUi());
    EXPECT_EQ(asked, Vec2(50, 700));
    in.SetPointer(Vec2(50, 10));
    EXPECT_FALSE(in.IsPointerOverUi());
    in.SetPointerOverUiQuery(nullptr);
    // Back to the point the hook had claimed, so a false answer now can only come from its
    // removal.
    in.SetPointer(Vec2(50, 700));
    EXPECT_FALSE(in.IsPointerOverUi()) << "removing the hook";
}

}  // namespace
}  // namespace eng
