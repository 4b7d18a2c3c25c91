// The test track ("Test Track 1") through the run harness, as a player meets it: the menu, the start
// button, a drag across the screen, the corner, shooting, pause and resume, restart and retry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../test_host.h"
#include "app/host/host.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "runner_harness.h"
#include "squad/player_base.h"

namespace {

using runner_harness::Json;
using runner_harness::kHud;
using runner_harness::kLose;
using runner_harness::kMenu;
using runner_harness::kPause;
using runner_harness::kRig;
using runner_harness::kSquad;
using runner_harness::kStarted;
using runner_harness::kTimeScale;
using runner_harness::Outcome;

class RunnerScenario : public runner_harness::RunnerHarness {};

// The targets standing by the track, and every spawner of the track (each counts what it spawned).
constexpr const char* kPlaced[] = {"Enemy A:Normal_Enemy.isAlive", "Enemy B:Normal_Enemy.isAlive",
                                   "Enemy C:Normal_Enemy.isAlive", "Enemy D:Normal_Enemy.isAlive",
                                   "Titan A:Titan_Enemy.isAlive",  "Titan B:Titan_Enemy.isAlive"};
constexpr const char* kSpawners[] = {"SpawnPoint Straight 1/SpawnerLeft:Dynamic_Spawner.spawnIndex",
                                     "SpawnPoint Straight 1/SpawnerRight:Dynamic_Spawner.spawnIndex",
                                     "SpawnPoint Straight 2/SpawnerLeft:Dynamic_Spawner.spawnIndex",
                                     "SpawnPoint Straight 2/SpawnerRight:Dynamic_Spawner.spawnIndex",
                                     "SideSpawner:Enemy_Spawner.spawnIndex",
                                     "Invasion/InvasionSpawnerLeft:Enemy_Spawner.spawnIndex",
                                     "Invasion/InvasionSpawnerRight:Enemy_Spawner.spawnIndex"};
constexpr const char* kLiveSpawned = "data:GameData.allEnemies.count";

// Spawned enemies that have died by a frame: all spawned less those still listed as live. Holds while
// the pool is large enough never to hand out a live enemy again.
int SpawnedDeaths(const Outcome& run, int frame) {
    int spawned = 0;
    for (const char* spawner : kSpawners) spawned += run.At(frame, spawner).get<int>();
    return spawned - run.At(frame, kLiveSpawned).get<int>();
}

TEST_F(RunnerScenario, TheMenuHoldsTheSquadAtItsSpawnUntilStartRunsIt) {
    Outcome run = Play(Json::array({Click(60, "StartButton")}), 130,
                       {kRig, kTimeScale, kMenu, kHud, kStarted, "UI/MenuPage/LevelText:TextLabel.text",
                        "time:time", "data:GameData.allPlayers.count"});
    for (int f : {1, 30, 59}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(run.At(f, kMenu), true);
        EXPECT_EQ(run.At(f, kHud), false);
        EXPECT_EQ(run.At(f, kTimeScale), 0);
        EXPECT_EQ(run.At(f, kStarted), false);
        EXPECT_EQ(run.At(f, kRig), Json::array({0, 0, 0})) << "standing at the spawn point";
        EXPECT_EQ(run.At(f, "time:time"), 0) << "no game time passes on the menu";
    }
    EXPECT_EQ(run.At(1, "UI/MenuPage/LevelText:TextLabel.text"), "Level: 1")
        << "a first launch stores level 1";
    EXPECT_EQ(run.At(1, "data:GameData.allPlayers.count"), 1) << "the leader stands ready";

    // The click is a press on frame 60 and a release on 61; the run is on from then.
    for (int f : {62, 100, 130}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(run.At(f, kMenu), false);
        EXPECT_EQ(run.At(f, kHud), true);
        EXPECT_EQ(run.At(f, kTimeScale), 1);
        EXPECT_EQ(run.At(f, kStarted), true);
    }
    // Three units a second along the first straight, on its centre line.
    EXPECT_NEAR(run.Z(130) - run.Z(70), 3.0f, 1e-3f);
    EXPECT_NEAR(run.X(130), 0, 1e-6f);
}

TEST_F(RunnerScenario, ADragShiftsTheRigByItsShareOfTheScreenWithinTheLimits) {
    // A quarter of the 1080-pixel screen to the right in five moves, then a whole screen more.
    Json script = Json::array({Click(2, "StartButton"), Pointer(20, 540, 900), Press(20, true)});
    for (int i = 1; i <= 5; ++i) script.push_back(Pointer(20 + i, static_cast<float>(540 + 54 * i), 900));
    script.push_back(Press(30, false));
    script.push_back(Pointer(50, 100, 900));
    script.push_back(Press(50, true));
    script.push_back(Pointer(51, 1080, 900));
    script.push_back(Press(52, false));
    Outcome run = Play(script, 80, {kRig, "Rig:Slide.diff", "Rig/CamHolder:position"});

    EXPECT_FLOAT_EQ(run.At(20, "Rig:Slide.diff"), 0) << "the first frame of a press only takes its start";
    // touchRate 4 x 270 / 1080 = 1, subtracted along the rig's right: the rig faces the camera, so
    // its right is -x on this straight and the squad moves to the screen's right, +x.
    EXPECT_NEAR(run.At(25, "Rig:Slide.diff").get<float>(), 1.0f, 1e-5f);
    EXPECT_NEAR(run.X(25), 1.0f, 1e-5f);
    for (int f : {31, 45}) EXPECT_NEAR(run.X(f), 1.0f, 1e-5f) << "the offset stays once the finger lifts";
    EXPECT_NEAR(run.At(45, "Rig/CamHolder:position")[0].get<float>(), 0, 1e-5f)
        << "the camera holder rides the centre line";

    // 980 pixels more would be 3.6: held at the limit of 2.
    EXPECT_FLOAT_EQ(run.At(51, "Rig:Slide.diff"), 2);
    EXPECT_NEAR(run.X(60), 2.0f, 1e-5f);
}

TEST_F(RunnerScenario, TheCornerSwingsTheRigThroughNinetyDegreesOntoTheNextStraight) {
    const char* inCorner = "Rig:Slide.isInInterSection";
    const char* turner = "Corner Right/Turner:localRotation";
    const char* meter = "UI/HUDPage/SuperPowerMeter/Bar:Slider.value";
    std::vector<std::string> watches = {kRig,         "Rig:rotation",
                                        inCorner,     turner,
                                        meter,        "Rig/EnemySight:EnemySight.inSightEnemies.count",
                                        kLiveSpawned, kSquad};
    for (const char* placed : kPlaced) watches.push_back(placed);
    for (const char* spawner : kSpawners) watches.push_back(spawner);
    Outcome run = Play(Json::array({Click(2, "StartButton")}), 900, watches);

    int begin = 0, end = 0, sightings = 0;
    for (const auto& [frame, w] : run.watch) {
        if (!begin && w[inCorner] == true) begin = frame;
        if (begin && !end && w[inCorner] == false) end = frame;
        if (w["Rig/EnemySight:EnemySight.inSightEnemies.count"].get<int>() > 0) ++sightings;
    }
    ASSERT_GT(begin, 0) << "the rig never reached the corner";
    ASSERT_GT(end, begin) << "the corner never finished";
    EXPECT_NEAR(end - begin, 180, 2) << "the corner takes its three seconds";
    for (const auto& [frame, w] : run.watch)
        if (frame > end) {
            EXPECT_EQ(w[inCorner], false) << "one corner, finished once: frame " << frame;
        }

    // Half way through, the turner has yawed 45 degrees to the right at constant speed.
    EXPECT_NEAR(run.At(begin + 90, turner)[1].get<float>(), 45, 1.0f);
    // On the new straight the rig runs along +x (facing the camera, so it faces -x) with its z pinned
    // to the corner trigger's.
    EXPECT_NEAR(run.At(end + 5, "Rig:rotation")[1].get<float>(), 270, 1e-3f);
    for (int f : {end + 5, end + 100, 900}) EXPECT_NEAR(run.Z(f), 23, 1e-4f) << f;
    EXPECT_NEAR(run.X(900) - run.X(end + 100), 3.0f * static_cast<float>(800 - end) / 60, 1e-2f);

    // The squad fired at the targets standing by the track, before and after the corner, and at the
    // enemies the spawners sent: each death adds a hundredth to the meter.
    EXPECT_GT(sightings, 0);
    // An enemy placed in the level that has died is hidden (a target) or gone (a titan): its watch
    // reads false or null.
    int deaths = 0;
    for (const char* placed : kPlaced)
        if (run.At(900, placed) != true) ++deaths;
    EXPECT_GT(deaths, 0) << "no enemy placed by the track was shot";
    const int spawnedDeaths = SpawnedDeaths(run, 900);
    EXPECT_GT(spawnedDeaths, 0) << "no spawned enemy was shot";
    deaths += spawnedDeaths;
    // The rest is parkour: two hundredths per member and move, at each of the four obstacles of the
    // second straight (the freed hostage makes two members).
    const float moves = (run.At(900, meter).get<float>() - 0.01f * static_cast<float>(deaths)) / 0.02f;
    EXPECT_NEAR(moves, std::round(moves), 1e-3f) << "the meter holds a part of a hundredth";
    EXPECT_GE(std::lround(moves), 4 * run.At(900, kSquad).get<long>()) << "parkour moves were not credited";
    for (const Json& line : run.logs) ADD_FAILURE() << "the track logged: " << line.dump();
}

TEST_F(RunnerScenario, PauseStopsTheGameAndResumeRunsItAtFullSpeedAgain) {
    Json script = Json::array({Click(2, "StartButton"), Click(30, "PauseButton"), Click(60, "ResumeButton"),
                               Click(90, "PauseButton"), Click(120, "ResumeButton")});
    Outcome run = Play(script, 150, {kRig, kTimeScale, kHud, kPause, "time:time"});
    for (int f : {32, 45, 59, 92, 119}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(run.At(f, kPause), true);
        EXPECT_EQ(run.At(f, kHud), false);
        EXPECT_EQ(run.At(f, kTimeScale), 0);
    }
    EXPECT_EQ(run.At(59, kRig), run.At(32, kRig)) << "nothing moves while paused";
    EXPECT_EQ(run.At(59, "time:time"), run.At(32, "time:time"));
    for (int f : {62, 89, 122, 150}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(run.At(f, kHud), true);
        EXPECT_EQ(run.At(f, kPause), false);
        EXPECT_EQ(run.At(f, kTimeScale), 1);
    }
    EXPECT_NEAR(run.Z(89) - run.Z(62), 27 * 0.05f, 1e-3f);
}

TEST_F(RunnerScenario, RestartAndRetryReloadTheLevelOntoItsMenu) {
    // Restart from the pause page.
    Outcome restart =
        Play(Json::array({Click(2, "StartButton"), Click(30, "PauseButton"), Click(40, "RestartButton")}), 60,
             {kMenu, kTimeScale, kStarted, kRig});
    // The harness names only a change of scene; a reload shows in the fresh scene's state.
    EXPECT_NE(restart.At(30, kRig), Json::array({0, 0, 0}));
    EXPECT_EQ(restart.At(60, kMenu), true);
    EXPECT_EQ(restart.At(60, kTimeScale), 0);
    EXPECT_EQ(restart.At(60, kStarted), false);
    EXPECT_EQ(restart.At(60, kRig), Json::array({0, 0, 0}));

    // The leader's death ends the run on the lose page; retry reloads.
    Json script = Json::array({Click(2, "StartButton"),
                               {{"frame", 30}, {"call", "Leader:Follower.TakeDamage"}, {"args", {1}}},
                               Click(50, "RetryButton")});
    Outcome retry = Play(script, 70, {kLose, kTimeScale, kStarted, kMenu, kRig});
    EXPECT_EQ(retry.At(31, kLose), true);
    EXPECT_EQ(retry.At(31, kTimeScale), 0);
    EXPECT_EQ(retry.At(31, kStarted), false);
    EXPECT_EQ(retry.At(49, kLose), true);
    EXPECT_EQ(retry.At(70, kMenu), true);
    EXPECT_EQ(retry.At(70, kLose), false);
    EXPECT_EQ(retry.At(70, kRig), Json::array({0, 0, 0}));
}

// A squad of nineteen through the corner, member by member: each keeps up with its formation point.
TEST(RunnerSquad, EveryMemberKeepsItsPointThroughTheCorner) {
    app::Host host;
    ASSERT_TRUE(test_host::Start(host, "Test Track 1"));
    eng::World& world = host.world();
    host.Step();
    world.FindByName("StartButton")->Get<eng::Button>()->Click();
    host.Step();
    GameManager* game = GameManager::instance.Get();
    ASSERT_NE(game, nullptr);
    game->MultipleForces(6);  // a lone leader gains one
    game->MultipleForces(6);  // one follower becomes six
    game->MultipleForces(3);  // six become eighteen
    const GameData* data = GameData::instance.Get();
    ASSERT_EQ(data->allPlayers.size(), 19u);

    float worst = 0;
    for (int frame = 0; frame < 720; ++frame) {
        host.Step();
        if (frame < 30) continue;  // new members first run to their points
        for (const auto& member : data->allPlayers) {
            const Player_Base* p = member.Get();
            ASSERT_NE(p, nullptr);
            const eng::Entity* point = p->moveTarget.Get();
            ASSERT_NE(point, nullptr);
            eng::Vec3 at = p->transform().position();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.z))
                << p->entity().name() << " frame " << frame;
            eng::Vec3 gap = point->transform().position() - at;
            worst = std::max(worst, std::sqrt(gap.x * gap.x + gap.z * gap.z));
        }
    }
    // The chase lags by speed / moveSpeed: under half a unit on the straight, a little more on the
    // outer ring in the corner.
    EXPECT_LT(worst, 1.0f) << "a member fell behind its point";
    EXPECT_NEAR(world.FindByName("Rig")->transform().position().z, 23, 1e-4f)
        << "the squad is past the corner";
}

}  // namespace
