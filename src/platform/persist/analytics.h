#pragma once
// The publisher's analytics reports. Each report is appended as one JSON line to a local queue
// file (for a sender to pick up later) and kept in memory so tests can read it back.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct AnalyticsReport {
    enum class Kind { GameStarted, GameFinished };
    Kind kind = Kind::GameStarted;
    std::optional<std::string> level;  // the level number as text; a won game sends none
    bool levelComplete = false;        // game-finished only
    int score = 0;                     // game-finished only
    friend bool operator==(const AnalyticsReport&, const AnalyticsReport&) = default;
};

class Analytics {
  public:
    // The queue file is created (with its folders) on the first report; with an empty path the
    // reports are kept in memory only.
    explicit Analytics(std::filesystem::path queuePath);

    void GameStarted(std::string level);
    void GameFinished(bool levelComplete, int score, std::optional<std::string> level = std::nullopt);

    const std::vector<AnalyticsReport>& Reports() const { return reports_; }
    void ClearReports() { reports_.clear(); }
    const std::filesystem::path& QueuePath() const { return queuePath_; }

    // One report as its queue line (without the newline). Exposed for tests.
    static std::string ToJsonLine(const AnalyticsReport& report, const std::string& utcTime);

    // While `quiet` says so, a queue file that cannot be written is not warned about (the save
    // file beside it has said already that nothing is written there).
    void SetQuietWhen(std::function<bool()> quiet) { quiet_ = std::move(quiet); }

  private:
    void Record(AnalyticsReport report);

    std::filesystem::path queuePath_;
    std::vector<AnalyticsReport> reports_;
    bool warned_ = false;
    std::function<bool()> quiet_;
};

}  // namespace eng
