// The window's pictures, through `squadrun shot`: each test renders a frame offscreen and
// compares regions of the picture with where the engine says things are, computed here by
// running the same scene with the same input for the same frames.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/harness/input_script.h"
#include "app/host/host.h"
#include "app/play/autopilot.h"
#include "flow/game_data.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_text_label.h"
#include "sandbox/building_placement.h"
#include "shot_fixture.h"
#include "squad/player_base.h"
#include "ui/level_progress.h"
#include "ui/run_record.h"
#include "ui/run_summary.h"

namespace {

namespace fs = std::filesystem;
// Portrait 9:16, the window the menu, run, label and win page tests use. The sandbox tests take
// 960x540 instead, and the phone shape test brings its own sizes.
constexpr int kWidth = 540, kHeight = 960;

// Adds nothing to the fixture. The tests pair its two halves: Engine runs the scene in this
// process and tells where things are, Shoot has a child process draw it. Both must get the same
// scene, frame, script, size and autopilot flag, or the picture is measured against places from
// another moment.
class ViewerShot : public shot_test::ShotFixture {};

using shot_test::ParseReport;
using shot_test::Picture;
using shot_test::ShotReport;

// A widget's rectangle in engine pixels, with y counted from the bottom, as Picture::Share and
// FromBottom take it. A missing path is a failure but does not stop the test, since ASSERT cannot
// be used in a function that returns a value; the caller then gets an empty rectangle. The entity
// found must carry a UiRect.
eng::Rect ScreenRectOf(eng::World& world, const char* path) {
    eng::Entity* e = world.FindPath(path);
    EXPECT_NE(e, nullptr) << path;
    return e ? e->Get<eng::UiRect>()->ScreenRect() : eng::Rect{};
}

// Takes the two widget rectangles from the engine's fifth frame, then counts green and bright
// pixels inside and just outside them in the picture of the same frame.
TEST_F(ViewerShot, MenuDrawsTheStartButtonAndTheLevelTextWhereTheirWidgetsAre) {
    const eng::Vec2 size(kWidth, kHeight);
    std::string script = "[]";
    auto host = Engine("Level 1", 5, script, size);
    eng::World& world = host->world();
    eng::Rect button = ScreenRectOf(world, "UI/MenuPage/StartButton");
    eng::Rect level = ScreenRectOf(world, "UI/MenuPage/LevelText");
    // A reference into the label itself, so `host` has to outlive it.
    const std::string& levelText = world.FindPath("UI/MenuPage/LevelText")->Get<eng::TextLabel>()->text;
    // With a start position of 0, rfind can match at the very beginning and nowhere else, which
    // makes this a prefix check.
    ASSERT_EQ(levelText.rfind("Level: ", 0), 0u) << levelText;
    // The rectangles must have real width before any share is measured: Share gives 0 for an empty
    // region, and 0 would satisfy the "less than" checks below.
    ASSERT_GT(button.width, 50);
    ASSERT_GT(level.width, 50);

    Picture pic;
    ASSERT_TRUE(Shoot("Level 1", 5, script, pic, size));

    // The button's green fills its rectangle and stops at its edges.
    auto green = [](Picture::Px p) { return p.g > p.r + 50 && p.g > p.b + 30; };
    float inset = 8;
    EXPECT_GT(pic.Share(button.x + inset, button.y + inset, button.x + button.width - inset,
                        button.y + button.height - inset, green),
              0.6);
    // The strips outside are 14 pixels deep and start 4 pixels off the edge, so blended edge
    // pixels do not count. For a button whose left edge is at x 100, the left strip covers x 82 to
    // 95.
    const float band = 14;
    struct Side {
        const char* name;
        float x0, y0, x1, y1;
    } outside[] = {
        {"left", button.x - band - 4, button.y, button.x - 4, button.y + button.height},
        {"right", button.x + button.width + 4, button.y, button.x + button.width + band + 4,
         button.y + button.height},
        {"below", button.x, button.y - band - 4, button.x + button.width, button.y - 4},
        {"above", button.x, button.y + button.height + 4, button.x + button.width,
         button.y + button.height + band + 4},
    };
    for (const Side& s : outside) EXPECT_LT(pic.Share(s.x0, s.y0, s.x1, s.y1, green), 0.02) << s.name;

    // The level's text: bright letters inside its rectangle, centred on it, none just above or below.
    auto bright = [](Picture::Px p) { return p.r > 170 && p.g > 170 && p.b > 170; };
    // Letters cover little of their rectangle, so 3% of bright pixels is enough here, while the
    // strips above and below must stay under 0.5%.
    EXPECT_GT(pic.Share(level.x, level.y, level.x + level.width, level.y + level.height, bright), 0.03);
    EXPECT_LT(pic.Share(level.x, level.y - 20, level.x + level.width, level.y - 4, bright), 0.005) << "below";
    EXPECT_LT(pic.Share(level.x, level.y + level.height + 4, level.x + level.width,
                        level.y + level.height + 20, bright),
              0.005)
        << "above";
    // The bounds start the wrong way round, 540 and -1, so if no bright pixel is found they stay
    // that way and the ASSERT_GE after the loop fails instead of a centre being worked out from
    // nothing.
    int minX = kWidth, maxX = -1;
    for (int y = int(level.y); y < int(level.y + level.height); ++y)
        for (int x = int(level.x); x < int(level.x + level.width); ++x)
            if (bright(pic.FromBottom(x, y))) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, minX);
    EXPECT_NEAR((minX + maxX) * 0.5, level.x + level.width * 0.5, 6) << "the text is centred on its widget";
}

// Projects points on and around each squad member to the screen, then looks in the picture for the
// soldiers' blue where a shirt should be and for its absence beside, above and below the figure.
TEST_F(ViewerShot, DuringARunTheSquadIsDrawnWhereTheCameraProjectsIt) {
    const eng::Vec2 size(kWidth, kHeight);
    // The click at frame 2 starts the run, and the drag moves 60 pixels to the right between
    // frames 40 and 60. The picture is taken at frame 90, 30 frames after the release.
    const std::string script = R"([{"frame": 2, "click": "StartButton"},
                                   {"frame": 40, "pointer": [270, 300], "button": 0, "state": "down"},
                                   {"frame": 50, "pointer": [330, 300]},
                                   {"frame": 60, "button": 0, "state": "up"}])";
    const uint64_t frame = 90;
    auto host = Engine("Level 1", frame, script, size);
    eng::World& world = host->world();
    ASSERT_GT(world.time().timeScale, 0) << "the run is on";
    ASSERT_NE(GameData::instance.Get(), nullptr);
    // Both lists are filled together, so index i means the same member in each. The right vector
    // turns the sideways probes with the figure, whichever way it faces.
    std::vector<eng::Vec3> members, rights;
    for (const eng::Ref<Player_Base>& m : GameData::instance->allPlayers)
        if (m.Get()) {
            members.push_back(m->transform().position());
            rights.push_back(m->transform().right());
        }
    ASSERT_FALSE(members.empty());

    // Probes in the world around each member (a figure 1.8 tall whose blue shirt, 0.38 wide,
    // runs from 1.05 to 1.45 above its feet), and whether the soldiers' blue should be drawn there.
    struct Probe {
        const char* where;
        // The x part is measured along the member's own right and the y part straight up from its
        // position. The z part is not read below.
        eng::Vec3 offset;
        bool blue;
    } probes[] = {{"lower body", {0, 1.15f, 0}, true},      {"upper body", {0, 1.35f, 0}, true},
                  {"under the feet", {0, -0.3f, 0}, false}, {"above the head", {0, 2.4f, 0}, false},
                  {"left", {-0.55f, 0.8f, 0}, false},       {"right", {0.55f, 0.8f, 0}, false}};
    struct Spot {
        std::string what;
        eng::Vec2 at;
        bool blue;
    };
    std::vector<Spot> spots;
    const eng::Camera* camera = world.mainCamera();
    for (size_t i = 0; i < members.size(); ++i)
        for (const Probe& p : probes) {
            // For a member at (2, 0, 10) whose right is (1, 0, 0), the "left" probe lands at
            // (1.45, 0.8, 10).
            eng::Vec3 point = members[i] + rights[i] * p.offset.x + eng::Vec3(0, p.offset.y, 0);
            // Tells whether the probe lies within 0.9 of another member, measured at the probe's
            // own height above that member. With a neighbour 1.0 away on the right, the "right"
            // probe at 0.55 is 0.45 from it and counts as near.
            bool nearOther = false;
            for (size_t j = 0; j < members.size(); ++j)
                nearOther = nearOther ||
                            (j != i && glm::distance(point, members[j] + eng::Vec3(0, p.offset.y, 0)) < 0.9f);
            // A neighbour's shirt may cover a spot that should be free of blue, so such probes are
            // dropped. Probes that expect blue stay, because a neighbour in front is blue as well.
            if (!p.blue && nearOther) continue;
            eng::Vec3 s = camera->WorldToScreenPoint(point);
            // A z above 0 means the point is in front of the camera. The 4 pixel margin keeps the
            // whole sample square, which reaches 2 pixels either way, inside the picture.
            if (s.z > 0 && s.x > 4 && s.x < size.x - 4 && s.y > 4 && s.y < size.y - 4)
                spots.push_back({"member " + std::to_string(i) + " " + p.where, {s.x, s.y}, p.blue});
        }
    // Without a minimum, a squad that is off screen would leave no spots and the pixel loop would
    // pass without looking at anything.
    ASSERT_GE(spots.size(), 6u) << "the squad is on screen";

    Picture pic;
    ASSERT_TRUE(Shoot("Level 1", frame, script, pic, size));
    // The soldiers' blue: little red, far more blue than green, whatever the light.
    auto soldier = [](Picture::Px p) { return p.b > 70 && p.r * 10 < p.b * 3 && p.g * 10 < p.b * 6; };
    for (const Spot& s : spots) {
        // The bounds are cut to whole pixels, so a spot at x 100.4 samples 98 to 102, giving a
        // square of 5 by 5. A blue spot then needs at least 16 of the 25 pixels blue, and the
        // others may have at most 4.
        double share = pic.Share(s.at.x - 2, s.at.y - 2, s.at.x + 3, s.at.y + 3, soldier);
        if (s.blue)
            EXPECT_GT(share, 0.6) << s.what << " at " << s.at.x << ", " << s.at.y;
        else
            EXPECT_LT(share, 0.2) << s.what << " at " << s.at.x << ", " << s.at.y;
    }
}

TEST_F(ViewerShot, SandboxDrawsItsDragBoxWhileTheButtonIsHeld) {
    const eng::Vec2 size(960, 540);
    // There is no "up" event, so the button is still held at frame 12 and the box is still there.
    // The drag from (380, 330) to (560, 200) spans 180 by 130 pixels, which is why the box must be
    // over 100 wide and 80 high.
    const std::string script = R"([{"frame": 5, "pointer": [380, 330], "button": 0, "state": "down"},
                                   {"frame": 7, "pointer": [450, 280]},
                                   {"frame": 9, "pointer": [560, 200]}])";
    const uint64_t frame = 12;
    auto host = Engine("Sandbox", frame, script, size);
    const eng::UiSystem* ui = host->world().system<eng::UiSystem>();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->guiBoxes().size(), 1u) << "one drag box while the button is held";
    const eng::GuiBoxRecord box = ui->guiBoxes().front();
    // Brings the recorded rectangle into the bottom-up pixels that FromBottom reads, so r.y is the
    // bottom edge and r.y + r.height the top one.
    eng::Rect r = eng::Gui::ToScreen(box.rect, size);
    ASSERT_GT(r.width, 100);
    ASSERT_GT(r.height, 80);

    Picture pic;
    ASSERT_TRUE(Shoot("Sandbox", frame, script, pic, size));
    eng::Color c = box.style.border;
    // The style's channels run from 0 to 1 and the picture's from 0 to 255, hence the scaling.
    // Each channel may be off by less than 40, and the alpha is not looked at.
    auto border = [c](Picture::Px p) {
        return std::abs(float(p.r) - c.r * 255) < 40 && std::abs(float(p.g) - c.g * 255) < 40 &&
               std::abs(float(p.b) - c.b * 255) < 40;
    };
    eng::Vec2 mid = r.center();
    // `at` is the middle of an edge and `outward` a unit step away from the box, so one loop can
    // test the four sides alike.
    struct Edge {
        const char* name;
        eng::Vec2 at, outward;
    } edges[] = {{"left", {r.x, mid.y}, {-1, 0}},
                 {"right", {r.x + r.width, mid.y}, {1, 0}},
                 {"bottom", {mid.x, r.y}, {0, -1}},
                 {"top", {mid.x, r.y + r.height}, {0, 1}}};
    for (const Edge& e : edges) {
        // The edge line is drawn within a pixel or two of where the box says it is.
        bool found = false;
        for (int d = -2; d <= 2 && !found; ++d) {
            eng::Vec2 p = e.at + e.outward * float(d);
            found = border(pic.FromBottom(int(p.x), int(p.y)));
        }
        EXPECT_TRUE(found) << e.name << " edge";
        // Looking 12 pixels to either side shows that the border is a thin line: a box filled with
        // the border's colour would fail inside, and one drawn too large would fail outside.
        eng::Vec2 out = e.at + e.outward * 12.0f, in = e.at - e.outward * 12.0f;
        EXPECT_FALSE(border(pic.FromBottom(int(out.x), int(out.y)))) << "outside the " << e.name << " edge";
        EXPECT_FALSE(border(pic.FromBottom(int(in.x), int(in.y)))) << "inside the " << e.name << " edge";
    }
}

TEST_F(ViewerShot, ABuildingBeingPlacedIsGreenWhereItFitsAndRedOverUnits) {
    const eng::Vec2 size(960, 540);
    struct Case {
        eng::Vec3 ground;
        bool blocked;
        const char* what;
    } cases[] = {{{22.5f, 0, 18.5f}, false, "open ground"}, {{6.5f, 0, 6.5f}, true, "over the units"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where that ground point is on screen, from the scene's camera as it starts.
        auto start = Engine("Sandbox", 1, "[]", size);
        eng::Vec3 px = start->world().mainCamera()->WorldToScreenPoint(c.ground);
        // The ground point was projected after frame 1, but the pointer goes there at frame 5, so
        // this relies on the camera standing still in between.
        std::string script = R"([{"frame": 3, "click": "Barracks"}, {"frame": 5, "pointer": [)" +
                             std::to_string(px.x) + ", " + std::to_string(px.y) + "]}]";
        const uint64_t frame = 12;
        auto host = Engine("Sandbox", frame, script, size);
        const BuildingPlacement* placer = host->world().FindFirst<BuildingPlacement>();
        ASSERT_NE(placer, nullptr);
        const eng::Entity* preview = placer->currentBuilding.Get();
        ASSERT_NE(preview, nullptr) << "the button started a placement";
        // Settles the placement's own verdict first. If the ground were not free or blocked as the
        // case says, the colour checks below would be testing the wrong case.
        ASSERT_EQ(placer->hitBuilding, c.blocked);
        eng::Vec3 mid = host->world().mainCamera()->WorldToScreenPoint(preview->transform().position() +
                                                                       eng::Vec3(0, 1.25f, 0));

        Picture pic;
        ASSERT_TRUE(Shoot("Sandbox", frame, script, pic, size));
        auto green = [](Picture::Px p) { return p.g > p.r + 60 && p.g > p.b + 40; };
        auto red = [](Picture::Px p) { return p.r > p.g + 80 && p.r > p.b + 60; };
        // The middle of the preview.
        double g = pic.Share(mid.x - 5, mid.y - 5, mid.x + 5, mid.y + 5, green);
        double r = pic.Share(mid.x - 5, mid.y - 5, mid.x + 5, mid.y + 5, red);
        // The sample is 10 by 10 pixels around a point 1.25 above the preview's position. More
        // than 70 must have the expected colour and fewer than 10 the other, so a mix of both
        // fails.
        if (c.blocked) {
            EXPECT_GT(r, 0.7);
            EXPECT_LT(g, 0.1);
        } else {
            EXPECT_GT(g, 0.7);
            EXPECT_LT(r, 0.1);
        }
    }
}

// The squad's bubble: amber ring-filled disc with white digits.
bool Amber(Picture::Px p) {
    // The low blue limit keeps this apart from White, which needs blue above 215, so no pixel
    // counts as both disc and digit.
    return p.r > 200 && p.g > 110 && p.g < 190 && p.b < 80;
}
bool White(Picture::Px p) {
    return p.r > 215 && p.g > 215 && p.b > 215;
}

TEST_F(ViewerShot, TheSquadBubbleShowsTheSquadsSizeOverItBeforeAndAfterAGate) {
    const eng::Vec2 size(kWidth, kHeight);
    // The autopilot's run passes a "+4" gate near frame 134.
    struct Moment {
        uint64_t frame;
        const char* when;
    } moments[] = {{100, "before the gate"}, {200, "after the gate"}};
    // Filled once per moment and compared after the loop. A failed ASSERT leaves the whole test,
    // so both entries exist when the last line reads them.
    std::vector<size_t> counts;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.when);
        auto host = Engine("Level 1", m.frame, "[]", size, true);
        eng::World& world = host->world();
        ASSERT_NE(GameData::instance.Get(), nullptr);
        size_t count = GameData::instance->allPlayers.size();
        counts.push_back(count);
        eng::Vec3 middle(0);
        for (const auto& ref : GameData::instance->allPlayers) middle += ref->transform().position();
        middle /= float(count);
        eng::Vec3 squadOnScreen = world.mainCamera()->WorldToScreenPoint(middle);

        Picture pic;
        std::string output;
        ASSERT_TRUE(Shoot("Level 1", m.frame, "[]", pic, size, true, &output));
        ShotReport report = ParseReport(output);
        ASSERT_FALSE(report.bubbles.empty()) << output;
        const ShotReport::Bubble& b = report.bubbles.front();
        EXPECT_EQ(b.text, std::to_string(count));
        // Over the squad: above its middle and not far to a side.
        EXPECT_GT(b.at.y, squadOnScreen.y);
        EXPECT_NEAR(b.at.x, squadOnScreen.x, size.x * 0.2f);
        // Drawn there: an amber disc with white digits inside, none of it past the screen's edges.
        float r = b.radius;
        // A square of half side 0.9 r lies about 90% inside the disc. Asking for 40% amber leaves
        // room for the digits.
        EXPECT_GT(
            pic.Share(b.at.x - r * 0.9f, b.at.y - r * 0.9f, b.at.x + r * 0.9f, b.at.y + r * 0.9f, Amber),
            0.4);
        EXPECT_GT(
            pic.Share(b.at.x - r * 0.6f, b.at.y - r * 0.5f, b.at.x + r * 0.6f, b.at.y + r * 0.5f, White),
            0.08);
        EXPECT_GE(b.at.x - r, 0);
        EXPECT_LE(b.at.x + r, size.x);
        // This strip runs from 1.6 to 2.4 radii right of the centre, beyond the disc, so amber
        // there would mean it is drawn larger than reported.
        EXPECT_LT(
            pic.Share(b.at.x + r * 1.6f, b.at.y - r * 0.5f, b.at.x + r * 2.4f, b.at.y + r * 0.5f, Amber),
            0.05)
            << "the disc ends where its radius says";
    }
    EXPECT_GT(counts[1], counts[0]) << "the gate grew the squad";
}

TEST_F(ViewerShot, TheProgressBarFillsAsTheSquadRunsTheTrack) {
    const eng::Vec2 size(kWidth, kHeight);
    auto cyan = [](Picture::Px p) { return p.b > 200 && p.g > 170 && p.r < 140; };
    std::vector<float> edges;
    for (uint64_t frame : {200u, 1200u}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        auto host = Engine("Level 1", frame, "[]", size, true);
        eng::World& world = host->world();
        const LevelProgress* progress = world.FindFirst<LevelProgress>();
        ASSERT_NE(progress, nullptr);
        eng::Rect bar = ScreenRectOf(world, "UI/HUDPage/Progress");
        // A bar 200 wide starting at x 100 with a share of 0.25 should be filled up to x 150.
        float expected = bar.x + bar.width * progress->Share();

        Picture pic;
        ASSERT_TRUE(Shoot("Level 1", frame, "[]", pic, size, true));
        // Along the bar's middle row: the fill's colour runs from the left end to the share's place.
        int y = int(bar.y + bar.height * 0.5f);
        // Starts at the bar's left end, so a bar with no fill reads as zero. Each cyan pixel moves
        // the edge to its right side. Gaps in the fill go unnoticed here, and the share check
        // below covers them.
        float edge = bar.x;
        for (int x = int(bar.x); x < int(bar.x + bar.width); ++x)
            if (cyan(pic.FromBottom(x, y))) edge = float(x + 1);
        EXPECT_NEAR(edge, expected, 6) << "share " << progress->Share();
        // The lower bound of bar.x + 6 keeps the region two pixels wide for a tiny share; an empty
        // region would give 0 and fail. With the bar at 100 and the fill expected to end at 103,
        // the columns 104 and 105 are measured.
        EXPECT_GT(
            pic.Share(bar.x + 4, bar.y + 3, std::max(bar.x + 6, expected - 6), bar.y + bar.height - 3, cyan),
            0.8);
        edges.push_back(edge);
    }
    EXPECT_GT(edges[1], edges[0] + 40) << "the bar moved on";
}

// Any phone's shape is filled, portrait 9:16 to beyond 9:21 and landscape: the game takes the whole
// window (no bars), the HUD keeps to the window's edges, whole and drawn, the meter's panel stays
// within 12% of the height and its labels at least 12 pixels high.
TEST_F(ViewerShot, EveryPhoneShapeIsFilledWithTheHudAtItsEdges) {
    const uint64_t frame = 200;
    const eng::Vec2 windows[] = {{390, 844}, {360, 800}, {540, 960}, {844, 390}, {1280, 720}};
    for (eng::Vec2 window : windows) {
        SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
        Picture pic;
        std::string output;
        ASSERT_TRUE(Shoot("Level 1", frame, "[]", pic, window, true, &output));
        ShotReport report = ParseReport(output);
        EXPECT_EQ(report.viewSize, window) << "the game takes the whole window";
        EXPECT_EQ(report.viewOrigin, eng::Vec2(0, 0));
        // Nearly black, as an unfilled margin would be. The scene may have dark pixels too, so the
        // limit is half of the strip and not zero.
        auto bar = [](Picture::Px p) { return p.r < 16 && p.g < 16 && p.b < 20; };
        float edge = window.y * 0.04f;
        EXPECT_LT(pic.Share(0, 0, window.x, edge, bar), 0.5) << "no bar below";
        EXPECT_LT(pic.Share(0, window.y - edge, window.x, window.y, bar), 0.5) << "no bar above";
        EXPECT_LT(pic.Share(0, 0, window.x * 0.04f, window.y, bar), 0.5) << "no bar on the left";

        auto host = Engine("Level 1", frame, "[]", window, true);
        eng::World& world = host->world();
        // The top pieces keep to the top edge, the meter to the bottom one.
        eng::Rect pause = ScreenRectOf(world, "UI/HUDPage/PauseButton");
        eng::Rect progress = ScreenRectOf(world, "UI/HUDPage/Progress");
        eng::Rect level = ScreenRectOf(world, "UI/HUDPage/LevelText");
        eng::Rect panel = ScreenRectOf(world, "UI/HUDPage/SuperPowerMeter/Panel");
        for (const eng::Rect& top : {pause, progress, level}) {
            EXPECT_GE(top.y + top.height, window.y * 0.9f);
            EXPECT_LE(top.y + top.height, window.y);
        }
        EXPECT_GE(pause.x + pause.width, window.x * 0.9f) << "the pause button in the upper right corner";
        EXPECT_LE(level.x, window.x * 0.1f) << "the level in the upper left corner";
        EXPECT_GE(panel.y, 0);
        EXPECT_LE(panel.y, window.y * 0.05f);
        // The half pixel allows for rounding: in a window 844 high the limit is 101.28 + 0.5.
        EXPECT_LE(panel.height, window.y * 0.12f + 0.5f) << "the meter's panel";
        EXPECT_EQ(world.FindPath("UI/HUDPage/LevelText")->Get<eng::TextLabel>()->text, "LEVEL 1");
        const char* buttons[] = {"WeightDropButton", "TimberDropButton", "MissileButton", "HellBladeButton",
                                 "BazookaButton"};
        for (const char* name : buttons) {
            SCOPED_TRACE(name);
            std::string path = std::string("UI/HUDPage/SuperPowerMeter/") + name;
            eng::Rect r = ScreenRectOf(world, path.c_str());
            ASSERT_GT(r.width, 20);
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.width, window.x);
            // Readable: the label's letters are at least 12 pixels high.
            const eng::Entity* label = world.FindPath(path + "/Label");
            eng::UiPlacement place;
            // `place` is read on the next line, so the test has to stop here if the label could
            // not be placed.
            ASSERT_TRUE(eng::PlaceOnScreen(*label, place));
            // Font size times the vertical scale gives the height in window pixels: a size of 24
            // at scale 0.5 is exactly 12 and passes.
            EXPECT_GE(label->Get<eng::TextLabel>()->fontSize * place.scale.y, 12.0f);
            // Drawn: its face is the button's colour (or its locked look) in its lower part.
            eng::Color c = world.FindPath(path)->Get<eng::Button>()->color;
            float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            // The locked look moves each channel three quarters of the way to grey, then darkens
            // it to 60%. For (1, 0.5, 0) the grey is 0.595 and the result about (0.42, 0.34,
            // 0.27).
            eng::Color locked{(c.r + (grey - c.r) * 0.75f) * 0.6f, (c.g + (grey - c.g) * 0.75f) * 0.6f,
                              (c.b + (grey - c.b) * 0.75f) * 0.6f, 1};
            auto near = [](Picture::Px p, eng::Color k) {
                return std::abs(float(p.r) - k.r * 255) < 30 && std::abs(float(p.g) - k.g * 255) < 30 &&
                       std::abs(float(p.b) - k.b * 255) < 30;
            };
            // Either look is accepted, because the test does not ask whether the power is unlocked
            // at this frame.
            auto face = [&](Picture::Px p) { return near(p, c) || near(p, locked); };
            EXPECT_GT(pic.Share(r.x + 3, r.y + 2, r.x + r.width - 3, r.y + r.height * 0.2f, face), 0.5);
        }
        ASSERT_FALSE(report.bubbles.empty());
        EXPECT_GT(report.bubbles.front().at.x, 0);
        EXPECT_LT(report.bubbles.front().at.x, window.x);
    }
}

// A world label belongs to its object: none is drawn pinned to the screen's edge or over the HUD,
// and none over another.
TEST_F(ViewerShot, WorldLabelsStayWithTheirObjectsAndApart) {
    const eng::Vec2 size(kWidth, kHeight);
    for (uint64_t frame : {100u, 500u, 1200u, 1700u}) {
        SCOPED_TRACE(frame);
        std::string output;
        Picture pic;
        ASSERT_TRUE(Shoot("Level 1", frame, "[]", pic, size, true, &output));
        ShotReport report = ParseReport(output);
        auto host = Engine("Level 1", frame, "[]", size, true);
        eng::Rect progress = ScreenRectOf(host->world(), "UI/HUDPage/ProgressBack");
        eng::Rect panel = ScreenRectOf(host->world(), "UI/HUDPage/SuperPowerMeter/Panel");
        // Where the world's labels project: a drawn label is centred on one of them, never moved.
        std::vector<eng::Vec2> anchors;
        std::vector<eng::TextLabel*> all;
        host->world().FindAll(all);
        for (const eng::TextLabel* l : all) {
            eng::Vec3 at = host->world().mainCamera()->WorldToScreenPoint(l->transform().position());
            // A label behind the camera has no place in the picture, so it must not serve as an
            // anchor that a drawn label could match by chance.
            if (at.z > 0) anchors.push_back({at.x, at.y});
        }
        for (size_t i = 0; i < report.labels.size(); ++i) {
            const eng::Rect& r = report.labels[i];
            eng::Vec2 c = r.center();
            bool onItsObject = std::any_of(anchors.begin(), anchors.end(), [&](eng::Vec2 a) {
                return std::abs(a.x - c.x) < 1.5f && std::abs(a.y - c.y) < 1.5f;
            });
            EXPECT_TRUE(onItsObject) << "label " << i << " at " << c.x << ", " << c.y << " is not pinned";
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.width, size.x);
            // Only the middle half of a label's height has to be clear. A label 20 high at y 100
            // counts from 105 to 115, so its outer quarters may reach over the panel or the top
            // bar.
            EXPECT_GE(r.y + r.height * 0.25f, panel.y + panel.height) << "clear of the meter";
            EXPECT_LE(r.y + r.height * 0.75f, progress.y) << "clear of the top bar";
            for (size_t j = i + 1; j < report.labels.size(); ++j) {
                const eng::Rect& o = report.labels[j];
                // Two labels are apart if one ends before the other begins, sideways or
                // vertically, again with the middle halves. Labels 20 high at y 100 and y 110 just
                // pass, since 115 meets 115.
                bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x ||
                             r.y + r.height * 0.75f <= o.y + o.height * 0.25f ||
                             o.y + o.height * 0.75f <= r.y + r.height * 0.25f;
                EXPECT_TRUE(apart) << "labels " << i << " and " << j;
            }
        }
    }
}

TEST_F(ViewerShot, TheWinPageShowsTheRunsFigures) {
    const eng::Vec2 size(kWidth, kHeight);
    // The first frame the win page is open on, once the autopilot has reached the finish.
    uint64_t frame = 8000;
    // The frame is passed by reference: Engine stops at the first frame after which the page is
    // open and writes its number back, so the shot below draws that same frame. If the page never
    // opens, it stays 8000 and the assertion that follows fails.
    auto host = Engine("Level 1", frame, "[]", size, true, [](eng::World& w) {
        const eng::Entity* page = w.FindPath("UI/WinPage");
        return page && page->activeInHierarchy();
    });
    eng::World& world = host->world();
    ASSERT_TRUE(world.FindPath("UI/WinPage")->activeInHierarchy()) << "the autopilot won within 8000 frames";
    const RunRecord* run = RunRecord::instance.Get();
    ASSERT_NE(run, nullptr);
    // With no kills, a counter that never counted would show the same text as a working one.
    ASSERT_GT(run->Kills(), 0);
    struct Figure {
        const char* name;
        std::string text;
    } figures[] = {{"Time", "TIME " + MinutesAndSeconds(run->Seconds())},
                   {"Kills", "KILLS " + std::to_string(run->Kills())},
                   {"Squad", "LARGEST SQUAD " + std::to_string(run->LargestSquad())},
                   {"Level", "LEVEL " + std::to_string(run->Level())}};

    Picture pic;
    ASSERT_TRUE(Shoot("Level 1", frame, "[]", pic, size, true));
    // Blue is not tested, which is how gold passes along with white.
    auto bright = [](Picture::Px p) { return p.r > 200 && p.g > 170; };  // white and gold texts
    for (const Figure& f : figures) {
        SCOPED_TRACE(f.name);
        std::string path = std::string("UI/WinPage/Figures/") + f.name;
        EXPECT_EQ(world.FindPath(path)->Get<eng::TextLabel>()->text, f.text);
        eng::Rect r = ScreenRectOf(world, path.c_str());
        // The text is drawn in the middle of its line, and the line's ends stay clear.
        double inner = pic.Share(r.x + r.width * 0.2f, r.y + r.height * 0.25f, r.x + r.width * 0.8f,
                                 r.y + r.height * 0.75f, bright);
        EXPECT_GT(inner, 0.05);
        EXPECT_LT(pic.Share(r.x, r.y, r.x + r.width * 0.08f, r.y + r.height, bright), 0.02);
    }
}

// The window's autopilot plays at the skill asked for, as the headless one does: a novice reacts
// later and drags slower than the average player, an expert sooner and faster, so early in the run
// (before either drag reaches the lane's edge) the squad stands elsewhere in the same frame.
TEST_F(ViewerShot, TheWindowsAutopilotPlaysAtTheSkillAsked) {
    const eng::Vec2 size(kWidth, kHeight);
    const uint64_t frame = 30;
    // Returns the raw pixels so that whole pictures can be compared. A failed shot is reported by
    // the EXPECT and, when the picture could not be read, gives an empty vector.
    auto shoot = [&](const std::string& extra) {
        Picture pic;
        EXPECT_TRUE(Shoot("Level 1", frame, "[]", pic, size, true, nullptr, extra));
        return pic.rgba;
    };
    const std::vector<uint8_t> plain = shoot(""), average = shoot("--skill average");
    ASSERT_FALSE(plain.empty());
    // The pictures must match byte for byte, so this also needs two separate runs of the same
    // frame to draw exactly the same. For the other skills one differing byte is enough.
    EXPECT_TRUE(plain == average) << "average is the default";
    EXPECT_TRUE(shoot("--skill novice") != plain);
    EXPECT_TRUE(shoot("--skill expert") != plain);
}

}  // namespace
