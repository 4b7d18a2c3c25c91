// The level won is not lost when the game is closed on the win page: the next level is stored as
// the win is reported, the next start plays it, and the win page's button still loads it without
// skipping one.
#include <gtest/gtest.h>

#include <memory>

#include "../../platform/persist/save_temp_dir.h"
#include "app/host/host.h"
#include "app/play/autopilot.h"
#include "app/play/play_session.h"
#include "flow/level_manager.h"
#include "platform/core/world.h"
#include "ui/win_page.h"

namespace app {
namespace {

std::unique_ptr<Host> Open(const eng::testing::TempDir& dir) {
    auto host = std::make_unique<Host>();
    HostOptions o;
    o.contentDir = DefaultContentDir();
    o.savePath = dir / "save.db";
    std::string error;
    EXPECT_TRUE(host->Init(o, error)) << error;
    EXPECT_TRUE(host->StartScene(host->settings().startScene, error)) << error;
    return host;
}

bool WinOpen(eng::World& world) {
    const WinPage* win = world.FindFirst<WinPage>();
    return win && win->entity().activeInHierarchy();
}

// Plays the stored level with the autopilot up to its win page, and a second more on it.
bool PlayToTheWin(Host& host) {
    Autopilot pilot(1);
    pilot.advanceOnWin = false;
    for (int frame = 0; frame < 8000; ++frame) {
        host.world().input().BeginFrame();
        pilot.Drive(host.world());
        host.Step();
        if (WinOpen(host.world())) {
            for (int more = 0; more < 60; ++more) host.Step();
            return WinOpen(host.world());
        }
    }
    return false;
}

TEST(WinSaved, ClosedOnTheWinPageTheNextStartPlaysTheNextLevel) {
    eng::testing::TempDir dir;
    {
        auto host = Open(dir);
        ASSERT_EQ(host->world().sceneName(), "Level 1");
        ASSERT_TRUE(PlayToTheWin(*host)) << "the autopilot wins level 1";
        EXPECT_EQ(StoredLevel(), 2) << "stored as the win was reported, before any press";
    }  // closed on the win page
    auto host = Open(dir);
    for (int frame = 0; frame < 5; ++frame) host->Step();
    EXPECT_EQ(host->world().sceneName(), "Level 2");
}

TEST(WinSaved, TheNextLevelButtonLoadsTheLevelStoredAtTheWin) {
    eng::testing::TempDir dir;
    auto host = Open(dir);
    ASSERT_TRUE(PlayToTheWin(*host));
    LevelManager* levels = LevelManager::instance.Get();
    ASSERT_NE(levels, nullptr);
    levels->LoadNextLevel();
    EXPECT_EQ(StoredLevel(), 2) << "the press does not advance a second time";
    for (int frame = 0; frame < 5; ++frame) host->Step();
    EXPECT_EQ(host->world().sceneName(), "Level 2");
    EXPECT_EQ(StoredLevel(), 2);
}

}  // namespace
}  // namespace app
