// The desktop keys on the test track, with the engine's key names as the window feeds them:
// steering as a drag of a set speed, pause and resume, and the open page's main button.
#include "app/screen/key_controls.h"

#include <gtest/gtest.h>

#include "../test_host.h"
#include "app/host/host.h"
#include "flow/game_manager.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "squad/slide.h"
#include "ui/hud_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

namespace {

class KeyControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        ASSERT_TRUE(test_host::Start(host, "Test Track 1"));
        Step();
    }
    eng::World& world() { return host.world(); }
    // One frame with the keys as given (held ones stay held until released).
    void Step(std::initializer_list<std::pair<const char*, bool>> keys = {}) {
        world().input().BeginFrame();
        for (const auto& [name, down] : keys) world().input().SetKey(name, down);
        app::ApplyKeyControls(world(), host.frameTime());
        host.Step();
    }
    void Tap(const char* key) {
        Step({{key, true}});
        Step({{key, false}});
    }
    template <class Page>
    bool IsOpen() {
        const Page* page = world().FindFirst<Page>();
        return page && page->entity().activeInHierarchy();
    }
    eng::Entity& Rig() { return *GameManager::instance->mainPlayer.Get(); }

    app::Host host;
};

TEST_F(KeyControlsTest, EnterOnTheMenuStartsAndArrowsSteerTowardTheirSideOfTheScreen) {
    Step({{"right", true}});
    Step({{"right", false}});
    EXPECT_FLOAT_EQ(Rig().Get<Slide>()->Diff(), 0) << "no steering on the menu";
    Tap("return");
    ASSERT_TRUE(IsOpen<HUDPage>()) << "Enter pressed the start button";
    ASSERT_TRUE(GameManager::instance->gameStarted);

    // The camera looks along +z on the first straight, so the screen's right is +x.
    const struct {
        const char* key;
        float side;
    } rows[] = {{"right", 1}, {"d", 1}, {"left", -1}, {"a", -1}};
    const Slide& slide = *Rig().Get<Slide>();
    const float perFrame = slide.touchRate * app::kKeyDragPerSecond * float(host.frameTime());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const float before = slide.Diff();
        const float x = Rig().transform().position().x;
        Step({{row.key, true}});
        for (int i = 0; i < 9; ++i) Step();
        Step({{row.key, false}});
        EXPECT_NEAR(slide.Diff() - before, row.side * 10 * perFrame, 1e-4f) << "a drag of a set speed";
        EXPECT_NEAR(Rig().transform().position().x - x, row.side * 10 * perFrame, 1e-4f);
        for (int i = 0; i < 5; ++i) Step();
        EXPECT_NEAR(slide.Diff() - before, row.side * 10 * perFrame, 1e-4f) << "the offset stays";
    }
    // Held long enough, the offset stops at the limit.
    Step({{"left", true}});
    for (int i = 0; i < 120; ++i) Step();
    Step({{"left", false}});
    EXPECT_FLOAT_EQ(slide.Diff(), slide.AxisLimit.x);
}

TEST_F(KeyControlsTest, EscapeAndPPauseAndResumeAndEnterOrSpaceResumeToo) {
    Tap("space");
    ASSERT_TRUE(IsOpen<HUDPage>()) << "Space pressed the start button";
    const struct {
        const char* pause;
        const char* resume;
    } rows[] = {
        {"escape", "escape"}, {"p", "p"}, {"escape", "return"}, {"p", "space"}, {"p", "keypad enter"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pause) + " then " + row.resume);
        Tap(row.pause);
        EXPECT_TRUE(IsOpen<PausePage>());
        EXPECT_FALSE(IsOpen<HUDPage>());
        EXPECT_EQ(world().time().timeScale, 0);
        const float z = Rig().transform().position().z;
        Step({{"right", true}});
        Step({{"right", false}});
        EXPECT_EQ(Rig().transform().position().z, z) << "paused";
        Tap(row.resume);
        EXPECT_TRUE(IsOpen<HUDPage>());
        EXPECT_FALSE(IsOpen<PausePage>());
        EXPECT_EQ(world().time().timeScale, 1);
    }
    Tap("return");
    EXPECT_TRUE(IsOpen<HUDPage>()) << "Enter does nothing on the heads-up display";
}

// A page hidden mid-run pauses it; hidden again, or on the menu, nothing changes.
TEST_F(KeyControlsTest, PauseRunPausesOnlyAGoingRunAndKeepsItPaused) {
    EXPECT_FALSE(app::RunGoing()) << "the menu";
    EXPECT_FALSE(app::PauseRun()) << "nothing to pause on the menu";
    EXPECT_FALSE(IsOpen<PausePage>());
    Tap("return");
    ASSERT_TRUE(IsOpen<HUDPage>());
    EXPECT_TRUE(app::RunGoing());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(app::PauseRun());
        Step();
        EXPECT_TRUE(IsOpen<PausePage>());
        EXPECT_EQ(world().time().timeScale, 0);
        EXPECT_FALSE(app::RunGoing()) << "paused";
    }
    Tap("escape");
    EXPECT_TRUE(app::RunGoing()) << "resumed";
}

// The end pages are no run going, and a hidden page leaves them as they are.
TEST_F(KeyControlsTest, TheEndPagesAreNoRunGoingAndStayOpenWhenHidden) {
    Tap("return");
    ASSERT_TRUE(app::RunGoing());
    auto* ui = KT::UI::UI_Manager::instance.Get();
    ASSERT_NE(ui, nullptr);
    const struct {
        const char* name;
        KT::UI::KT_Page* page;
    } rows[] = {{"win", ui->GetPageOfType<WinPage>()}, {"lose", ui->GetPageOfType<LosePage>()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.page, nullptr);
        ui->OpenPage(row.page);
        Step();
        EXPECT_FALSE(app::RunGoing());
        EXPECT_FALSE(app::PauseRun());
        EXPECT_TRUE(row.page->entity().activeInHierarchy());
        EXPECT_FALSE(IsOpen<PausePage>());
    }
}

}  // namespace
