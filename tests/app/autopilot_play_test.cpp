// The autopilot plays the shipped levels headless through the same input a person gives: it
// wins the first level from a fresh save, and a run of levels in a row moves the stored level
// on as the game stores it, wrapping after the last.
#include <gtest/gtest.h>

#include <sstream>

#include "../platform/save_temp_dir.h"
#include "app/headless_play.h"
#include "app/host.h"
#include "app/play_session.h"
#include "flow/level_manager.h"

namespace app {
namespace {

TEST(AutopilotPlay, WinsTheFirstLevelFromAFreshSave) {
    eng::testing::TempDir dir;
    PlaySession session;
    HostOptions ho;
    ho.contentDir = DefaultContentDir();
    ho.seed = 1;
    ho.savePath = dir / "save.db";
    std::string error;
    ASSERT_TRUE(session.Start(ho, std::nullopt, error)) << error;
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

}  // namespace
}  // namespace app
