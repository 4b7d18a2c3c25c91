/*
 * Pins the arithmetic that places a fixed-shape game in a window and keeps labels clear of the
 * HUD. Each test walks a table of cases, and a failure prints the text of its case. The viewport
 * FitAspect returns is what WindowToGame takes, so the second test leans on the first. FreeBandOf
 * and KeepInBand share a band in the same way, but the last test writes its band by hand and so
 * does not depend on FreeBandOf.
 */
#include "app/screen/screen_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

constexpr float kPortrait = 9.0f / 16.0f;

TEST(ScreenFit, APortraitGameKeepsItsShapeCentredInAnyWindow) {
    struct Case {
        eng::Vec2 drawable;
        // Origin, then size, compared exactly because both are whole pixels. At 1280x720 the width
        // is 720 * 9/16 = 405 and each bar would be 437.5, cut to 437. At 1920x1080 the width
        // 607.5 becomes 608, which leaves (1920 - 608) / 2 = 656.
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
        // The mouse is in window units with y growing downward, the result in drawable pixels from
        // the view's lower-left corner with y growing upward. In the half-size window 218.5 * 1280
        // / 640 = 437, less the view's origin of 437, gives 0.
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
        eng::Vec2 g = WindowToGame(c.mouse, c.window, c.drawable, view);
        EXPECT_NEAR(g.x, c.game.x, 1e-3f) << c.what;
        EXPECT_NEAR(g.y, c.game.y, 1e-3f) << c.what;
    }
}

eng::UiDrawItem Item(eng::Rect r, float alpha = 1) {
    eng::UiDrawItem item;
    item.rect = r;
    item.color = {1, 1, 1, alpha};
    return item;
}

TEST(ScreenFit, TheFreeBandLiesBetweenTheHudsLowerAndUpperPieces) {
    const eng::Vec2 screen(540, 960);
    struct Case {
        std::vector<eng::UiDrawItem> items;
        // Low is the highest top among the lower pieces: the panel's 50 + 180 = 230 beats 60 + 80
        // = 140. High is the lowest bottom among the upper ones, 880 against 905. In the last case
        // only 450 to 500 lies between the pieces, and the whole screen is expected instead.
        FreeBand band;
        const char* what;
    } cases[] = {
        {{}, {0, 960}, "no HUD: the whole screen"},
        {{Item({5, 50, 530, 180}), Item({30, 60, 80, 80}), Item({60, 905, 300, 30}),
          Item({450, 880, 70, 70})},
         {230, 880},
         "a meter panel below, a progress bar and a pause button above"},
        {{Item({0, 0, 540, 960}), Item({5, 50, 530, 180})},
         {230, 960},
         "a full-screen background does not count"},
        {{Item({5, 50, 530, 180}, 0)}, {0, 960}, "an invisible panel does not count"},
        {{Item({0, 0, 540, 450}), Item({0, 500, 540, 450})},
         {0, 960},
         "a page full of widgets: the whole screen"},
    };
    for (const Case& c : cases) {
        FreeBand b = FreeBandOf(c.items, screen);
        EXPECT_FLOAT_EQ(b.low, c.band.low) << c.what;
        EXPECT_FLOAT_EQ(b.high, c.band.high) << c.what;
    }
}

TEST(ScreenFit, LabelsAndBubblesMoveTheLeastThatKeepsThemWholeInTheBand) {
    const eng::Vec2 screen(540, 960);
    const FreeBand band{230, 880};
    const eng::Vec2 half(40, 15);
    struct Case {
        eng::Vec2 at, kept;
        const char* what;
    } cases[] = {
        {{270, 500}, {270, 500}, "inside: left where it is"},
        {{10, 500}, {40, 500}, "past the left edge: moved in by its half width"},
        {{530, 500}, {500, 500}, "past the right edge"},
        {{270, 100}, {270, 245}, "under the meter panel: lifted above it"},
        {{270, 940}, {270, 865}, "under the top bar: lowered below it"},
        {{-200, 2000}, {40, 865}, "far off in a corner: into the band's corner"},
    };
    for (const Case& c : cases) {
        eng::Vec2 k = KeepInBand(c.at, half, screen, band);
        EXPECT_FLOAT_EQ(k.x, c.kept.x) << c.what;
        EXPECT_FLOAT_EQ(k.y, c.kept.y) << c.what;
    }
    // Wider than the screen or taller than the band: it keeps to the left and the lower edge.
    eng::Vec2 big = KeepInBand({270, 500}, {400, 400}, screen, band);
    // The right limit would be 540 - 400 = 140 and the upper one 880 - 400 = 480, both below the
    // lower limits of 400 and 230 + 400 = 630, so the lower limits must win.
    EXPECT_FLOAT_EQ(big.x, 400);
    EXPECT_FLOAT_EQ(big.y, 630);
}

}  // namespace
}  // namespace app
