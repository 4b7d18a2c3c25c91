/*
 * Checks how a World swaps one scene for another, with three small JSON scenes written to a temp
 * folder. The fixture builds a SceneLoader over a list of names and files, attaches it to the
 * world and loads scene A, so a test starts with A running. The tests then ask for another scene
 * in different ways and step the world with Frame, because the swap shows only after the frame.
 * Two globals carry results out of components that the swap destroys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

namespace eng {
namespace {

// Reset in SetUp, because tests run in one process share it.
int g_destroyed = 0;

class Marker : public Component {
  public:
    void OnDestroy() override { ++g_destroyed; }
};

// Kept outside NowLoader, which is gone by the time the test looks at the result.
bool g_loadTaken = false;

// Asks for scene B at once from inside its per-frame step, then reads its own object.
class NowLoader : public Component {
  public:
    void OnFrame() override {
        std::string error;
        g_loadTaken = world().LoadSceneNow("B", error) && error.empty();
        g_loadTaken = g_loadTaken && entity().name() == "InA";  // still whole
    }
};

class WorldSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Types().Register<Marker>();
        g_destroyed = 0;
        // The process id keeps test processes that run side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-scenes-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "scenes/a.json")
            << R"({"objects": [{"name": "InA", "components": [{"type": "Marker"}]}]})";
        std::ofstream(dir_ / "scenes/b.json") << R"({"objects": [{"name": "InB"}]})";
        // This is valid JSON with a number for the name, so it gets past the parser and fails on
        // the type.
        std::ofstream(dir_ / "scenes/broken.json") << R"({"objects": [{"name": 5}]})";
        settings_.contentDir = dir_;
        settings_.scenes = {{"A", "scenes/a.json"}, {"B", "scenes/b.json"}, {"Broken", "scenes/broken.json"}};
        loader_ = std::make_unique<SceneLoader>(settings_);
        loader_->Attach(world_);
        std::string error;
        // Outside a frame this load takes effect at once: the tests find InA with no Frame call in
        // between.
        ASSERT_TRUE(world_.LoadSceneNow("A", error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    ProjectSettings settings_;
    std::unique_ptr<SceneLoader> loader_;
    World world_;
};

TEST_F(WorldSceneTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
    EXPECT_TRUE(world_.LoadScene("B"));
    EXPECT_NE(world_.FindByName("InA"), nullptr) << "the old scene lives until the end of the frame";
    world_.Frame(0.1);
    EXPECT_EQ(world_.FindByName("InA"), nullptr);
    EXPECT_NE(world_.FindByName("InB"), nullptr);
    EXPECT_EQ(world_.sceneName(), "B");
    EXPECT_EQ(g_destroyed, 1) << "the old scene's destroy steps ran";
    EXPECT_EQ(world_.time().frameCount, 1u) << "the frame count goes on across scenes";
}

// A load asked at once from inside a step waits for the end of the frame: the scene running
// the step stays whole until then.
TEST_F(WorldSceneTest, LoadNowFromInsideAStepSwitchesAtTheEndOfTheFrame) {
    Entity* inA = world_.FindByName("InA");
    ASSERT_NE(inA, nullptr);
    Ref<NowLoader> ref = &inA->Add<NowLoader>();
    world_.Frame(0.1);
    EXPECT_EQ(world_.sceneName(), "B");
    EXPECT_EQ(world_.FindByName("InA"), nullptr);
    EXPECT_NE(world_.FindByName("InB"), nullptr);
    EXPECT_EQ(g_destroyed, 1) << "the old scene's destroy steps ran once";
    EXPECT_FALSE(ref);
    EXPECT_TRUE(g_loadTaken);
    // One load is A in SetUp, the other is B.
    EXPECT_EQ(world_.sceneLoadCount(), 2u);
}

TEST_F(WorldSceneTest, AsyncLoadReportsDoneOnALaterFrame) {
    auto op = world_.LoadSceneAsync("B");
    EXPECT_FALSE(op->isDone);
    world_.Frame(0.1);
    EXPECT_EQ(world_.sceneName(), "B");
    EXPECT_FALSE(op->isDone);
    world_.Frame(0.1);
    EXPECT_TRUE(op->isDone);
}

TEST_F(WorldSceneTest, UnknownOrBrokenSceneKeepsTheCurrentOne) {
    LogCapture log;
    EXPECT_FALSE(world_.LoadScene("Level 9"));
    world_.Frame(0.1);
    EXPECT_EQ(world_.sceneName(), "A");
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Scene 'Level 9' is not in the build list; the current scene stays."));
    // Broken is in the list, so the request is accepted; its file fails only when the frame comes
    // to load it.
    EXPECT_TRUE(world_.LoadScene("Broken"));
    world_.Frame(0.1);
    EXPECT_EQ(world_.sceneName(), "A");
    EXPECT_NE(world_.FindByName("InA"), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().text,
              "scenes/broken.json: /objects/0/name: expected a string, got an integer (line 1)");
}

}  // namespace
}  // namespace eng
