// Whole runs of the test track ("Test Track 1") through the run harness, played with scripted input from
// the menu to the end page: one steered through the two good gates, past the hazards and parkour,
// round the corner and over the finish line to the win page; one steered into the trap, which kills
// the leader and ends on the lose page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_harness.h"

namespace {

using runner_harness::Json;
using runner_harness::kHud;
using runner_harness::kLose;
using runner_harness::kMenu;
using runner_harness::kRig;
using runner_harness::kSquad;
using runner_harness::kStarted;
using runner_harness::kTimeScale;
using runner_harness::kWin;
using runner_harness::Outcome;

constexpr const char* kFinal = "gm:GameManager.isFinalStage";
constexpr const char* kEnemies = "data:GameData.allEnemies.count";
constexpr const char* kPoint = "spawnManager:SpawnManager.currentSpawnPointIndex";
constexpr const char* kFormation = "formation:Formation.CurrentFormation";
constexpr const char* kMeter = "UI/HUDPage/SuperPowerMeter/Bar:Slider.value";

class RunnerRun : public runner_harness::RunnerHarness {
  protected:
    // A drag across the screen in four moves from one x to another, pressed and released.
    static void Drag(Json& script, int frame, float fromX, float toX) {
        script.push_back({{"frame", frame}, {"pointer", {fromX, 900}}, {"button", 0}, {"state", "down"}});
        for (int i = 1; i <= 3; ++i)
            script.push_back(Pointer(frame + i, fromX + (toX - fromX) * static_cast<float>(i) / 3, 900));
        script.push_back(Press(frame + 4, false));
    }

    static std::vector<std::string> Watches() {
        return {kRig,   kMenu,  kHud,     kWin,   kLose,      kTimeScale, kStarted,
                kFinal, kSquad, kEnemies, kPoint, kFormation, kMeter,     "Rig:rotation"};
    }
};

TEST_F(RunnerRun, SteeringThroughTheGoodGatesWinsTheRunOnceTheFinalStageIsClear) {
    // Dragging left moves the squad to the screen's left (x -2), where the +4 and x2 gates stand; back
    // to the centre line after them, before the trap on the other side.
    Json script = Json::array({Click(2, "StartButton")});
    Drag(script, 20, 540, 0);
    Drag(script, 330, 0, 540);
    const int frames = 2400;
    std::vector<std::string> watches = Watches();
    for (const char* hazard : {"bomb:BombTrigger.isExploded", "piano:PianoTrigger.hasFelt"})
        watches.push_back(hazard);
    Outcome run = Play(script, frames, watches);

    // The menu holds everything still until the start button.
    EXPECT_EQ(run.At(1, kMenu), true);
    EXPECT_EQ(run.At(1, kTimeScale), 0);
    EXPECT_EQ(run.At(1, kSquad), 1) << "the leader alone";
    EXPECT_EQ(run.At(4, kHud), true);
    EXPECT_EQ(run.At(4, kStarted), true);
    EXPECT_EQ(run.At(4, kPoint), 0) << "the first straight's spawn point runs";

    // Through the +4 gate (z 5) at x -2: five; through the x2 gate (z 14): the four followers become
    // eight, nine in all.
    EXPECT_FLOAT_EQ(run.X(60), -2);
    const int afterSum = run.FirstFrame(kSquad, 5);
    const int afterMultiple = run.FirstFrame(kSquad, 9);
    ASSERT_GT(afterSum, 0) << "the +4 gate did not add four";
    ASSERT_GT(afterMultiple, afterSum) << "the x2 gate did not double the followers";
    // The leader runs up to half a unit ahead of the rig.
    EXPECT_NEAR(run.Z(afterSum), 5, 1);
    EXPECT_NEAR(run.Z(afterMultiple), 14, 1);
    EXPECT_NEAR(run.X(400), 0, 1e-3f) << "back on the centre line";

    // Round the corner onto the second straight, whose spawn point takes over.
    const int second = run.FirstFrame(kPoint, 1);
    ASSERT_GT(second, 0) << "the corner never handed over to the next spawn point";
    EXPECT_NEAR(run.At(second, "Rig:rotation")[1].get<float>(), 270, 1e-3f) << "facing the camera";
    EXPECT_NEAR(run.Z(second), 23, 1e-4f);

    // On the second straight the squad set off the bomb and the leader dropped the pianos.
    EXPECT_EQ(run.At(second, "bomb:BombTrigger.isExploded"), false);
    EXPECT_EQ(run.At(second, "piano:PianoTrigger.hasFelt"), false);

    // The finish line: the final stage, the rig stops for good, the squad forms its rows.
    const int finish = run.FirstFrame(kFinal, true);
    ASSERT_GT(finish, second) << "the squad never reached the finish line";
    EXPECT_NEAR(run.X(finish), 29.3f, 0.5f);
    EXPECT_EQ(run.At(finish, "bomb:BombTrigger.isExploded"), true);
    EXPECT_EQ(run.At(finish, "piano:PianoTrigger.hasFelt"), true);
    EXPECT_EQ(run.At(finish + 90, kFormation), "Squad");
    EXPECT_EQ(run.At(frames, kRig), run.At(finish + 1, kRig)) << "the rig moved after the finish";

    // The win comes only in the final stage, and only once no spawned enemy is left alive.
    const int won = run.FirstFrame(kWin, true);
    ASSERT_GT(won, finish) << "the run was never won";
    for (const auto& [frame, w] : run.watch) {
        // The victory check runs each frame: a clear final stage is won by the next frame at the latest.
        if (frame < won - 1 && w[kEnemies].get<int>() == 0) {
            EXPECT_EQ(w[kFinal], false) << "clear and final but no win: " << frame;
        }
        EXPECT_EQ(w[kLose], false) << frame;
    }
    EXPECT_EQ(run.At(won, kEnemies), 0);
    EXPECT_GT(run.At(won, kSquad).get<int>(), 1) << "the squad survived the fight";
    // Deaths and parkour moves filled the meter on the way (any press of a power would have spent it).
    EXPECT_GT(run.At(won, kMeter).get<float>(), 0.2f);
    // Winning leaves the game running: the time scale stays as it was.
    EXPECT_EQ(run.At(won, kTimeScale), 1);
    for (const Json& line : run.logs)
        EXPECT_NE(line.value("log", ""), "error") << "the run logged an error: " << line.dump();
}

TEST_F(RunnerRun, SteeringIntoTheTrapKillsTheLeaderAndLosesTheRun) {
    // After the gates (a lone leader gains nothing from the right-hand ones), a drag right puts the
    // squad on the screen's right (x 2), on the trap at z 17.
    Json script = Json::array({Click(2, "StartButton")});
    Drag(script, 300, 540, 1080);
    const int frames = 500;
    Outcome run = Play(script, frames, Watches());

    EXPECT_FLOAT_EQ(run.X(310), 2);
    const int lost = run.FirstFrame(kLose, true);
    ASSERT_GT(lost, 0) << "the trap never killed the leader";
    EXPECT_NEAR(run.Z(lost), 17, 0.6f) << "the leader died at the trap";
    EXPECT_EQ(run.At(lost - 1, kLose), false);
    EXPECT_EQ(run.At(lost - 1, kStarted), true);
    for (int f : {lost, frames}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(run.At(f, kLose), true);
        EXPECT_EQ(run.At(f, kHud), false);
        EXPECT_EQ(run.At(f, kWin), false);
        EXPECT_EQ(run.At(f, kStarted), false) << "the run has ended";
        EXPECT_EQ(run.At(f, kTimeScale), 0) << "the lose page stops the game";
        EXPECT_EQ(run.At(f, kSquad), 0) << "the leader has left the registry";
    }
    EXPECT_EQ(run.At(frames, kRig), run.At(lost, kRig)) << "nothing moves after the loss";
}

}  // namespace
