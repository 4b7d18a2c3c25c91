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

// Every level in a row from a fresh save, winning each, ends with the stored level back at 1; the
// save file and the analytics queue beside it show the way.
TEST(AutopilotPlay, PlaysEveryLevelInTurnAndWrapsToTheFirst) {
    eng::testing::TempDir dir;
    PlaySession session;
    ASSERT_TRUE(StartFresh(session, dir));
    const LevelManager* manager = LevelManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    const int count = manager->levelsCount;
    eng::DefaultAnalytics().ClearReports();
    std::vector<LevelResult> results;
    session.Run(count, 240, nullptr, [&](const LevelResult& r) { results.push_back(r); });
    ASSERT_EQ(static_cast<int>(results.size()), count);
    std::vector<eng::AnalyticsReport> expected;
    for (int level = 1; level <= count; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(results[size_t(level - 1)].level, level);
        EXPECT_TRUE(results[size_t(level - 1)].won) << results[size_t(level - 1)].lostBy;
        expected.push_back({eng::AnalyticsReport::Kind::GameStarted, std::to_string(level), false, 0});
        expected.push_back({eng::AnalyticsReport::Kind::GameFinished, std::nullopt, true, 1});
    }
    EXPECT_EQ(StoredLevel(), 1) << "after the last level play starts again at the first";
    EXPECT_EQ(eng::DefaultAnalytics().Reports(), expected);
    std::ifstream queue(eng::DefaultAnalytics().QueuePath());
    int lines = 0;
    for (std::string line; std::getline(queue, line);) ++lines;
    EXPECT_EQ(lines, 2 * count) << "each report is queued for sending";
}

}  // namespace
}  // namespace app
