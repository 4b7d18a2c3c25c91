/*
 * Runs a whole test level and checks the game manager's part in it: what level creation sets up,
 * how a run starts and ends, when it counts as won, and how time scale tweens replace one another.
 * Level creation happens in SetUp, while the menu and the pools appear only with the first frame,
 * so most tests step one frame before they act. Results are read from the pages' active flags, the
 * world's time scale and the shared analytics reports, which tests clear just before the step
 * whose reports they count.
 */
#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include "camera/camera_manager.h"
#include "enemies/enemy_sight.h"
#include "enemies/normal_enemy.h"
#include "flow/object_pooler.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/mathx.h"
#include "platform/core/tween.h"
#include "platform/persist/default_save.h"
#include "platform/presentation/animator.h"
#include "test_level.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

namespace {

using flow_test::TestLevel;

// The tolerance is absolute and per plain component, so Euler angles of 0 and 360 degrees would
// not count as near.
bool Near(eng::Vec3 a, eng::Vec3 b) {
    return glm::distance(a, b) < 1e-4f;
}

// A reference to the live list, not a snapshot: it grows with new reports, so a test can call this
// again after each step.
const std::vector<eng::AnalyticsReport>& Reports() {
    return eng::DefaultAnalytics().Reports();
}

// The level is left at its default, so comparing a whole report with this one also proves that a
// win carries no level.
eng::AnalyticsReport Won() {
    eng::AnalyticsReport r;
    r.kind = eng::AnalyticsReport::Kind::GameFinished;
    r.levelComplete = true;
    r.score = 1;
    return r;
}

class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { level_.Load(); }

    // An enemy entry for the registry: the component exists, its object never runs.
    Enemy_Base* Enemy() {
        eng::Entity& e = level_.world().Create("Enemy");
        e.SetActive(false);
        return &e.Add<Normal_Enemy>();
    }
    // Reads the page object's own flag, so an inactive parent would not make a page count as
    // hidden.
    bool PageShown(const std::string& id) { return level_.Object(id).activeSelf(); }

    TestLevel level_;
};

TEST_F(GameManagerTest, LevelCreationPlacesRigLeaderCameraAndPoolsInOrder) {
    GameManager& game = level_.game();
    EXPECT_EQ(GameManager::currentYangle, 180);
    EXPECT_EQ(level_.world().time().timeScale, 0) << "the UI manager stops time on creation";

    // The rig: at the spawn position, with the template's rotation, under the formation.
    eng::Entity* rig = game.mainPlayer.Get();
    // The checks below dereference the rig, so the test has to stop here if there is none.
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->name(), "Rig");
    EXPECT_FALSE(rig->isTemplate());
    EXPECT_TRUE(Near(rig->transform().position(), {3, 0, 5}));
    EXPECT_TRUE(Near(rig->transform().eulerAngles(), {0, 90, 0}));
    EXPECT_EQ(level_.formation().leaderParent.Get(), rig);

    // The leader: registered as entry 0, standing at the rig.
    ASSERT_EQ(level_.squadSize(), 1u);
    Player_Base& leader = level_.member(0);
    EXPECT_TRUE(leader.isLeader);
    EXPECT_TRUE(Near(leader.transform().position(), {3, 0, 5}));
    EXPECT_EQ(level_.formation().pointCount(), 1);

    // The rig's camera went to the camera manager; the scene's services were found.
    ASSERT_NE(CameraManager::instance.Get(), nullptr);
    EXPECT_EQ(CameraManager::instance->vcam.Get(), rig->FindChild("Holder/Vcam")->Get<eng::VirtualCamera>());
    EXPECT_EQ(game.objectPooler.Get(), level_.Object("pools").Get<ObjectPooler>());
    EXPECT_EQ(game.enemySight.Get(), level_.Object("sight").Get<EnemySight>());

    // Before the first frame: everything hidden, no pool built yet.
    for (const char* page : {"menu", "hud", "win", "lose"}) EXPECT_FALSE(PageShown(page)) << page;
    EXPECT_TRUE(level_.Object("pools").Get<ObjectPooler>()->poolDictionary.empty());

    // The checks above describe the state left by creation alone and have to come before this
    // frame, which fills the pools and opens the menu.
    level_.Frame();
    EXPECT_TRUE(PageShown("menu"));
    EXPECT_EQ(level_.world().time().timeScale, 0) << "the menu keeps time stopped";
    EXPECT_FALSE(game.gameStarted);
    // The pool's followers were made after the leader, so they took its gun kind (not their own).
    const eng::Entity* pool = level_.Object("pools").FindChild("Follower");
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->childCount(), 40u);
    EXPECT_EQ(pool->Child(0)->Get<Player_Base>()->AcitveGun(), leader.AcitveGun());
    EXPECT_FALSE(pool->Child(0)->activeSelf());
    EXPECT_EQ(level_.Object("store").Get<SaveOrLoadManager>()->CurrentLevel(), 1)
        << "the level manager stored 1";
}

TEST_F(GameManagerTest, RigKeepsItsTemplateRotationWhereverItIsPlaced) {
    GameManager& game = level_.game();
    // At 1000 units neighbouring floats lie about 0.00006 apart, still inside the 0.0001 that Near
    // allows.
    for (eng::Vec3 at : {eng::Vec3(0), eng::Vec3(-40, 2, 7), eng::Vec3(1e3f, 0, -1e3f)}) {
        game.initSpawnPos = at;
        game.InitGame();
        EXPECT_TRUE(Near(game.mainPlayer->transform().position(), at));
        EXPECT_TRUE(Near(game.mainPlayer->transform().eulerAngles(), {0, 90, 0}));
    }
}

TEST_F(GameManagerTest, StartRaisesTheEventStartsTheRunAndReportsTheLevel) {
    level_.Frame();
    GameManager& game = level_.game();
    int started = 0;
    // Starts as true so that the check below fails if the handler never runs, instead of passing
    // by default.
    bool runningWhenRaised = true;
    game.OnStart.Subscribe([&] {
        ++started;
        runningWhenRaised = game.gameStarted;
    });
    // Drops what was reported before, so the single report expected below can only come from
    // startgame.
    eng::DefaultAnalytics().ClearReports();
    game.startgame();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(runningWhenRaised) << "the event comes before the run is marked started";
    EXPECT_TRUE(game.gameStarted);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].kind, eng::AnalyticsReport::Kind::GameStarted);
    EXPECT_EQ(Reports()[0].level, "1");
}

TEST_F(GameManagerTest, EndGameClearsTheRunAndReportsTheLossWithItsLevel) {
    level_.Frame();
    GameManager& game = level_.game();
    // A level other than the 1 stored at the start shows that the report reads the stored number
    // when the run ends.
    level_.Object("store").Get<SaveOrLoadManager>()->SetCurrentLevel(12);
    game.startgame();
    // Cleared after startgame, or its GameStarted report would be counted with the loss.
    eng::DefaultAnalytics().ClearReports();
    game.EndGame();  // no subscriber to OnEnd
    EXPECT_FALSE(game.gameStarted);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].kind, eng::AnalyticsReport::Kind::GameFinished);
    EXPECT_FALSE(Reports()[0].levelComplete);
    EXPECT_EQ(Reports()[0].score, 1);
    EXPECT_EQ(Reports()[0].level, "12");

    int ended = 0;
    game.OnEnd.Subscribe([&] { ++ended; });
    // The run is already over here, yet a second EndGame still raises OnEnd; the manager does not
    // filter repeated calls.
    game.EndGame();
    EXPECT_EQ(ended, 1);
}

TEST_F(GameManagerTest, VictoryNeedsTheFinalStageAndNoEnemyLeft) {
    level_.Frame();
    GameManager& game = level_.game();
    game.startgame();
    eng::DefaultAnalytics().ClearReports();

    // Three conditions are tried in turn: no enemies but not the final stage, then the final stage
    // with an enemy left, then both met. Only the last may open the win page.
    level_.Frame(3);
    EXPECT_TRUE(Reports().empty()) << "an empty registry before the finish line is no win";
    EXPECT_FALSE(PageShown("win"));

    Enemy_Base* last = Enemy();
    level_.data().allEnemies.push_back(last);
    game.isFinalStage = true;
    level_.Frame(3);
    EXPECT_TRUE(Reports().empty()) << "an enemy still lives";
    EXPECT_FALSE(PageShown("win"));

    std::erase(level_.data().allEnemies, eng::Ref<Enemy_Base>(last));
    level_.Frame();
    EXPECT_TRUE(PageShown("win")) << "won in the first frame without enemies";
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], Won()) << "a win carries no level number";
    EXPECT_TRUE(game.gameStarted) << "a win does not end the run";
}

TEST_F(GameManagerTest, WinPageReopensEachFrameButTheWinIsReportedOnce) {
    level_.Frame();
    GameManager& game = level_.game();
    game.startgame();
    eng::DefaultAnalytics().ClearReports();
    // The registry is empty as well, so the win condition holds in each of the five frames below.
    game.isFinalStage = true;

    KT::UI::UI_Manager& ui = *KT::UI::UI_Manager::instance.Get();
    for (int frame = 0; frame < 5; ++frame) {
        // Someone opens another page in between: the next frame's check opens the win page again.
        ui.OpenPage(ui.GetPageOfType<HUDPage>());
        level_.Frame();
        EXPECT_TRUE(PageShown("win")) << "frame " << frame;
        EXPECT_FALSE(PageShown("hud")) << "frame " << frame;
    }
    EXPECT_EQ(Reports().size(), 1u) << "one run, one win";
}

TEST_F(GameManagerTest, IdleItTriggersIdleOnEveryMember) {
    level_.Frame();
    // Three followers plus the leader, who is already entry 0, make the four members expected
    // below.
    for (int i = 0; i < 3; ++i) level_.formation().SpawnFollower({0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(level_.squadSize(), 4u);
    level_.game().IdleIt();
    for (size_t i = 0; i < level_.squadSize(); ++i)
        EXPECT_TRUE(level_.member(i).entity().Get<eng::Animator>()->IsTriggerSet("Idle")) << "member " << i;
}

TEST_F(GameManagerTest, TimeScaleTweenRunsInRealTimeAndReplacesTheRunningOne) {
    level_.Frame();
    eng::World& world = level_.world();
    world.time().timeScale = 0.025f;
    // Taken as a baseline because other tweens may be running; the test counts only the change.
    const size_t before = world.tweens().activeCount();
    level_.game().SetTimescale(1, 2);
    // Tweens here must advance in real time: on scaled time, a scale of 0.025 would let only about
    // a fortieth of a second pass in these 60 frames.
    level_.Frame(60);  // one real second
    const float halfway = world.time().timeScale;
    EXPECT_GT(halfway, 0.5f) << "eased out: past half at half time";
    EXPECT_LT(halfway, 1);
    level_.game().SetTimescale(0.5f, 2);
    EXPECT_EQ(world.tweens().activeCount(), before + 1) << "the earlier tween is killed";
    // Two seconds are 120 frames at 60 a second; the extra frame lets the tween reach its end and
    // be removed.
    level_.Frame(121);
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.5f);
    EXPECT_EQ(world.tweens().activeCount(), before);
}

// A hell blade that hits early: its quick restore must win over the longer slow-down that
// started before it, whenever the hit comes.
TEST_F(GameManagerTest, SlowMotionEndsWhenAQuickRestoreFollowsALongSlowDown) {
    level_.Frame();
    eng::World& world = level_.world();
    world.time().timeScale = 1;
    // The slow-down lasts 60 frames and the restore 15. A hit after 44 frames ends its restore at
    // frame 59, one before the slow-down would have ended; 59 hits in its last frame, and 75 comes
    // after it is done.
    for (int hitAfter : {1, 15, 44, 59, 75}) {  // frames of real time after the slow-down began
        SCOPED_TRACE(hitAfter);
        level_.game().SetTimescale(0.05f, 1);
        level_.Frame(hitAfter);
        level_.game().SetTimescale(1, 0.25f);
        // Long enough to outlast both tweens: after a hit at frame 1 this runs to frame 91, so a
        // slow-down still alive would have pulled the scale back to 0.05 by then.
        level_.Frame(90);
        EXPECT_FLOAT_EQ(world.time().timeScale, 1) << "slow motion stuck";
    }
}

TEST_F(GameManagerTest, TimeScaleTweenLeavesAStoppedGame) {
    level_.Frame();
    eng::World& world = level_.world();
    ASSERT_EQ(world.time().timeScale, 0);
    level_.game().SetTimescale(1, 0.5f);
    // Half a second is 30 frames, plus one to finish. With the scale at 0, a tween on scaled time
    // would never move at all.
    level_.Frame(31);
    EXPECT_EQ(world.time().timeScale, 1) << "from 0 the tween still gets there";
}

}  // namespace
