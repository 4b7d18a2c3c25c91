/*
 * Loads small scenes into a test world and checks which scene the level manager asks for as the
 * stored level changes. Start loads a scene and then empties the record of built scenes, so built_
 * afterwards shows just the loads the manager caused. The stored level is set between Start and
 * the first frame, because on that frame the manager compares it with the running scene. Loads
 * asked for later are carried out inside the next Frame call, which is why the tests check once
 * before it and once after it.
 */
#include "flow/level_manager.h"

#include <gtest/gtest.h>

#include "flow/save_or_load_manager.h"
#include "flow_test_support.h"
#include "platform/core/world.h"

namespace {

// Each level scene carries a save store, a level manager and its loading indicator, as the
// real levels do; the builder records every scene built.
class LevelManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world_.SetBuildList({"Menu", "Level 1", "Level 2", "Level 3", "Level 4", "Level 5"});
        world_.SetSceneBuilder([this](eng::World& w, const std::string& name, std::string&) {
            w.Clear();
            w.SetSceneName(name);
            built_.push_back(name);
            BuildScene(w);
            return true;
        });
    }

    void BuildScene(eng::World& w) {
        w.Create("Store").Add<SaveOrLoadManager>();
        eng::Entity& host = w.Create("Levels");
        eng::Entity& loading = w.Create("Loading");
        // Fields as a scene file sets them, before the creation step runs.
        host.SetActive(false);
        // The host is inactive here, so adding the manager does not yet run its creation step.
        LevelManager& levels = host.Add<LevelManager>();
        levels.levelScenesKey = "Level";
        levels.loadingSceneKey = "Loading";
        levels.levelsCount = 5;
        levels.loading = &loading;
        // Activation runs the delayed creation step, which hides the indicator and so needs the
        // loading field to be set by now.
        host.SetActive(true);
    }

    void Start(const std::string& scene) {
        std::string error;
        // A failed ASSERT leaves this helper but not the calling test, which would go on with an
        // empty scene record.
        ASSERT_TRUE(world_.LoadSceneNow(scene, error)) << error;
        built_.clear();
    }
    // Looked up on each call, since a scene load builds a new store and a new manager.
    SaveOrLoadManager& store() { return *SaveOrLoadManager::instance.Get(); }
    LevelManager& levels() { return *LevelManager::instance.Get(); }
    bool LoadingShown() { return world_.FindPath("Loading")->activeSelf(); }

    flow_test::ScopedSave save_;
    eng::World world_;
    std::vector<std::string> built_;
};

TEST_F(LevelManagerTest, FirstLaunchStoresLevelOneAndHandsOverToIt) {
    Start("Menu");
    EXPECT_FALSE(LoadingShown()) << "hidden on creation";
    // Nothing is stored yet, so this one frame both writes level 1 and replaces the Menu scene.
    world_.Frame(1.0 / 60);
    EXPECT_EQ(store().CurrentLevel(), 1);
    EXPECT_EQ(built_, std::vector<std::string>{"Level 1"});
    world_.Frame(1.0 / 60);
    EXPECT_EQ(built_, std::vector<std::string>{"Level 1"}) << "the stored level's scene goes on";
}

TEST_F(LevelManagerTest, SceneOfTheStoredLevelLoadsNothing) {
    Start("Level 3");
    store().SetCurrentLevel(3);
    // Three frames, so that a load begun late would also show up.
    for (int i = 0; i < 3; ++i) world_.Frame(1.0 / 60);
    EXPECT_TRUE(built_.empty());
}

TEST_F(LevelManagerTest, OtherSceneLoadsTheStoredLevel) {
    Start("Level 1");
    store().SetCurrentLevel(4);
    world_.Frame(1.0 / 60);
    EXPECT_EQ(built_, std::vector<std::string>{"Level 4"});
}

TEST_F(LevelManagerTest, NextLevelAdvancesAndWrapsAfterTheLast) {
    // With a count of 5, levels 1 and 4 simply move on by one, 5 wraps to 1, and 7, already beyond
    // the count, goes to 1 as well rather than to 8.
    const struct {
        int stored;
        int next;
    } table[] = {{1, 2}, {4, 5}, {5, 1}, {7, 1}};
    for (const auto& row : table) {
        Start("Level " + std::to_string(row.stored));
        store().SetCurrentLevel(row.stored);
        world_.Frame(1.0 / 60);
        store().SetCurrentLevel(row.stored);  // a level beyond the count is only reset on the first frame
        // The first frame may itself have loaded a scene for a reset level, and that load must not
        // count as the next one.
        built_.clear();
        levels().LoadNextLevel();
        EXPECT_EQ(store().CurrentLevel(), row.next) << "from " << row.stored;
        world_.Frame(1.0 / 60);
        EXPECT_EQ(built_, std::vector<std::string>{"Level " + std::to_string(row.next)})
            << "from " << row.stored;
    }
}

TEST_F(LevelManagerTest, RestartLoadsAtOnceWithoutTheIndicator) {
    Start("Level 2");
    store().SetCurrentLevel(2);
    world_.Frame(1.0 / 60);
    levels().LoadCurrentLevel();
    EXPECT_FALSE(LoadingShown());
    world_.Frame(1.0 / 60);
    EXPECT_EQ(built_, std::vector<std::string>{"Level 2"}) << "replaced at the end of the same frame";
    EXPECT_EQ(store().CurrentLevel(), 2);
}

TEST_F(LevelManagerTest, NextLevelLoadsAsynchronouslyWithTheIndicatorShown) {
    Start("Level 2");
    store().SetCurrentLevel(2);
    world_.Frame(1.0 / 60);
    levels().LoadNextLevel();
    EXPECT_TRUE(LoadingShown()) << "shown as the load begins";
    EXPECT_TRUE(built_.empty()) << "the old scene stays until the load completes";
    world_.Frame(1.0 / 60);
    EXPECT_EQ(built_, std::vector<std::string>{"Level 3"});
    EXPECT_FALSE(LoadingShown()) << "the new scene's indicator starts hidden";
}

TEST_F(LevelManagerTest, StoredLevelWithoutASceneDoesNotLeaveTheIndicatorUp) {
    Start("Level 5");
    store().SetCurrentLevel(5);
    world_.Frame(1.0 / 60);
    // With a count of 9, level 5 moves on to 6 instead of wrapping, but the build list ends at
    // Level 5. The new level is stored all the same, while the load cannot start.
    levels().levelsCount = 9;  // more levels than the build holds
    levels().LoadNextLevel();
    EXPECT_EQ(store().CurrentLevel(), 6);
    EXPECT_FALSE(LoadingShown());
    world_.Frame(1.0 / 60);
    EXPECT_TRUE(built_.empty()) << "the current scene stays";
}

TEST_F(LevelManagerTest, FirstLiveInstanceStaysTheSingleton) {
    Start("Level 1");
    LevelManager* first = &levels();
    eng::Entity& other = world_.Create("Second");
    // The host is active, so the creation step of the second manager runs at once and has to leave
    // the singleton alone.
    other.Add<LevelManager>();
    EXPECT_EQ(LevelManager::instance.Get(), first);
}

}  // namespace
