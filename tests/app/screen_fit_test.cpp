/*
 * Checks where a portrait game sits in a window and how a mouse position is carried into it. The
 * viewport from FitAspect links the two: the first test pins it for several window shapes, and the
 * second hands it to WindowToGame.
 */
#include "app/screen_fit.h"

#include <gtest/gtest.h>

namespace app {
namespace {

constexpr float kPortrait = 9.0f / 16.0f;

TEST(ScreenFit, APortraitGameKeepsItsShapeCentredInAnyWindow) {
    struct Case {
        eng::Vec2 drawable;
        // In the taller window the width decides: 540 / (9/16) = 960 high, leaving (1200 - 960) /
        // 2 = 120 below and above. The size stays at least one pixel each way, even for a 0x0
        // drawable.
        GameViewport view;
        const char* what;
    } cases[] = {
        {{540, 960}, {{0, 0}, {540, 960}}, "its own shape: the whole window"},
        {{1280, 720}, {{437, 0}, {405, 720}}, "landscape: bars at the sides"},
        {{1920, 1080}, {{656, 0}, {608, 1080}}, "a maximised window"},
        {{540, 1200}, {{0, 120}, {540, 960}}, "taller: bars above and below"},
        {{1, 1}, {{0, 0}, {1, 1}}, "a window of one pixel keeps that pixel"},
        {{0, 0}, {{0, 0}, {1, 1}}, "a window of no size (minimised) still gives a pixel"},
    };
    for (const Case& c : cases) {
        GameViewport v = FitAspect(c.drawable, kPortrait);
        EXPECT_EQ(v.origin, c.view.origin) << c.what;
        EXPECT_EQ(v.size, c.view.size) << c.what;
    }
    GameViewport any = FitAspect({1280, 720}, 0);
    EXPECT_EQ(any.origin, eng::Vec2(0));
    EXPECT_EQ(any.size, eng::Vec2(1280, 720)) << "no shape to keep: the whole window";
}

TEST(ScreenFit, MousePositionsMapIntoTheGameWhereverItSits) {
    GameViewport view = FitAspect({1280, 720}, kPortrait);  // 437..842 across, full height
    struct Case {
        eng::Vec2 window, drawable, mouse, game;
        const char* what;
    } cases[] = {
        {{1280, 720}, {1280, 720}, {437, 0}, {0, 720}, "the view's upper-left corner"},
        {{1280, 720}, {1280, 720}, {842, 720}, {405, 0}, "its lower-right corner"},
        {{1280, 720}, {1280, 720}, {639.5f, 360}, {202.5f, 360}, "its middle"},
        {{1280, 720}, {1280, 720}, {100, 360}, {-337, 360}, "over the left bar: outside the game"},
        {{640, 360}, {1280, 720}, {218.5f, 0}, {0, 720}, "a window of half the pixels' units"},
        {{640, 360}, {1280, 720}, {421, 360}, {405, 0}, "its lower-right corner there"},
    };
    for (const Case& c : cases) {
        // Positions outside the view are not clamped: 100 - 437 = -337, so a caller can tell a bar
        // from the game. With window units of two pixels, 421 * 2 - 437 = 405.
        eng::Vec2 g = WindowToGame(c.mouse, c.window, c.drawable, view);
        EXPECT_NEAR(g.x, c.game.x, 1e-3f) << c.what;
        EXPECT_NEAR(g.y, c.game.y, 1e-3f) << c.what;
    }
}

}  // namespace
}  // namespace app
