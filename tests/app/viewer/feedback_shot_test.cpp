// The window answers the run where it happens, in pictures through `squadrun shot`: the first
// level's steering hand until the first drag, a gate's popup at the squad with the bubble swelling,
// a trap's loss as a "-N" with red flashes where the members fell, and the lose page naming the trap.
#include <gtest/gtest.h>

#include "flow/game_data.h"
#include "platform/core/camera.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text_label.h"
#include "shot_fixture.h"
#include "squad/player_base.h"
#include "ui/run_cues.h"
#include "ui/steer_hint.h"

namespace {

using shot_test::ParseReport;
using shot_test::Picture;
using shot_test::ShotReport;

class FeedbackShot : public shot_test::ShotFixture {};

const eng::Vec2 kSize(540, 960);
const std::string kStart = R"([{"frame": 2, "click": "StartButton"}])";
// Into the "+3" gate on the left, then back so the squad's front runs over the trap in the lane.
const std::string kIntoTheTrap = R"([{"frame": 2, "click": "StartButton"},
    {"frame": 10, "pointer": [540, 900], "button": 0, "state": "down"}, {"frame": 30, "pointer": [80, 900]},
    {"frame": 50, "button": 0, "state": "up"},
    {"frame": 160, "pointer": [540, 900], "button": 0, "state": "down"}, {"frame": 175, "pointer": [720, 900]},
    {"frame": 190, "button": 0, "state": "up"}])";

bool Red(Picture::Px p) {
    return p.r > 200 && p.g < 110 && p.b < 100;
}
bool Bright(Picture::Px p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}

TEST_F(FeedbackShot, TheFirstLevelShowsTheSteeringHandUntilTheFirstDrag) {
    auto host = Engine("Level 1", 40, kStart, kSize);
    ASSERT_TRUE(SteerHint::instance && SteerHint::instance->Shown());
    eng::Rect text = host->world().FindPath("UI/HUDPage/SteerHint/Hint")->Get<eng::UiRect>()->ScreenRect();
    Picture pic;
    std::string output;
    ASSERT_TRUE(Shoot("Level 1", 40, kStart, pic, kSize, false, &output));
    ShotReport report = ParseReport(output);
    ASSERT_TRUE(report.hand.has_value()) << output;
    // The hand moves under the text, within its width.
    EXPECT_GT(report.hand->x, text.x);
    EXPECT_LT(report.hand->x, text.x + text.width);
    EXPECT_LT(report.hand->y, text.y);
    auto skin = [](Picture::Px p) { return p.r > 220 && p.g > 180 && p.g < 235 && p.b > 140 && p.b < 200; };
    float u = kSize.y * 0.01f;
    EXPECT_GT(pic.Share(report.hand->x - u * 2, report.hand->y - u * 6, report.hand->x + u * 3,
                        report.hand->y - u * 1, skin),
              0.15)
        << "a hand is drawn below the touch";
    const double letters = pic.Share(text.x, text.y, text.x + text.width, text.y + text.height, Bright);
    EXPECT_GT(letters, 0.04) << "DRAG TO STEER";

    // After the autopilot's first drags the hint is gone.
    Picture later;
    ASSERT_TRUE(Shoot("Level 1", 200, "[]", later, kSize, true, &output));
    EXPECT_FALSE(ParseReport(output).hand.has_value());
    EXPECT_LT(later.Share(text.x, text.y, text.x + text.width, text.y + text.height, Bright), letters * 0.5);
}

TEST_F(FeedbackShot, AGatePopsItsNumberOverTheSquadAndTheBubbleSwells) {
    // The frame the autopilot passes its first good gate, and that gate's text.
    const uint64_t before = RunCues::LastSequence();
    std::string text;
    uint64_t passed = 600;
    Engine("Level 1", passed, "[]", kSize, true, [&](eng::World&) {
        for (const Cue& c : RunCues::Since(before))
            if (c.kind == CueKind::GateGood) text = c.text;
        return !text.empty();
    });
    ASSERT_FALSE(text.empty()) << "no good gate in " << passed << " frames";
    struct Moment {
        uint64_t frame;
        bool popup;
    } moments[] = {{passed + 6, true}, {passed + 126, false}};
    std::vector<float> radii;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.frame);
        Picture pic;
        std::string output;
        ASSERT_TRUE(Shoot("Level 1", m.frame, "[]", pic, kSize, true, &output));
        ShotReport report = ParseReport(output);
        ASSERT_FALSE(report.bubbles.empty());
        radii.push_back(report.bubbles.front().radius);
        const ShotReport::Popup* plus = nullptr;
        for (const auto& p : report.popups)
            if (p.text == text) plus = &p;
        if (!m.popup) {
            EXPECT_EQ(plus, nullptr) << "faded";
            continue;
        }
        ASSERT_NE(plus, nullptr) << output;
        const auto& bubble = report.bubbles.front();
        EXPECT_GT(plus->at.y, bubble.at.y) << "above the squad's bubble";
        EXPECT_NEAR(plus->at.x, bubble.at.x, kSize.x * 0.25f);
        auto green = [](Picture::Px p) { return p.g > 200 && p.r < 170 && p.b < 170; };
        float u = kSize.y * 0.01f;
        EXPECT_GT(pic.Share(plus->at.x - u * 4, plus->at.y - u * 2.5f, plus->at.x + u * 4,
                            plus->at.y + u * 2.5f, green),
                  0.08)
            << "the popup's green digits";
    }
    EXPECT_GT(radii[0], radii[1] * 1.15f) << "the bubble swells as the gate is passed";
}

TEST_F(FeedbackShot, ATrapsLossRisesAsANumberWithRedFlashesWhereTheMembersFell) {
    // The frame the trap takes its first members, the leader not yet.
    uint64_t fell = 900;
    size_t squad = 0;
    auto host = Engine(
        "Level 2", fell, kIntoTheTrap, kSize, false,
        [&](eng::World&) {
            size_t n = GameData::instance ? GameData::instance->allPlayers.size() : 0;
            bool dropped = squad > 1 && n < squad;
            squad = std::max(squad, n);
            return dropped;
        },
        2);
    ASSERT_GT(squad, 2u) << "the gate gave the squad members to lose";
    // A few frames on, the squad's front has run over the trap, the leader not yet.
    const uint64_t frame = fell + 8;
    host = Engine("Level 2", frame, kIntoTheTrap, kSize, false, 2);
    ASSERT_EQ(GameData::instance->allPlayers.size(), 1u) << "three of four fell";
    eng::Vec3 trap = host->world().FindPath("Trap")->transform().position();
    eng::Vec3 atTrap = host->world().mainCamera()->WorldToScreenPoint(trap + eng::Vec3(0, 0.8f, 0));

    Picture pic;
    std::string output;
    ASSERT_TRUE(
        Shoot("Level 2", frame, kIntoTheTrap, pic, kSize, false, &output, "--save " + SaveWithLevel(2)));
    ShotReport report = ParseReport(output);
    const ShotReport::Popup* loss = nullptr;
    for (const auto& p : report.popups)
        if (!p.text.empty() && p.text[0] == '-') loss = &p;
    ASSERT_NE(loss, nullptr) << output;
    EXPECT_GE(std::atoi(loss->text.c_str() + 1), 3) << loss->text;
    float u = kSize.y * 0.01f;
    EXPECT_GT(
        pic.Share(loss->at.x - u * 4, loss->at.y - u * 2.5f, loss->at.x + u * 4, loss->at.y + u * 2.5f, Red),
        0.06);
    // Red flashes around the trap, where the three members were (one flash alone covers about 0.02).
    EXPECT_GT(pic.Share(atTrap.x - u * 12, atTrap.y - u * 8, atTrap.x + u * 12, atTrap.y + u * 8, Red), 0.06);
}

TEST_F(FeedbackShot, TheLosePageNamesTheTrap) {
    const uint64_t frame = 700;
    auto host = Engine("Level 2", frame, kStart, kSize, false, 2);
    const eng::Entity* cause = host->world().FindPath("UI/LosePage/Cause");
    ASSERT_TRUE(cause && cause->activeInHierarchy());
    ASSERT_EQ(cause->Get<eng::TextLabel>()->text, "KILLED BY A TRAP");
    eng::Rect r = cause->Get<eng::UiRect>()->ScreenRect();
    Picture pic;
    ASSERT_TRUE(Shoot("Level 2", frame, kStart, pic, kSize, false, nullptr, "--save " + SaveWithLevel(2)));
    auto salmon = [](Picture::Px p) { return p.r > 200 && p.g > 100 && p.g < 180 && p.b > 70 && p.b < 160; };
    EXPECT_GT(pic.Share(r.x + r.width * 0.15f, r.y + r.height * 0.2f, r.x + r.width * 0.85f,
                        r.y + r.height * 0.8f, salmon),
              0.05)
        << "the cause is written on the page";
}

}  // namespace
