// Steering as the player sees it, through `squadrun shot` pictures: after a drag toward the
// screen's right the squad is drawn further right than without it, on the first straight (along z)
// and on the one after the corner (along x).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../test_host.h"
#include "app/harness/input_script.h"
#include "app/host/host.h"
#include "flow/game_data.h"
#include "picture.h"
#include "platform/core/camera.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "squad/player_base.h"
#include "squad/slide.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 540, kHeight = 960;

class SteeringShot : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        dir_ = fs::temp_directory_path() / ("squadrun-steer-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The picture of frame `frames`; empty when the shot failed.
    shot_picture::Picture Shoot(uint64_t frames, const std::string& script) {
        fs::path input = dir_ / "input.json", out = dir_ / "shot.png";
        std::ofstream(input) << script;
        // Mesa keeps allocations of its own to the end, which the leak checker would blame on us.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string cmd = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' " +
                          std::string(SQUADRUN_EXE) + " shot \"Test Track 1\" --frames " +
                          std::to_string(frames) + " --size " + std::to_string(kWidth) + "x" +
                          std::to_string(kHeight) + " --input " + input.string() + " --out " + out.string() +
                          " 2>&1";
        std::string output;
        EXPECT_EQ(shot_picture::RunCommand(cmd, output), 0) << output;
        shot_picture::Picture pic;
        EXPECT_TRUE(pic.Load(out)) << output;
        EXPECT_EQ(pic.width, kWidth);
        EXPECT_EQ(pic.height, kHeight);
        return pic;
    }

    // The same run in this process: the leader's screen point and the rig's state at that frame.
    struct Seen {
        eng::Vec3 leaderOnScreen{0};
        float yaw = 0;
        bool inCorner = true;
    };
    Seen Engine(uint64_t frames, const std::string& script) {
        app::Host host;
        EXPECT_TRUE(test_host::Start(host, "Test Track 1", eng::Vec2(kWidth, kHeight)));
        std::string error;
        app::InputScript input;
        EXPECT_TRUE(input.Load(script, "input.json", error)) << error;
        for (uint64_t f = 1; f <= frames; ++f) {
            host.world().input().BeginFrame();
            EXPECT_TRUE(input.Apply(f, host.world(), host.loader().ids(), error)) << error;
            host.Step();
        }
        Seen seen;
        const Player_Base* leader = GameData::instance->allPlayers.at(0).Get();
        seen.leaderOnScreen = host.world().mainCamera()->WorldToScreenPoint(leader->transform().position());
        const eng::Entity* rig = host.world().FindByName("Rig");
        seen.yaw = rig->transform().eulerAngles().y;
        seen.inCorner = rig->Get<Slide>()->isInInterSection;
        return seen;
    }

    fs::path dir_;
};

// The mean x of the soldiers' blue in a band of rows around `y` (engine pixels, from the bottom).
double SquadX(const shot_picture::Picture& pic, float y) {
    double sum = 0;
    int count = 0;
    for (int row = std::max(0, int(y) - 80); row < std::min(kHeight, int(y) + 120); ++row)
        for (int x = 0; x < kWidth; ++x) {
            shot_picture::Picture::Px p = pic.FromBottom(x, row);
            if (p.b > 70 && p.r * 10 < p.b * 3 && p.g * 10 < p.b * 6) {
                sum += x;
                ++count;
            }
        }
    EXPECT_GT(count, 100) << "the squad is in the picture near y " << y;
    return count ? sum / count : 0;
}

TEST_F(SteeringShot, ARightDragDrawsTheSquadFurtherRightOnBothAxes) {
    const struct {
        const char* straight;
        int drag;
        uint64_t shot;
        float yaw;  // the rig faces the camera: 180 runs along +z, 270 along +x
    } rows[] = {{"first, along z", 40, 80, 180}, {"after the corner, along x", 640, 690, 270}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.straight);
        const std::string start = R"([{"frame": 2, "click": "StartButton"})";
        const std::string d = std::to_string(row.drag);
        const std::string plain = start + "]";
        const std::string dragged = start + R"(, {"frame": )" + d +
                                    R"(, "pointer": [270, 300], "button": 0, "state": "down"},
            {"frame": )" + std::to_string(row.drag + 1) +
                                    R"(, "pointer": [400, 300]},
            {"frame": )" + std::to_string(row.drag + 2) +
                                    R"(, "pointer": [530, 300]},
            {"frame": )" + std::to_string(row.drag + 3) +
                                    R"(, "button": 0, "state": "up"}])";
        const Seen before = Engine(row.shot, plain), after = Engine(row.shot, dragged);
        ASSERT_FALSE(before.inCorner);
        EXPECT_NEAR(before.yaw, row.yaw, 1e-2f);
        EXPECT_GT(after.leaderOnScreen.x, before.leaderOnScreen.x + 40)
            << "the camera sees the leader further right";

        const shot_picture::Picture plainPic = Shoot(row.shot, plain), draggedPic = Shoot(row.shot, dragged);
        ASSERT_FALSE(plainPic.rgba.empty());
        ASSERT_FALSE(draggedPic.rgba.empty());
        const double x0 = SquadX(plainPic, before.leaderOnScreen.y);
        const double x1 = SquadX(draggedPic, after.leaderOnScreen.y);
        EXPECT_GT(x1, x0 + 40) << "the squad's pixels lie right of where they were";
        EXPECT_NEAR(x0, before.leaderOnScreen.x, 30) << "the blue measured is the squad";
        EXPECT_NEAR(x1, after.leaderOnScreen.x, 30);
    }
}

}  // namespace
