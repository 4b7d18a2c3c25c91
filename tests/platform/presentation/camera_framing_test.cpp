/*
 * Lets CameraFraming place a camera over a square piece of ground, then projects the ground's
 * corners to the screen and checks them against the margins. FrameOn does the setup and measuring
 * for the first two tests, which compare screen shapes and the mode that fits the width only. The
 * last test covers the cases where framing must refuse and leave the object alone.
 */
#include "platform/presentation/camera_framing.h"

#include <gtest/gtest.h>

#include "platform/core/camera.h"
#include "platform/core/world.h"

namespace eng {
namespace {

// Where the corners of the ground area [0, 40] x [0, 40] fall on a screen of that size, with the
// camera placed by the framing.
struct Framed {
    Vec3 position;
    // Inverted on purpose: the first corner replaces both bounds, whatever its value.
    Vec2 lowest{1e9f}, highest{-1e9f};  // bounds of the corners on screen
};

// Builds a world of its own and returns plain values, so nothing in the result depends on that
// world after it is gone.
Framed FrameOn(Vec2 screen, bool acrossOnly, float focus = 0.5f) {
    World world;
    world.SetScreenSize(screen);
    Entity& e = world.Create("Camera");
    e.transform().SetPosition({20, 70, 14});
    e.transform().SetEulerAngles({62, 0, 0});
    Camera& camera = e.Add<Camera>();
    CameraFraming& framing = e.Add<CameraFraming>();
    framing.areaMin = {0, 0, 0};
    framing.areaMax = {40, 0, 40};
    // Margins are fractions of the screen. At 1080 x 1920 the corners must fall between x = 21.6
    // and 1058.4, and between y = 288 and 1881.6.
    framing.margin = 0.02f;
    framing.marginBottom = 0.15f;
    framing.acrossOnly = acrossOnly;
    framing.focus = focus;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(framing.Frame());
    Framed f;
    f.position = e.transform().position();
    for (Vec3 c : {Vec3(0, 0, 0), Vec3(40, 0, 0), Vec3(0, 0, 40), Vec3(40, 0, 40)}) {
        Vec3 s = camera.WorldToScreenPoint(c);
        f.lowest = glm::min(f.lowest, Vec2(s));
        f.highest = glm::max(f.highest, Vec2(s));
    }
    return f;
}

TEST(CameraFramingTest, TheWholeAreaFitsAsCloseAsTheScreensShapeAllows) {
    struct Case {
        Vec2 screen;
        const char* what;
    } cases[] = {{{1080, 1920}, "portrait"}, {{1920, 1080}, "landscape"}, {{800, 800}, "square"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Framed f = FrameOn(c.screen, false);
        // Inside the margins, and touching one of them: any nearer would cut the area.
        EXPECT_GE(f.lowest.x, c.screen.x * 0.02f - 0.5f);
        EXPECT_LE(f.highest.x, c.screen.x * 0.98f + 0.5f);
        EXPECT_GE(f.lowest.y, c.screen.y * 0.15f - 0.5f);
        EXPECT_LE(f.highest.y, c.screen.y * 0.98f + 0.5f);
        // The smallest gap between the corners and the four limits. Under 2 pixels means that at
        // least one limit is nearly touched, so the camera is not needlessly far away.
        float slack = std::min({f.lowest.x - c.screen.x * 0.02f, c.screen.x * 0.98f - f.highest.x,
                                f.lowest.y - c.screen.y * 0.15f, c.screen.y * 0.98f - f.highest.y});
        EXPECT_LT(slack, 2) << "as close as it fits";
    }
    // A wide screen starts nearer than a tall one.
    float tall = FrameOn({1080, 1920}, false).position.y, wide = FrameOn({1920, 1080}, false).position.y;
    EXPECT_LT(wide, tall * 0.8f);
}

TEST(CameraFramingTest, AcrossOnlyLetsTheFarSideGoPastTheTopToComeNearer) {
    Framed whole = FrameOn({1920, 1080}, false), across = FrameOn({1920, 1080}, true, 0.3f);
    EXPECT_LT(across.position.y, whole.position.y);
    EXPECT_GE(across.lowest.x, 1920 * 0.02f - 0.5f);
    EXPECT_LE(across.highest.x, 1920 * 0.98f + 0.5f);
    // The top is left unchecked, since in this mode the far edge may run past it.
    EXPECT_GE(across.lowest.y, 1080 * 0.15f - 0.5f);
}

TEST(CameraFramingTest, WithoutACameraOrAScreenTheObjectStaysWhereItIs) {
    World world;
    world.SetScreenSize({1920, 1080});
    Entity& bare = world.Create("No camera");
    bare.transform().SetPosition({1, 2, 3});
    EXPECT_FALSE(bare.Add<CameraFraming>().Frame());
    EXPECT_EQ(bare.transform().position(), Vec3(1, 2, 3));

    // This time the camera is there but the screen has no size. Frame must report false before it
    // moves anything.
    world.SetScreenSize({0, 0});
    Entity& e = world.Create("Camera");
    e.transform().SetPosition({4, 5, 6});
    e.Add<Camera>();
    EXPECT_FALSE(e.Add<CameraFraming>().Frame());
    EXPECT_EQ(e.transform().position(), Vec3(4, 5, 6));
}

}  // namespace
}  // namespace eng
