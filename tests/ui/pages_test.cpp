/*
 * Checks the UI pages by loading a small level scene from JSON text, pressing its buttons and
 * running frames by hand. Load stores a level number, builds the scene, picks up the UI manager it
 * created and runs the first frame; the tests then open pages through that manager or by clicks.
 * Results are read from the open page, the world's time scale, label texts and listener counts.
 * Requests for other scenes are only noted by name, so the loaded pages stay in place and one test
 * can follow several requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/persist/save_temp_dir.h"
#include "app/host/host.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/persist/default_save.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text_label.h"
#include "ui/hud_page.h"
#include "ui/loading_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

namespace {

using KT::UI::KT_Page;
using KT::UI::UI_Manager;

// Counts the loading page's scene-wired calls.
class WiredCounter : public eng::Component {
  public:
    int activated = 0;
    int deactivated = 0;
    // Makes the two methods callable by name. The strings "WiredCounter.Activated" and
    // "WiredCounter.Deactivated" in the scene text are resolved through these entries.
    static void Describe(eng::TypeBuilder<WiredCounter>& t) {
        t.Method("Activated", &WiredCounter::Activated).Method("Deactivated", &WiredCounter::Deactivated);
    }
    void Activated() { ++activated; }
    void Deactivated() { ++deactivated; }
};

// The six pages with their buttons and texts under a UI manager, a save store and a level
// manager, as a level scene holds them. The loading page's active flag is the scene's choice.
std::string PagesScene(bool loadingActive) {
    // The text is cut in two around the loading page's active flag, the one part that varies. The
    // ids serve twice: references inside the scene use them, and so do the tests when they look up
    // objects through the loader.
    return R"({"objects": [
      {"id": "store", "name": "Store", "components": [{"type": "SaveOrLoadManager"}]},
      {"id": "levels", "name": "Levels", "components": [{"type": "LevelManager", "levelScenesKey": "Level",
        "levelsCount": 5, "loading": {"ref": "spinner"}}]},
      {"id": "spinner", "name": "Spinner", "active": false},
      {"id": "counter", "name": "Counter", "components": [{"type": "WiredCounter"}]},
      {"id": "ui", "name": "UI", "components": [{"type": "UI_Manager"}], "children": [
        {"id": "menu", "name": "Menu", "components": [{"type": "MenuPage", "startButton": {"ref": "start"},
           "currentLevel": {"ref": "levelText"}}],
         "children": [{"id": "start", "name": "StartButton", "components": [{"type": "Button"}]},
                      {"id": "levelText", "name": "LevelText", "components": [{"type": "TextLabel"}]}]},
        {"id": "hud", "name": "HUD", "components": [{"type": "HUDPage", "pauseButton": {"ref": "pauseBtn"},
           "fpsText": {"ref": "fps"}}],
         "children": [{"id": "pauseBtn", "name": "PauseButton", "components": [{"type": "Button"}]},
                      {"id": "fps", "name": "Fps", "components": [{"type": "TextLabel"}]}]},
        {"id": "pause", "name": "Pause", "components": [{"type": "PausePage", "restartButton": {"ref": "restart"},
           "resumeButton": {"ref": "resume"}}],
         "children": [{"id": "restart", "name": "RestartButton", "components": [{"type": "Button"}]},
                      {"id": "resume", "name": "ResumeButton", "components": [{"type": "Button"}]}]},
        {"id": "win", "name": "Win", "components": [{"type": "WinPage", "nextLevelBtn": {"ref": "next"}}],
         "children": [{"id": "next", "name": "NextButton", "components": [{"type": "Button"}]}]},
        {"id": "lose", "name": "Lose", "components": [{"type": "LosePage", "retryButton": {"ref": "retry"}}],
         "children": [{"id": "retry", "name": "RetryButton", "components": [{"type": "Button"}]}]},
        {"id": "loading", "name": "Loading", "active": )" +
           std::string(loadingActive ? "true" : "false") + R"(, "components": [{"type": "LoadingPage",
           "OnActivate": [{"target": {"ref": "counter"}, "call": "WiredCounter.Activated"}],
           "OnDeactivate": [{"target": {"ref": "counter"}, "call": "WiredCounter.Deactivated"}]}]}
      ]}
    ]})";
}

class PagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Types have to be registered before a scene is loaded, because the scene text names its
        // components by type. The counter exists only in this test, so it is added separately.
        app::RegisterAllTypes();
        eng::Types().Register<WiredCounter>();
        // Points the default save at a temporary folder, so a stored level does not come from or
        // end up in a real save.
        eng::SetDefaultSavePath(dir / "save.db");
        eng::InstallEngineSystems(world);
        // Scene switches are recorded, not built: the pages only ask for them.
        world.SetSceneBuilder([this](eng::World&, const std::string& name, std::string&) {
            // Returning true reports the switch as done, although the current scene is left as it
            // is.
            loads.push_back(name);
            return true;
        });
    }

    // Loads the scene as level `level`'s scene, with that level stored, and runs its first frame.
    void Load(int level, bool loadingActive = false) {
        eng::ProjectSettings settings;
        settings.tags = {"Untagged", "MainCamera"};
        // Each load gets a new loader, so ids lead to the objects of the latest scene and not to
        // those of an earlier one.
        loader = std::make_unique<eng::SceneLoader>(settings);
        // The stored level must be there before the menu reads it.
        eng::DefaultSave().Save(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag), level);
        std::string error;
        // The scene is loaded under the name of its level, such as "Level 3", the name a restart
        // is expected to ask for.
        ASSERT_TRUE(loader->LoadText(world, PagesScene(loadingActive), "pages",
                                     "Level " + std::to_string(level), error))
            << error;
        world.SetBuildList({"Level 1", "Level 2", "Level 3", "Level 4", "Level 5"});
        // Read after loading, because the UI manager is created with the scene and a second load
        // brings a new one.
        ui = UI_Manager::instance.Get();
        ASSERT_NE(ui, nullptr);
        Frame();
    }

    void Frame(double dt = 1.0 / 60) { world.Frame(dt); }
    template <class T>
    T* Get(const std::string& id) const {
        // An unknown id throws from at(), which ends the test at once. An id whose object has been
        // destroyed gives null instead.
        eng::Entity* e = loader->ids().at(id).Get();
        return e ? e->Get<T>() : nullptr;
    }
    eng::Button* ButtonOf(const std::string& id) const { return Get<eng::Button>(id); }
    void Press(const std::string& id) { ButtonOf(id)->Click(); }
    // Looks the page up by its base class, so one call serves all six page types.
    KT_Page* Page(const std::string& id) const { return Get<KT_Page>(id); }

    // Declared before the world, and so destroyed after it: the folder still exists while the
    // world is torn down.
    eng::testing::TempDir dir;
    eng::World world;
    std::unique_ptr<eng::SceneLoader> loader;
    UI_Manager* ui = nullptr;
    std::vector<std::string> loads;
};

// The level is 4 and not 1, so a label showing a default first level would fail.
TEST_F(PagesTest, TheMenuShowsTheStoredLevelWithTheGameStanding) {
    Load(4);
    EXPECT_EQ(ui->openPage(), Page("menu"));
    EXPECT_EQ(Get<eng::TextLabel>("levelText")->text, "Level: 4");
    EXPECT_EQ(world.time().timeScale, 0.0f);
}

TEST_F(PagesTest, EachPageSetsItsTimeScaleWhenItOpens) {
    Load(1);
    const struct {
        const char* page;
        float expected;  // negative: left as it was
    } rows[] = {{"menu", 0}, {"hud", 1}, {"pause", 0}, {"win", -1}, {"lose", 0}, {"loading", -1}};
    for (const auto& row : rows) {
        // 0.3 is a value no page sets. A page that leaves the time scale alone therefore still
        // shows 0.3, which cannot be confused with a page setting 0 or 1.
        world.time().timeScale = 0.3f;
        ui->OpenPage(Page(row.page));
        EXPECT_EQ(ui->openPage(), Page(row.page));
        EXPECT_FLOAT_EQ(world.time().timeScale, row.expected < 0 ? 0.3f : row.expected) << row.page;
    }
}

// Opening a page binds its buttons, so repeated opening is what could pile up listeners. By the
// end of the loop the HUD has opened five times, once from the menu and four times by resuming,
// and the pause page four times.
TEST_F(PagesTest, NavigationBindsEveryButtonToExactlyOneAction) {
    Load(1);
    Press("start");
    EXPECT_EQ(ui->openPage(), Page("hud"));
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    for (int round = 0; round < 4; ++round) {
        Press("pauseBtn");
        // Stops the test if the pause page did not open, since pressing resume would then say
        // nothing about the cycle.
        ASSERT_EQ(ui->openPage(), Page("pause")) << round;
        EXPECT_FLOAT_EQ(world.time().timeScale, 0);
        Press("resume");
        ASSERT_EQ(ui->openPage(), Page("hud")) << round;
        EXPECT_FLOAT_EQ(world.time().timeScale, 1) << "resuming runs at full speed again";
    }
    for (const char* id : {"pauseBtn", "resume", "restart"})
        EXPECT_EQ(ButtonOf(id)->onClick.listenerCount(), 1u) << id;

    // The second call opens a page that is already open, a case the rounds above do not reach.
    ui->OpenPage(Page("menu"));
    ui->OpenPage(Page("menu"));
    EXPECT_EQ(ButtonOf("start")->onClick.listenerCount(), 1u);
}

TEST_F(PagesTest, RestartRetryAndNextLevelAskForTheirScenes) {
    Load(3);
    ui->OpenPage(Page("pause"));
    Press("restart");
    // A frame runs after the press so that the requested switch is carried out and recorded.
    Frame();
    ui->OpenPage(Page("lose"));
    Press("retry");
    Frame();
    // Compares the whole list, so an extra request from either button would fail as well as a
    // different name.
    EXPECT_EQ(loads, (std::vector<std::string>{"Level 3", "Level 3"}));

    ui->OpenPage(Page("win"));
    Press("next");
    Frame();
    Frame();
    // From level 3 the win page asks for level 4, and the stored level moves on with it, so the
    // two stay in step.
    EXPECT_EQ(loads.back(), "Level 4");
    EXPECT_EQ(SaveOrLoadManager::instance->CurrentLevel(), 4);
}

TEST_F(PagesTest, TheHudShowsTheRateOfGameFrames) {
    Load(1);
    ui->OpenPage(Page("hud"));
    eng::TextLabel* fps = Get<eng::TextLabel>("fps");
    // The figure is one divided by the frame's game time: 1/50 s at full speed gives 50. At a time
    // scale of 0.25 the game time is 0.005 s, which gives 200.
    Frame(1.0 / 50);
    EXPECT_EQ(fps->text, "50");
    world.time().timeScale = 0.25f;  // slow motion shows four times the real rate
    Frame(1.0 / 50);
    EXPECT_EQ(fps->text, "200");
    // Game time is now zero, so no rate can be computed, and the text must stay at the last
    // figure.
    world.time().timeScale = 0;
    Frame(1.0 / 50);
    EXPECT_EQ(fps->text, "200") << "a frame of no game time leaves the figure";
}

TEST_F(PagesTest, TheLoadingPageRunsItsWiredCallsOnEachShowAndHide) {
    for (bool leftActive : {true, false}) {
        SCOPED_TRACE(leftActive ? "left active by the scene" : "left inactive by the scene");
        // Removes the scene of the previous pass, so that its UI manager and counter do not remain
        // beside the new ones.
        world.Clear();
        Load(1, leftActive);
        WiredCounter* counter = Get<WiredCounter>("counter");
        // A page left active is hidden once by the UI manager, which counts as one deactivation. A
        // page that was already inactive has nothing to hide, so its count starts at 0.
        const int atCreation = leftActive ? 1 : 0;
        EXPECT_EQ(counter->deactivated, atCreation) << "hidden by the UI manager on creation";
        EXPECT_EQ(counter->activated, 0);
        for (int round = 1; round <= 2; ++round) {
            ui->OpenPage(Page("loading"));
            EXPECT_EQ(counter->activated, round);
            ui->OpenPage(Page("hud"));
            // Opening the HUD hides the loading page. Left active, the count goes 1, 2, 3 over the
            // two rounds; left inactive, it goes 0, 1, 2.
            EXPECT_EQ(counter->deactivated, atCreation + round);
        }
    }
}

}  // namespace
