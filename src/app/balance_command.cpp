/*
 * Plays many headless games in child processes and turns their reports into balance figures per
 * level. RunBalance lays out one BalanceRun per level and seed, keeps up to the asked number of
 * children going through Spawn, and as each one ends has ReadReport fill the matching run from its
 * output file. Only when the loop is over does Summarise group the runs by level, for FormatTable
 * and, if asked, FormatJson to write out. The index held in Child ties a finished process to its
 * run, so the list of runs must not change once children start.
 */
#include "app/balance_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/json_line.h"

extern char** environ;

namespace app {
namespace fs = std::filesystem;

namespace {

// Takes its own copy because sorting reorders it. An even count averages the two middle values:
// 10, 20, 40, 80 gives 30. An empty list gives 0, so a level without wins shows a median time of
// 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A child's report: the first JSON line with a "won" member.
bool ReadReport(const fs::path& file, BalanceRun& run) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '{') continue;
        // The last argument turns exceptions off: a line that starts with a brace but is not valid
        // JSON comes back discarded and is skipped.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("won")) continue;
        run.won = j.value("won", false);
        run.seconds = j.value("seconds", 0.0);
        run.peakSquad = j.value("peakSquad", 0);
        run.kills = j.value("kills", 0);
        run.lostBy = j.value("lostBy", std::string());
        return true;
    }
    return false;
}

// One running process. Children end in any order, so the pid finds the entry and the index finds
// its run.
struct Child {
    pid_t pid = -1;
    size_t index = 0;
    fs::path output;
};

// Starts `exe play ...` for one run with its output in a file; no shell is involved.
bool Spawn(const BalanceOptions& o, const fs::path& dir, size_t index, const BalanceRun& run, Child& child,
           std::string& error) {
    child.index = index;
    child.output = dir / ("run-" + std::to_string(index) + ".out");
    // A save of its own keeps runs going at the same time from sharing state.
    const fs::path save = dir / ("run-" + std::to_string(index) + ".db");
    std::vector<std::string> args = {o.executable.string(),
                                     "play",
                                     "--headless",
                                     "--porcelain",
                                     "--level",
                                     std::to_string(run.level),
                                     "--levels",
                                     "1",
                                     "--seed",
                                     std::to_string(run.seed),
                                     "--save",
                                     save.string(),
                                     "--max-seconds",
                                     std::to_string(o.maxSeconds),
                                     "--content",
                                     o.content.string()};
    // These pointers lead into the strings of args, which must stay alive and unchanged until
    // posix_spawn returns. The null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Error output is dropped, so children cannot write across the progress bar.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The error number is the return value, not errno, so rc is what strerror gets below.
    const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + o.executable.string() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

void DrawProgress(std::ostream& err, size_t done, size_t total) {
    constexpr int kWidth = 30;
    // Multiplies before dividing to keep the whole-number share: 7 of 20 gives 210 / 20 = 10
    // marks. A total of 0 draws a full bar instead of dividing by zero.
    const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
    err << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), '.') << "] "
        << done << "/" << total << " runs" << std::flush;
}

}  // namespace

bool ParseLevelRange(const std::string& text, int& first, int& last, std::string& error) {
    char dash = 0, extra = 0;
    int a = 0, b = 0;
    // The fourth field exists to catch trailing text: "3" reads 1 field, "1-5" reads 3, while "3-"
    // reads 2 and "1-5x" reads 4, and both of those are refused.
    const int n = std::sscanf(text.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
    if (n == 1) {
        b = a;
    } else if (n != 3 || dash != '-') {
        error = "levels are N or A-B, such as 1-5, not '" + text + "'";
        return false;
    }
    if (a < 1 || b < a) {
        error = "levels run from 1 upwards, lowest first, not '" + text + "'";
        return false;
    }
    // Written only after all checks, so a refused text leaves the caller's range as it was.
    first = a;
    last = b;
    return true;
}

std::vector<LevelSummary> Summarise(const std::vector<BalanceRun>& runs) {
    // The map yields levels in ascending order. It holds pointers into runs, which outlives it.
    std::map<int, std::vector<const BalanceRun*>> byLevel;
    for (const BalanceRun& r : runs) byLevel[r.level].push_back(&r);
    std::vector<LevelSummary> out;
    for (const auto& [level, list] : byLevel) {
        LevelSummary s;
        s.level = level;
        std::vector<double> winTimes, peaks, kills;
        std::map<std::string, int> losses;
        for (const BalanceRun* r : list) {
            ++s.runs;
            // A run without a report still counts in runs, so it lowers the win rate, but it stays
            // out of the medians. With 20 runs, 12 won and 2 failed, the rate is 12 / 20 = 0.6.
            if (!r->ok) {
                ++s.failed;
                ++losses["no report"];
                continue;
            }
            peaks.push_back(r->peakSquad);
            kills.push_back(r->kills);
            if (r->won) {
                ++s.wins;
                // Times come from wins alone, whereas peaks and kills come from lost runs too.
                winTimes.push_back(r->seconds);
            } else {
                ++losses[r->lostBy.empty() ? "unknown" : r->lostBy];
            }
        }
        s.winRate = s.runs ? double(s.wins) / s.runs : 0;
        s.medianWinSeconds = Median(winTimes);
        s.medianPeakSquad = Median(peaks);
        s.medianKills = Median(kills);
        s.losses.assign(losses.begin(), losses.end());
        // The map handed the reasons over by name, and a stable sort keeps that order among equal
        // counts.
        std::stable_sort(s.losses.begin(), s.losses.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        out.push_back(std::move(s));
    }
    return out;
}

std::string FormatTable(const std::vector<LevelSummary>& levels) {
    std::ostringstream t;
    t << "| level | runs | win rate | median time to win (s) | median peak squad | median kills | lost by |\n"
      << "|---|---|---|---|---|---|---|\n";
    for (const LevelSummary& s : levels) {
        std::string lost;
        for (const auto& [why, count] : s.losses)
            lost += (lost.empty() ? "" : ", ") + why + " " + std::to_string(count);
        t << "| " << s.level << " | " << s.runs << " | " << std::fixed << std::setprecision(1)
          << 100 * s.winRate << "% | " << s.medianWinSeconds << " | " << std::setprecision(0)
          << s.medianPeakSquad << " | " << s.medianKills << " | " << (lost.empty() ? "-" : lost) << " |\n";
    }
    return t.str();
}

std::string FormatJson(const std::vector<LevelSummary>& levels) {
    OrderedJson doc;
    OrderedJson list = OrderedJson::array();
    for (const LevelSummary& s : levels) {
        OrderedJson l;
        l["level"] = s.level;
        l["runs"] = s.runs;
        l["wins"] = s.wins;
        l["winRate"] = s.winRate;
        l["medianWinSeconds"] = s.medianWinSeconds;
        l["medianPeakSquad"] = s.medianPeakSquad;
        l["medianKills"] = s.medianKills;
        // Made an object up front, so a level with no losses still writes an empty one.
        OrderedJson losses = OrderedJson::object();
        for (const auto& [why, count] : s.losses) losses[why] = count;
        l["losses"] = losses;
        list.push_back(l);
    }
    doc["levels"] = list;
    return doc.dump(2) + "\n";
}

// Returns 2 for unusable options or no executable, 1 when a folder, child or JSON file fails,
// otherwise 0. Lost or failed runs do not change the result.
int RunBalance(const BalanceOptions& given, std::ostream& out, std::ostream& err) {
    BalanceOptions o = given;
    if (o.runs < 1 || o.jobs < 1) {
        err << "error: --runs and --jobs must be 1 or more\n";
        return 2;
    }
    std::error_code ec;
    // A failed read leaves the path empty, which the next check catches.
    if (o.executable.empty()) o.executable = fs::read_symlink("/proc/self/exe", ec);
    if (o.executable.empty()) {
        err << "error: cannot tell which squadrun to run\n";
        return 2;
    }
    std::string pattern = (fs::temp_directory_path() / "squadrun-balance-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        err << "error: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path dir = pattern;

    std::vector<BalanceRun> runs;
    for (int level = o.firstLevel; level <= o.lastLevel; ++level)
        for (int i = 0; i < o.runs; ++i) {
            BalanceRun r;
            r.level = level;
            r.seed = static_cast<uint64_t>(i + 1);  // the same seeds on every level
            runs.push_back(r);
        }

    std::vector<Child> running;
    size_t next = 0, done = 0;
    std::string error;
    DrawProgress(err, 0, runs.size());
    while (done < runs.size()) {
        // Tops up the free slots before each wait. With 2 jobs and 5 runs, runs 0 and 1 start at
        // once and run 2 waits for either to end.
        while (running.size() < size_t(o.jobs) && next < runs.size()) {
            Child c;
            if (!Spawn(o, dir, next, runs[next], c, error)) {
                err << "\nerror: " << error << "\n";
                fs::remove_all(dir, ec);
                return 1;
            }
            running.push_back(c);
            ++next;
        }
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == pid; });
        // A process not started here is ignored and does not count as done.
        if (it == running.end()) continue;
        BalanceRun& r = runs[it->index];
        // The order matters: the file is read only after a normal exit with status 0, so a crashed
        // child's partial output is never used.
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadReport(it->output, r);
        running.erase(it);
        DrawProgress(err, ++done, runs.size());
    }
    err << "\n";
    // Comes after the loop because the reports are read from this folder.
    fs::remove_all(dir, ec);

    const std::vector<LevelSummary> levels = Summarise(runs);
    out << FormatTable(levels);
    if (o.json) {
        std::ofstream file(*o.json);
        file << FormatJson(levels);
        if (!file) {
            err << "error: cannot write " << o.json->string() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace app
