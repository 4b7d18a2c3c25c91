// The figures in the window's pictures, through `squadrun shot` on small scenes of their own:
// a side view of characters on a light background, each in its own column of the picture.
#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/host/host.h"
#include "shot_picture.h"

namespace {

namespace fs = std::filesystem;
using shot_picture::Box;
using shot_picture::Find;
using shot_picture::Picture;
using shot_picture::Shoot;
constexpr int kWidth = 960, kHeight = 540;

// The obstacles' green, which no figure wears.
bool Green(Picture::Px p) {
    return 2 * p.g > 3 * p.r + 20 && 2 * p.g > 3 * p.b + 20;
}
// The shirts, trousers and skin of figures: coloured, where background, shadows, boots and guns are grey.
bool Coloured(Picture::Px p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40 && !Green(p);
}

class FigureShot : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("squadrun-figures-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // SQUADRUN_KEEP_SHOTS=1 keeps the scenes and pictures, to look at.
    void TearDown() override {
        if (!std::getenv("SQUADRUN_KEEP_SHOTS")) fs::remove_all(dir_);
    }

    // A scene of those objects (JSON object texts) seen from the side by a camera at that height
    // and distance, on a light grey background.
    fs::path Scene(const std::string& name, const std::string& objects, float camY = 1.0f, float camZ = -7) {
        fs::path file = dir_ / (name + ".json");
        std::ofstream(file) << R"({ "include": ["templates/soldiers.json", "templates/enemies.json"],
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, )"
                            << camY << ", " << camZ << R"(],
      "components": [ { "type": "Camera", "fieldOfView": 40, "backgroundColor": [0.9, 0.9, 0.9, 1] } ] },
    { "name": "GameData", "components": [ { "type": "GameData", "gunsPrefabs": [ { "template": "Pistol" },
      { "template": "Rifle" }, { "template": "Uzi" }, { "template": "Bazooka" }, { "template": "MineGun" } ] } ] },
    )" << objects << "\n  ]\n}\n";
        return file;
    }
    // A picture's file beside the scenes, by its frame.
    fs::path Out(int frame) {
        return dir_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                       std::to_string(frame) + ".png");
    }
    static std::string Path(const fs::path& p) { return p.string(); }
    fs::path dir_;
};

// A member in its run, facing along +x so that its legs swing across the picture and its gun
// hand is on the camera's side.
std::string Member(float x, const std::string& gun = "Rifle", const std::string& state = "Run") {
    std::ostringstream s;
    s << R"({ "template": "FollowerSoldier", "position": [)" << x
      << R"(, 0, 0], "rotation": [0, -90, 0], "override": { "Follower.acitveGun": ")" << gun
      << R"(", "Animator.defaultState": ")" << state << R"(" } })";
    return s.str();
}

TEST_F(FigureShot, AMemberMidRunHasItsLegsApartAndTheyMove) {
    fs::path scene = Scene("run", Member(0));
    // The run clip lasts 0.8 s (48 frames): its stride at the start and a quarter later, when
    // the legs pass each other (in a side view the two halves of the clip look alike).
    Picture a, b;
    ASSERT_TRUE(Shoot(Path(scene), Out(1), 1, kWidth, kHeight, a));
    ASSERT_TRUE(Shoot(Path(scene), Out(12), 12, kWidth, kHeight, b));
    Box body = Find(a, 0, kWidth, Coloured);
    ASSERT_FALSE(body.empty());
    // The legs: the lower half of the figure.
    int legsTop = body.y0 + body.height() / 2, differ = 0, legs = 0;
    for (int y = legsTop; y <= body.y1; ++y)
        for (int x = body.x0 - 40; x <= body.x1 + 40; ++x) {
            bool inA = Coloured(a.FromTop(x, y)), inB = Coloured(b.FromTop(x, y));
            legs += inA ? 1 : 0;
            differ += inA != inB ? 1 : 0;
        }
    EXPECT_GT(differ, legs / 3) << "the legs' pixels of two moments of the run differ";
    // Apart: the feet span more than a standing figure's width.
    Box feet = Find(a, body.x0, body.x1 + 1, Coloured, legsTop + body.height() / 4, body.y1 + 1);
    EXPECT_GT(feet.width(), body.height() / 3) << "a stride, not two legs side by side";
}

TEST_F(FigureShot, MembersHoldTheirGunsToldApartByShape) {
    const char* guns[] = {"Pistol", "Rifle", "Uzi", "Bazooka", "Min"};
    std::string objects;
    // Side by side, 2.4 apart, each gun reaching to the right of its member: the camera 10 away
    // shows 74 pixels a unit.
    auto at = [](int i) { return -4.8f + 2.4f * float(i); };
    for (int i = 0; i < 5; ++i) objects += (i ? ",\n" : "") + Member(at(i), guns[i], "Idle");
    Picture pic;
    ASSERT_TRUE(Shoot(Path(Scene("guns", objects, 1.0f, -10)), Out(30), 30, kWidth, kHeight, pic));
    auto metal = [](Picture::Px p) {
        return std::max({p.r, p.g, p.b}) < 80 && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 18;
    };
    auto olive = [](Picture::Px p) { return p.g > p.r + 8 && p.g > p.b + 25 && p.g < 150; };
    auto brass = [](Picture::Px p) { return p.r > 120 && p.g > 90 && p.b < 80 && p.r > p.b + 70; };
    int width[5] = {};
    for (int i = 0; i < 5; ++i) {
        int x0 = int(kWidth / 2 + (at(i) - 0.9f) * 74.2f), x1 = int(kWidth / 2 + (at(i) + 1.5f) * 74.2f);
        Box body = Find(pic, x0, x1, Coloured);
        ASSERT_FALSE(body.empty()) << guns[i];
        // The gun: what is not the figure's colour at the height of its hands, between shoulders
        // and belt.
        Box gun = Find(
            pic, x0, x1, [&](Picture::Px p) { return metal(p) || olive(p) || brass(p); },
            body.y0 + body.height() * 10 / 100, body.y0 + body.height() * 45 / 100);
        EXPECT_GT(gun.count, 8) << guns[i] << ": no gun in the hands";
        width[i] = gun.empty() ? 0 : gun.width();
        EXPECT_EQ(Find(pic, x0, x1, olive).count > 30, i == 3) << guns[i] << ": only the bazooka is olive";
        EXPECT_EQ(Find(pic, x0, x1, brass).count > 10, i == 4)
            << guns[i] << ": only the mine gun has its drum";
    }
    EXPECT_GT(width[1], width[0] * 3 / 2) << "the rifle is longer than the pistol";
    EXPECT_GT(width[3], width[1]) << "the bazooka is longer than the rifle";
    EXPECT_GT(width[1], width[2]) << "the uzi is short";
}

TEST_F(FigureShot, ADyingGruntFallsAndLiesDown) {
    fs::path scene = Scene("die", R"({ "template": "Grunt", "position": [0, 0, 0], "rotation": [0, 90, 0],
                                       "override": { "Animator.defaultState": "Die" } })");
    Picture start, end;
    ASSERT_TRUE(Shoot(Path(scene), Out(1), 1, kWidth, kHeight, start));
    ASSERT_TRUE(Shoot(Path(scene), Out(90), 90, kWidth, kHeight, end));  // the clip (1 s) is over
    Box standing = Find(start, 0, kWidth, Coloured), lying = Find(end, 0, kWidth, Coloured);
    ASSERT_FALSE(standing.empty());
    ASSERT_FALSE(lying.empty());
    EXPECT_GT(standing.height(), standing.width() * 2) << "up at the start";
    EXPECT_LT(lying.height() * 2, lying.width()) << "flat at the end";
    EXPECT_LT(lying.height() * 3, standing.height());
    EXPECT_NEAR(lying.y1, standing.y1, standing.height() / 8) << "on the ground where it stood";
}

TEST_F(FigureShot, AVaultClearsItsObstacleAndASlidePassesUnderItsBar) {
    // A low wall behind the vaulting member, a bar behind the sliding one, both green.
    std::string objects = Member(-2, "Rifle", "Vault") + ",\n" + Member(2, "Rifle", "RunningSlide") + R"(,
    { "name": "Wall", "position": [-2, 0, 1.5], "components": [ { "type": "MeshRenderer", "size": [2.5, 0.7, 0.4],
      "center": [0, 0.35, 0], "color": [0.1, 0.8, 0.1, 1] } ] },
    { "name": "Bar", "position": [2, 1.2, 1.5], "components": [ { "type": "MeshRenderer", "size": [2.5, 0.15, 0.15],
      "color": [0.1, 0.8, 0.1, 1] } ] })";
    fs::path scene = Scene("parkour", objects);
    Picture start, pic;
    ASSERT_TRUE(Shoot(Path(scene), Out(1), 1, kWidth, kHeight, start));  // both still upright
    ASSERT_TRUE(
        Shoot(Path(scene), Out(33), 33, kWidth, kHeight, pic));  // the middle of both moves (1 s clips)
    int half = kWidth / 2;
    Box wall = Find(pic, 0, half, Green), vaulter = Find(pic, 0, half, Coloured);
    Box bar = Find(pic, half, kWidth, Green), slider = Find(pic, half, kWidth, Coloured);
    Box standing = Find(start, half, kWidth, Coloured);
    ASSERT_FALSE(wall.empty());
    ASSERT_FALSE(bar.empty());
    ASSERT_FALSE(vaulter.empty());
    ASSERT_FALSE(slider.empty());
    EXPECT_LT(vaulter.y1, wall.y0 + 4) << "the vaulting member is above the wall's top";
    EXPECT_LT(standing.y0, bar.y0) << "upright, the member would not pass under the bar";
    EXPECT_GT(slider.y0, bar.y1) << "the sliding member is below the bar";
}

TEST_F(FigureShot, TheTitanIsLargerThanAGruntByItsTemplatesScale) {
    std::ifstream in(app::DefaultContentDir() / "templates/enemies.json");
    nlohmann::json enemies = nlohmann::json::parse(in);
    float scale = enemies["templates"]["Titan"]["scale"][1].get<float>();
    ASSERT_GT(scale, 1.2f);
    fs::path scene =
        Scene("sizes", R"({ "template": "Grunt", "position": [-2.5, 0, 0], "rotation": [0, 90, 0] },
    { "template": "Titan", "position": [2, 0, 0], "rotation": [0, 90, 0] })",
              1.8f, -10);
    Picture pic;
    ASSERT_TRUE(Shoot(Path(scene), Out(20), 20, kWidth, kHeight, pic));
    // Each by its own colours (helmet to trousers), so the titan's red health bar is left out.
    auto red = [](Picture::Px p) { return p.r > 2 * p.g + 20 && p.r > 2 * p.b + 20; };
    auto purple = [](Picture::Px p) { return 10 * p.b > 14 * p.g + 80 && 10 * p.r > 12 * p.g + 50; };
    Box grunt = Find(pic, 0, kWidth / 2, red), titan = Find(pic, kWidth / 2, kWidth, purple);
    ASSERT_FALSE(grunt.empty());
    ASSERT_FALSE(titan.empty());
    EXPECT_NEAR(double(titan.height()) / grunt.height(), scale, scale * 0.12);
}

TEST_F(FigureShot, TheFrameAsksTheGlNothingAndDrawsInFewCalls) {
    Picture pic;
    nlohmann::json report;
    // Level 5 in a fight, the whole squad and its enemies on screen.
    ASSERT_TRUE(Shoot("Level 5", dir_ / "level5.png", 1500, 540, 960, pic, &report, "--autopilot"));
    ASSERT_TRUE(report.is_object());
    EXPECT_GT(report.value("figures", 0), 10);
    EXPECT_LE(report.value("drawCalls", 1000), 60);
    if (!report.contains("glQueries")) GTEST_SKIP() << "only debug builds count the GL's queries";
    EXPECT_GT(report.value("glQueriesSettingUp", 0), 0) << "the count counts: setting up checks its shaders";
    EXPECT_EQ(report["glQueries"].get<int>(), 0) << "a query waits for the GPU";
}

}  // namespace
