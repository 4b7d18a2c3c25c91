#include "platform/persist/analytics.h"

#include "platform/base/log.h"
#include "platform/base/utc_time.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace eng {
namespace {

std::string UtcNow() {
    return UtcTime("%Y-%m-%dT%H:%M:%SZ");
}

// Appends the whole line with one write on an O_APPEND file, so lines from two processes never
// interleave and a line is on its way to disk when the call returns. Returns 0 or an errno.
int AppendLine(const std::filesystem::path& path, const std::string& line) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int err = 0;
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

}  // namespace

Analytics::Analytics(std::filesystem::path queuePath) : queuePath_(std::move(queuePath)) {}

std::string Analytics::ToJsonLine(const AnalyticsReport& report, const std::string& utcTime) {
    nlohmann::ordered_json line;
    if (report.kind == AnalyticsReport::Kind::GameStarted) {
        line["event"] = "game_started";
    } else {
        line["event"] = "game_finished";
        line["levelComplete"] = report.levelComplete;
        line["score"] = report.score;
    }
    if (report.level) line["level"] = *report.level;
    line["time"] = utcTime;
    // Level texts come from outside; bad UTF-8 is replaced rather than thrown over.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Analytics::GameStarted(std::string level) {
    Record({AnalyticsReport::Kind::GameStarted, std::move(level), false, 0});
}

void Analytics::GameFinished(bool levelComplete, int score, std::optional<std::string> level) {
    Record({AnalyticsReport::Kind::GameFinished, std::move(level), levelComplete, score});
}

void Analytics::Record(AnalyticsReport report) {
    reports_.push_back(std::move(report));
    if (queuePath_.empty()) return;
    int err = AppendLine(queuePath_, ToJsonLine(reports_.back(), UtcNow()) + "\n");
    if (err != 0 && !warned_ && !(quiet_ && quiet_())) {
        warned_ = true;
        Log::Warning("Analytics: cannot write the queue file " + queuePath_.string() + ": " +
                     std::strerror(err) + "; reports are kept in memory only");
    }
}

}  // namespace eng
