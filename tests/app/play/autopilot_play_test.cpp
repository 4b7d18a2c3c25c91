// The autopilot plays the shipped levels headless through the same input a person gives: it
// wins the first level from a fresh save, and a run of levels in a row moves the stored level
// on as the game stores it, wrapping after the last.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../platform/persist/save_temp_dir.h"
#include "app/host/host.h"
#include "app/play/headless_play.h"
#include "app/play/play_session.h"
#include "flow/level_manager.h"
#include "platform/persist/analytics.h"
#include "platform/persist/default_save.h"

namespace app {
namespace {

// The shipped game from a fresh save in `dir`, seed 1, as `play` starts it.
::testing::AssertionResult StartFresh(PlaySession& session, const eng::testing::TempDir& dir) {
    HostOptions ho;
    ho.contentDir = DefaultContentDir();
    ho.seed = 1;
    ho.savePath = dir / "save.db";
    std::string error;
    if (!session.Start(ho, std::nullopt, error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

TEST(AutopilotPlay, WinsTheFirstLevelFromAFreshSave) {
    eng::testing::TempDir dir;
    PlaySession session;
    ASSERT_TRUE(StartFresh(session, dir));
    std::vector<LevelResult> results;
    std::ostringstream trace;
    session.Run(
        1, 240,
        [&](const LevelProgress& p) {
            trace << p.time << "s: " << p.distance << " m, squad " << p.squad << ", enemies " << p.enemies
                  << ", meter " << p.meter << " (" << p.action << ")\n";
        },
        [&](const LevelResult& r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 1u) << trace.str();
    EXPECT_EQ(results[0].level, 1);
    EXPECT_TRUE(results[0].won) << results[0].lostBy << "\n" << trace.str();
    EXPECT_GT(results[0].kills, 0);
    const LevelManager* levels = LevelManager::instance.Get();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(StoredLevel(), levels->levelsCount > 1 ? 2 : 1) << "the next-level press stores the next level";
}

// From the level before the last, play goes on as the game stores it: a loss retries the same
// level, a win moves on, and after the last level comes the first again; the save file and the
// analytics queue beside it show the way. Each result is its own Run, so play stops at the
// first win past the last level.
TEST(AutopilotPlay, RetriesALossMovesOnAfterAWinAndWrapsAfterTheLast) {
    eng::testing::TempDir dir;
    PlaySession session;
    HostOptions ho;
    ho.contentDir = DefaultContentDir();
    ho.seed = 1;
    ho.savePath = dir / "save.db";
    std::string error;
    ASSERT_TRUE(session.Start(ho, 1, error)) << error;
    const LevelManager* manager = LevelManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    const int count = manager->levelsCount;
    ASSERT_GE(count, 2);
    ASSERT_TRUE(StoreLevel(count - 1, session.host().settings(), error)) << error;
    // The stored level is read when the level's scene loads: start it again.
    ASSERT_TRUE(session.host().StartScene(session.host().settings().startScene, error)) << error;
    eng::DefaultAnalytics().ClearReports();
    std::vector<LevelResult> results;
    std::vector<eng::AnalyticsReport> expected;
    int level = count - 1, wins = 0;
    constexpr int kTries = 30;  // seeded: the same runs every time; a level this hard is not lost 15 times
    for (int i = 0; i < kTries && wins < 2; ++i) {
        session.Run(1, 240, nullptr, [&](const LevelResult& r) { results.push_back(r); });
        ASSERT_EQ(static_cast<int>(results.size()), i + 1);
        const LevelResult& r = results.back();
        SCOPED_TRACE("result " + std::to_string(i + 1));
        EXPECT_EQ(r.level, level);
        expected.push_back({eng::AnalyticsReport::Kind::GameStarted, std::to_string(level), false, 0});
        // A loss names its level; a win does not.
        expected.push_back({eng::AnalyticsReport::Kind::GameFinished,
                            r.won ? std::nullopt : std::optional<std::string>(std::to_string(level)), r.won,
                            1});
        if (r.won) {
            ++wins;
            level = level % count + 1;
            EXPECT_EQ(StoredLevel(), level) << "a win stores the next level";
        } else {
            EXPECT_EQ(StoredLevel(), level) << "a loss keeps the level";
        }
    }
    ASSERT_EQ(wins, 2);
    EXPECT_EQ(StoredLevel(), 1) << "after the last level play starts again at the first";
    EXPECT_EQ(eng::DefaultAnalytics().Reports(), expected);
    std::ifstream queue(eng::DefaultAnalytics().QueuePath());
    int lines = 0;
    for (std::string line; std::getline(queue, line);) ++lines;
    EXPECT_EQ(lines, static_cast<int>(expected.size())) << "each report is queued for sending";
}

}  // namespace
}  // namespace app
