// The runner's harness scenarios on the shipped levels: each level opens on its menu with the game
// stopped, starts from the start button, steers by drag, pauses and resumes, turns its corners and,
// played by the autopilot, ends on the win page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flow/save_or_load_manager.h"
#include "platform/persist/save_file.h"
#include "runner_harness.h"

namespace runner_harness {
namespace {

constexpr const char* kDiff = "Rig:Slide.diff";
constexpr const char* kCorner = "Rig:Slide.isInInterSection";
constexpr const char* kHeading = "Rig:rotation";

class LevelScenario : public RunnerHarness {
  protected:
    // A save file whose stored level is `level`, so the level's own scene goes on.
    std::filesystem::path SaveAt(int level) {
        const std::filesystem::path save = dir_ / ("save-" + std::to_string(level) + ".db");
        std::filesystem::remove(save);
        eng::SaveFile file(save);
        EXPECT_TRUE(file.Save(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag), level));
        return save;
    }
};

TEST_F(LevelScenario, EachLevelStartsOnItsMenuAndSteersPausesAndResumes) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("Level " + std::to_string(level));
        // Start at 10, drag right across a tenth of the screen, pause at 60 and resume at 90.
        Json script = Json::array({Click(10, "StartButton"), Pointer(20, 540, 900), Press(20, true)});
        for (int i = 1; i <= 6; ++i) script.push_back(Pointer(20 + i, static_cast<float>(540 + 18 * i), 900));
        script.push_back(Press(30, false));
        script.push_back(Click(60, "PauseButton"));
        script.push_back(Click(90, "ResumeButton"));
        const Outcome run = PlayScene("Level " + std::to_string(level), script, 120,
                                      {kTimeScale, kMenu, kPause, kStarted, kDiff}, 1, SaveAt(level));
        EXPECT_TRUE(run.scenes.empty()) << "the stored level's scene goes on";
        EXPECT_EQ(run.At(5, kMenu), true);
        EXPECT_EQ(run.At(5, kTimeScale), 0) << "the menu stops the game";
        EXPECT_EQ(run.At(5, kStarted), false);
        EXPECT_EQ(run.At(15, kStarted), true);
        EXPECT_EQ(run.At(15, kMenu), false);
        EXPECT_EQ(run.At(15, kTimeScale), 1);
        EXPECT_EQ(run.At(19, kDiff), 0);
        EXPECT_NE(run.At(30, kDiff), 0) << "the drag moved the squad sideways";
        EXPECT_EQ(run.At(70, kPause), true);
        EXPECT_EQ(run.At(70, kTimeScale), 0);
        EXPECT_EQ(run.At(100, kPause), false);
        EXPECT_EQ(run.At(100, kTimeScale), 1);
        for (const Json& log : run.logs) EXPECT_NE(log.value("log", ""), "error") << log.dump();
    }
}

// Yaw of a watched rotation (Euler degrees), folded into [0, 360).
float Yaw(const Json& rotation) {
    const float y = rotation[1].get<float>();
    return std::fmod(std::fmod(y, 360.0f) + 360.0f, 360.0f);
}

TEST_F(LevelScenario, PlayedByTheAutopilotEachLevelTurnsItsCornersAndEndsOnTheWinPage) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("Level " + std::to_string(level));
        const int frames = 60 * 150;
        const Outcome run = PlayScene("Level " + std::to_string(level), Json::array(), frames,
                                      {kCorner, kHeading}, 10, SaveAt(level), true);
        // Each corner: the rig rides the turner, and leaves it a quarter turn round.
        int corners = 0;
        bool inCorner = false;
        float before = 0, last = 0;
        for (const auto& [frame, w] : run.watch) {
            const bool now = w.at(kCorner).get<bool>();
            if (now && !inCorner) before = last;  // the heading on the straight before it
            last = Yaw(w.at(kHeading));
            if (!now && inCorner) {
                ++corners;
                float turned = std::fabs(Yaw(w.at(kHeading)) - before);
                turned = std::min(turned, 360 - turned);
                EXPECT_NEAR(turned, 90, 1) << "corner " << corners << " at frame " << frame;
            }
            inCorner = now;
        }
        EXPECT_GE(corners, 2) << "every level has two corners or more";
        // The autopilot presses next at once, so the win shows as the next level's scene.
        const std::string next = "Level " + std::to_string(level + 1);
        // A level handing over to itself at its start reloads it: that shows as a line too.
        const std::string played = "Level " + std::to_string(level);
        auto first = std::find_if(run.scenes.begin(), run.scenes.end(),
                                  [&](const Json& line) { return line.value("scene", "") != played; });
        ASSERT_NE(first, run.scenes.end()) << "no win: the level never handed over";
        EXPECT_EQ(first->value("scene", ""), next);
    }
}

// The first level is not won by a player who only presses start: the gates and hostages stand
// off the middle of the lane, and a squad of one does not outlast the enemies. Steered by the
// autopilot, the same level is won.
TEST_F(LevelScenario, TheFirstLevelNeedsSteering) {
    constexpr int kFrames = 60 * 150;
    const Outcome idle = PlayScene("Level 1", Json::array({Click(10, "StartButton")}), kFrames,
                                   {kWin, kSquad, kStarted}, 60, SaveAt(1));
    EXPECT_EQ(idle.At(60, kStarted), true) << "the start button was pressed";
    int peak = 0;
    for (const auto& [frame, w] : idle.watch) {
        EXPECT_EQ(w.at(kWin), false) << "won without steering at frame " << frame;
        peak = std::max(peak, w.at(kSquad).get<int>());
    }
    EXPECT_LE(peak, 2) << "the middle of the lane passes no gate and no hostage";

    const Outcome steered = PlayScene("Level 1", Json::array(), kFrames, {kSquad}, 60, SaveAt(1), true);
    const bool won = std::any_of(steered.scenes.begin(), steered.scenes.end(),
                                 [](const Json& line) { return line.value("scene", "") == "Level 2"; });
    EXPECT_TRUE(won) << "the autopilot wins the first level and goes on to the second";
    int steeredPeak = 0;
    for (const auto& [frame, w] : steered.watch)
        if (w.at(kSquad).is_number()) steeredPeak = std::max(steeredPeak, w.at(kSquad).get<int>());
    EXPECT_GE(steeredPeak, 10);
}

}  // namespace
}  // namespace runner_harness
