/*
 * Checks that analytics reports go to two places: a list in memory and a queue file with one JSON
 * object per line. The first tests send reports to an Analytics over a temp path and compare the
 * list with the lines parsed back. The last one uses the process-wide default save and analytics,
 * which follow SetDefaultSavePath, and puts the earlier path back at its end so that later tests
 * don't inherit its own.
 */
#include "platform/persist/analytics.h"

#include "platform/base/log.h"
#include "platform/persist/default_save.h"
#include "save_temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace eng {
namespace {

using testing::TempDir;
using Kind = AnalyticsReport::Kind;

// A file that cannot be opened gives an empty list, and a line that is not valid JSON makes parse
// throw, which fails the test.
std::vector<nlohmann::json> QueueLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(Analytics, ReportsAreKeptInMemoryAndQueuedAsJsonLines) {
    TempDir dir;
    // The folder "deep" does not exist yet, so Analytics has to create it.
    const auto queue = dir / "deep" / "analytics.jsonl";
    Analytics analytics(queue);
    analytics.GameStarted("3");
    analytics.GameFinished(true, 1);
    analytics.GameFinished(false, 1, "3");

    const std::vector<AnalyticsReport> expected = {
        {Kind::GameStarted, "3", false, 0},
        {Kind::GameFinished, std::nullopt, true, 1},
        {Kind::GameFinished, "3", false, 1},
    };
    EXPECT_EQ(analytics.Reports(), expected);

    std::vector<nlohmann::json> lines = QueueLines(queue);
    ASSERT_EQ(lines.size(), 3u);
    for (auto& line : lines) {
        ASSERT_TRUE(line.contains("time")) << line;
        // The time differs from run to run, so only its length of 20 characters is checked, and
        // the field is erased before the exact comparisons.
        EXPECT_EQ(line["time"].get<std::string>().size(), std::string("2024-01-31T23:59:59Z").size()) << line;
        line.erase("time");
    }
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"event": "game_started", "level": "3"})"));
    EXPECT_EQ(lines[1],
              nlohmann::json::parse(R"({"event": "game_finished", "levelComplete": true, "score": 1})"))
        << "a win carries no level";
    EXPECT_EQ(lines[2],
              nlohmann::json::parse(
                  R"({"event": "game_finished", "levelComplete": false, "score": 1, "level": "3"})"));

    // A second process (or launch) appends; the queue is never rewritten.
    Analytics later(queue);
    later.GameStarted("4");
    EXPECT_EQ(later.Reports().size(), 1u);
    EXPECT_EQ(QueueLines(queue).size(), 4u);
}

TEST(Analytics, LevelTextThatIsNotUtf8IsQueuedNotThrown) {
    TempDir dir;
    Analytics analytics(dir / "analytics.jsonl");
    // Neither byte can occur in UTF-8, and nlohmann's dump throws on such text by default.
    analytics.GameStarted("\xff\xfe");
    ASSERT_EQ(analytics.Reports().size(), 1u);
    EXPECT_EQ(analytics.Reports()[0].level, "\xff\xfe") << "memory keeps the text as given";
    EXPECT_EQ(QueueLines(dir / "analytics.jsonl").size(), 1u);
}

TEST(Analytics, UnwritableQueueWarnsOnceAndKeepsReports) {
    TempDir dir;
    // A plain file as the parent makes the open fail even for root, which a permission bit would
    // not.
    std::ofstream(dir / "file") << "a plain file where a folder should be";
    LogCapture log;
    Analytics analytics(dir / "file" / "analytics.jsonl");
    analytics.GameStarted("1");
    analytics.GameFinished(false, 1, "1");
    EXPECT_EQ(analytics.Reports().size(), 2u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find((dir / "file" / "analytics.jsonl").string()), std::string::npos)
        << log.Lines()[0].text;
}

TEST(DefaultSave, QueueSitsBesideTheSaveFileAndReferencesFollowThePath) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the test changes what it names
    const std::filesystem::path before = DefaultSavePath();
    TempDir dir;
    SetDefaultSavePath(dir / "one" / "save.db");
    SaveFile& save = DefaultSave();
    Analytics& analytics = DefaultAnalytics();
    EXPECT_EQ(analytics.QueuePath(), dir / "one" / "analytics.jsonl");
    ASSERT_TRUE(save.Save("k", 1));
    analytics.GameStarted("1");

    SetDefaultSavePath(dir / "two" / "save.db");
    // The object stays in place when the path changes, so references taken earlier remain usable.
    EXPECT_EQ(&DefaultSave(), &save);
    EXPECT_EQ(save.Path(), dir / "two" / "save.db");
    EXPECT_FALSE(save.Exists("k")) << "the new path is a different file";
    EXPECT_EQ(analytics.QueuePath(), dir / "two" / "analytics.jsonl");
    // The report sent under the first path does not carry over to the second.
    EXPECT_TRUE(analytics.Reports().empty());

    SetDefaultSavePath(dir / "one" / "save.db");
    EXPECT_EQ(save.Load<int>("k").value, 1);
    SetDefaultSavePath(before);
}

}  // namespace
}  // namespace eng
