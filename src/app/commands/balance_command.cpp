/*
 * Plays many headless games as child processes and turns their reports into a table per level, a
 * JSON document or one shard's part. RunBalance checks the whole request first, then keeps up to
 * o.jobs children going and polls them. Each finished child's report or failure goes into the
 * BalanceRun it was started for, and Summarise folds those runs into the levels that FormatTable
 * and FormatJson print. The signal handler and the loop share gStopSignal, which ends the loop
 * early with nothing written.
 */
#include "app/commands/balance_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/commands/balance_shards.h"
#include "app/commands/balance_target.h"
#include "app/output/clean_text.h"
#include "app/output/json_line.h"
#include "app/output/pending_file.h"
#include "platform/base/temp_folder.h"
#include "platform/scene/project_settings.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the children
// inherit the environment.
extern char** environ;

namespace app {
namespace fs = std::filesystem;

namespace {

// Takes a copy because it sorts. An even count averages the middle two: 10, 20, 30, 40 gives 25.
// An empty list gives 0, which is what a level without wins shows as its time to win.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A child's report: the first JSON line with a "won" member, its values of the right kinds.
bool ReadReport(const fs::path& file, BalanceRun& run) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '{') continue;
        // With exceptions off a broken line comes back as discarded, so other output that starts
        // with a brace is passed over.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("won")) continue;
        // A missing key is accepted and leaves the field as it was. A key that is there must hold
        // a whole number from 0 to the largest int, tested before the conversion that would
        // otherwise narrow it.
        auto count = [&](const char* key, int& out) {
            const auto it = j.find(key);
            if (it == j.end()) return true;
            if (!it->is_number_integer() || *it < 0 || *it > std::numeric_limits<int>::max()) return false;
            out = it->get<int>();
            return true;
        };
        const auto seconds = j.find("seconds"), lostBy = j.find("lostBy");
        // A member of the wrong kind rejects the report at once; later lines are not tried.
        if (!j["won"].is_boolean() || (seconds != j.end() && !seconds->is_number()) ||
            (lostBy != j.end() && !lostBy->is_string()) || !count("peakSquad", run.peakSquad) ||
            !count("kills", run.kills))
            return false;
        run.won = j["won"].get<bool>();
        run.seconds = seconds == j.end() ? 0.0 : seconds->get<double>();
        // An empty lostBy on a loss is counted as "unknown" by Summarise.
        run.lostBy = lostBy == j.end() ? std::string() : lostBy->get<std::string>();
        return true;
    }
    return false;
}

// A started process and the place its result belongs. index points into RunBalance's runs, so
// results stay in planned order whichever child ends first. Copying a Child does not copy the
// process: it must be waited for once, in RunBalance or StopChildren.
struct Child {
    pid_t pid = -1;
    size_t index = 0;
    fs::path output, errors;
    std::chrono::steady_clock::time_point started;
};

// Starts `exe play ...` for one run with its output and errors in files; no shell is involved.
bool Spawn(const BalanceOptions& o, const fs::path& dir, size_t index, const BalanceRun& run, Child& child,
           std::string& error) {
    // The index in the file names gives each child its own output, errors and save, so children
    // running side by side do not share progress.
    child.index = index;
    child.output = dir / ("run-" + std::to_string(index) + ".out");
    child.errors = dir / ("run-" + std::to_string(index) + ".err");
    const fs::path save = dir / ("run-" + std::to_string(index) + ".db");
    std::ostringstream maxSeconds;
    // 17 significant digits carry a double through text and back unchanged.
    maxSeconds << std::setprecision(17) << o.maxSeconds;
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
                                     maxSeconds.str(),
                                     "--skill",
                                     o.skill,
                                     "--content",
                                     o.content.string()};
    // The pointers lead into the strings of args, so args must stay untouched until posix_spawn
    // has returned. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading standard input gives end of file at once, so a child cannot take keys from the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, child.errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The children start with the default dispositions, whatever this process has set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    // A signal that this process ignores would stay ignored in the child, which would then sit out
    // the SIGTERM of StopChildren.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // The two sets above take effect only with these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawn(&child.pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + o.executable.string() + ": " + std::strerror(rc);
        return false;
    }
    // The wall-clock limit is measured from here, separately for each child.
    child.started = std::chrono::steady_clock::now();
    return true;
}

// The last few lines a child wrote to its standard error, on one line.
std::string LastWords(const fs::path& file) {
    // Only the last 4096 bytes are read, so a child that wrote megabytes costs no more: for 10000
    // bytes reading starts at 5904. The first line read may then be the end of a longer one.
    constexpr std::streamoff kTail = 4096;
    constexpr size_t kLines = 3, kLength = 400;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    in.seekg(size > kTail ? size - kTail : 0);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    std::string text;
    // Of five lines the loop starts at the third and gives "c | d | e".
    for (size_t i = lines.size() > kLines ? lines.size() - kLines : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : " | ") + lines[i];
    // Cut on a character boundary; whatever else the child wrote is made printable, valid UTF-8.
    if (text.size() > kLength) text = "..." + std::string(TailOnBoundary(text, kLength));
    return PrintableText(text);
}

// Why a child's run failed, or empty when it reported.
std::string Failure(int status, bool reported, const fs::path& errors) {
    // The most telling cause wins: a signal, then a non-zero exit status, then a clean exit
    // without a usable report. RunBalance takes an empty result to mean that the run is good.
    std::string why;
    if (WIFSIGNALED(status))
        why = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) +
              ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        why = "exit status " + std::to_string(WEXITSTATUS(status));
    else if (!reported)
        why = "no result line";
    else
        return {};
    // The child's own last words follow the cause, as in "exit status 2: error: no such level".
    const std::string words = LastWords(errors);
    return words.empty() ? why : why + ": " + words;
}

// Shows how many runs are done: a bar redrawn in place on a terminal, separate lines elsewhere.
// Show is called with 0 first and then after each finished run.
class Progress {
  public:
    Progress(std::ostream& err, bool terminal, size_t total)
        : err_(err), terminal_(terminal), total_(total) {}
    void Show(size_t done) {
        if (terminal_) {
            constexpr int kWidth = 30;
            // Rounds down: 50 of 200 runs fill 7 of the 30 places. With no runs at all the bar is
            // full, and nothing is divided by zero.
            const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
            err_ << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), '.')
                 << "] " << done << "/" << total_ << " runs" << std::flush;
            return;
        }
        // Off a terminal (a log, a batch job) a plain line at each tenth.
        const size_t tenth = total_ ? 10 * done / total_ : 10;
        // With 25 runs, 1 and 2 are still in tenth 0 and stay silent, and 3 enters tenth 1 and
        // prints. The start and the last run are let through whatever the tenth.
        if (done > 0 && tenth == shown_ && done != total_) return;
        shown_ = tenth;
        err_ << "balance: " << done << "/" << total_ << " runs\n" << std::flush;
    }
    // Leaves the line the bar was drawn on, so that the next message does not continue it.
    void End() {
        if (terminal_) err_ << "\n";
    }

  private:
    std::ostream& err_;
    bool terminal_;
    size_t total_;
    size_t shown_ = size_t(-1);
};

// Written by the handler and read by the loop in RunBalance; volatile sig_atomic_t is a type a
// handler may write. 0 means no stop was asked for.
volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) {
    // Keeps the number and not just a flag: RunBalance names the signal and builds its exit code
    // from it.
    gStopSignal = signal;
}

// SIGINT, SIGTERM and SIGHUP (a closed terminal) only note the signal while the runs go on; the
// old handlers come back after.
class StopSignals {
  public:
    StopSignals() {
        // Cleared before the handlers go in, or a signal left from an earlier balance would stop
        // this one at once.
        gStopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &oldInt_);
        ::sigaction(SIGTERM, &sa, &oldTerm_);
        ::sigaction(SIGHUP, &sa, &oldHup_);
    }
    ~StopSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGHUP, &oldHup_, nullptr);
    }
    // A copy would put the old handlers back a second time, and too early.
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction oldInt_ {
    }, oldTerm_{}, oldHup_{};
};

// The argument must stay below one second, the limit of the nanoseconds field. A signal may cut
// the sleep short, which does no harm because the callers sleep inside polling loops.
void Nap(long nanoseconds) {
    timespec t{0, nanoseconds};
    ::nanosleep(&t, nullptr);
}

// Stops the running children: SIGTERM, then SIGKILL for any still there after a few seconds.
void StopChildren(std::vector<Child>& running) {
    for (const Child& c : running) ::kill(c.pid, SIGTERM);
    // 250 rounds of 20 ms give the children about five seconds to end by themselves.
    for (int wait = 0; wait < 250 && !running.empty(); ++wait) {
        std::erase_if(running, [](const Child& c) {
            int status = 0;
            // Drops a child that has been reaped, and also one that waitpid reports an error for,
            // since there is nothing left to wait for.
            return ::waitpid(c.pid, &status, WNOHANG) != 0;
        });
        if (!running.empty()) Nap(20'000'000);
    }
    for (const Child& c : running) {
        ::kill(c.pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait blocks only until the child is gone. It also
        // keeps a zombie from staying behind.
        int status = 0;
        ::waitpid(c.pid, &status, 0);
    }
    running.clear();
}

// A loss's words in one table cell: printable, and a '|' cannot open a column of its own.
std::string TableCell(const std::string& text) {
    std::string out;
    for (char c : PrintableText(text)) {
        // "a|b" becomes "a\|b", which a Markdown table shows as a plain bar.
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

// One decimal, as far as a table column can hold it: a forged 1e308 is not 309 digits.
std::string Seconds(double value) {
    std::ostringstream s;
    // 12.34 gives "12.3" and 1e308 gives "1e+308". Infinities and NaN take the second branch too.
    if (std::isfinite(value) && std::fabs(value) < 1e9)
        s << std::fixed << std::setprecision(1) << value;
    else
        s << std::setprecision(3) << value;
    return s.str();
}

// Keeps an overlong argument from flooding an error message: at most 40 bytes of it are repeated.
std::string Echo(const std::string& text) {
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

}  // namespace

// Reads "3" as 3 to 3 and "1-5" as 1 to 5. first and last are written only on success, so on
// failure the caller's values stand.
bool ParseLevelRange(const std::string& text, int& first, int& last, std::string& error) {
    auto whole = [](std::string_view digits, long long& value) {
        // 18 digits always fit a long long. The whole text must be consumed, so "5x" is refused.
        if (digits.empty() || digits.size() > 18) return false;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size();
    };
    // The search starts at the second character so that a leading minus belongs to the number:
    // "-3" parses as -3 and gets the message about starting at 1.
    const size_t dash = text.find('-', 1);
    long long a = 0, b = 0;
    // The comma expression copies a lone number into b and still yields true.
    const bool parsed = dash == std::string::npos ? whole(text, a) && (b = a, true)
                                                  : whole(std::string_view(text).substr(0, dash), a) &&
                                                        whole(std::string_view(text).substr(dash + 1), b);
    if (!parsed) {
        error = "levels are N or A-B, such as 1-5, not '" + Echo(text) + "'";
        return false;
    }
    if (a < 1 || b < a) {
        error = "levels run from 1 upwards, lowest first, not '" + Echo(text) + "'";
        return false;
    }
    // Tested while both are still long long, ahead of the casts to int below.
    if (b > kMaxBalanceRuns) {
        error = "levels " + std::to_string(a) + "-" + std::to_string(b) + ": there is no level " +
                std::to_string(b);
        return false;
    }
    first = int(a);
    last = int(b);
    return true;
}

// Counts upwards from "Level 1" and stops at the first name without a scene path, so levels 1, 2
// and 4 count as 2. If the settings cannot be loaded, count is left alone.
bool CountLevels(const fs::path& content, int& count, std::string& error) {
    eng::ProjectSettings settings;
    if (!eng::LoadProjectSettings(content, settings, error)) return false;
    count = 0;
    while (!settings.ScenePath("Level " + std::to_string(count + 1)).empty()) ++count;
    return true;
}

std::vector<LevelSummary> Summarise(const std::vector<BalanceRun>& runs) {
    // The map puts the levels in ascending order. It holds pointers into runs, which stay valid
    // because the caller's vector is not changed here.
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
            // A failed run counts in runs and in the losses but not in the medians, as it has no
            // figures to give.
            if (!r->ok) {
                ++s.failed;
                ++losses[r->timedOut ? "wall-clock limit" : "no report"];
                continue;
            }
            peaks.push_back(r->peakSquad);
            kills.push_back(r->kills);
            if (r->won) {
                ++s.wins;
                // Only wins have a time to win; squad peaks and kills are taken from losses too.
                winTimes.push_back(r->seconds);
            } else {
                ++losses[r->lostBy.empty() ? "unknown" : r->lostBy];
            }
        }
        // Failed runs are in the divisor: 6 wins in 10 runs with one failure is 0.6, not 6 of 9.
        s.winRate = s.runs ? double(s.wins) / s.runs : 0;
        s.medianWinSeconds = Median(winTimes);
        s.medianPeakSquad = Median(peaks);
        s.medianKills = Median(kills);
        s.losses.assign(losses.begin(), losses.end());
        // The reasons arrive in alphabetical order from the map, and the stable sort keeps that
        // order among equal counts, so the same runs give the same table.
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
            lost += (lost.empty() ? "" : ", ") + TableCell(why) + " " + std::to_string(count);
        // The precision stays set on the stream, so each row sets 1 again for the win rate and 0
        // for the two medians. Seconds formats on a stream of its own and is not affected.
        t << "| " << s.level << " | " << s.runs << " | " << std::fixed << std::setprecision(1)
          << 100 * s.winRate << "% | " << Seconds(s.medianWinSeconds) << " | " << std::setprecision(0)
          << s.medianPeakSquad << " | " << s.medianKills << " | " << (lost.empty() ? "-" : lost) << " |\n";
    }
    return t.str();
}

std::string FormatJson(const std::vector<LevelSummary>& levels, const std::vector<BalanceRun>& runs) {
    OrderedJson doc;
    OrderedJson list = OrderedJson::array();
    for (const LevelSummary& s : levels) {
        OrderedJson l;
        l["level"] = s.level;
        l["runs"] = s.runs;
        l["wins"] = s.wins;
        // A fraction here, where the table has a percentage: 0.6 against 60.0%.
        l["winRate"] = s.winRate;
        l["medianWinSeconds"] = s.medianWinSeconds;
        l["medianPeakSquad"] = s.medianPeakSquad;
        l["medianKills"] = s.medianKills;
        OrderedJson losses = OrderedJson::object();
        for (const auto& [why, count] : s.losses) losses[why] = count;
        l["losses"] = losses;
        list.push_back(l);
    }
    doc["levels"] = list;
    // Level and seed are listed with each error so that a single failed run can be found again.
    OrderedJson failures = OrderedJson::array();
    for (const BalanceRun& r : runs)
        if (!r.ok) failures.push_back(OrderedJson{{"level", r.level}, {"seed", r.seed}, {"error", r.error}});
    doc["failures"] = failures;
    // Outside text is cleaned where it comes in; a byte that slipped past still must not abort.
    return doc.dump(2, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

void ReportFailures(const std::vector<BalanceRun>& runs, std::ostream& err) {
    constexpr size_t kShown = 10;
    size_t failed = 0;
    for (const BalanceRun& r : runs) {
        if (r.ok) continue;
        // Counting goes on after the tenth message: 13 failures print ten lines and then "and 3
        // more failed runs".
        if (++failed <= kShown)
            err << "balance: level " << r.level << " seed " << r.seed
                << " failed: " << (r.error.empty() ? "no report" : PrintableText(r.error)) << "\n";
    }
    if (failed > kShown) err << "balance: and " << failed - kShown << " more failed runs\n";
}

// Returns 2 when the request cannot be accepted, 1 when the work fails on the way, and 128 plus
// the signal number when interrupted. Otherwise the result is 0, or whatever ReportTarget decides.
// All the checks come before the first child starts.
int RunBalance(const BalanceOptions& given, std::ostream& out, std::ostream& err) {
    // A copy, because the executable may be filled in below.
    BalanceOptions o = given;
    if (o.runs < 1 || o.runs > kMaxBalanceRuns) {
        err << "error: --runs must be 1 to " << kMaxBalanceRuns << ", not " << o.runs << "\n";
        return 2;
    }
    if (o.jobs < 1 || o.jobs > kMaxBalanceJobs) {
        err << "error: --jobs must be 1 to " << kMaxBalanceJobs << ", not " << o.jobs << "\n";
        return 2;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    // The wall-clock check does the same.
    if (!(o.maxSeconds > 0 && o.maxSeconds <= kMaxBalanceSeconds)) {
        err << "error: --max-seconds must be more than 0 and at most " << kMaxBalanceSeconds << "\n";
        return 2;
    }
    if (!(o.wallSeconds > 0 && o.wallSeconds <= kMaxBalanceWallSeconds)) {
        err << "error: --wall-seconds must be more than 0 and at most " << kMaxBalanceWallSeconds << "\n";
        return 2;
    }
    std::string error;
    int levelCount = 0;
    if (!CountLevels(o.content, levelCount, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    if (o.firstLevel < 1 || o.lastLevel < o.firstLevel || o.lastLevel > levelCount) {
        err << "error: levels " << o.firstLevel << "-" << o.lastLevel << ": the content has "
            << (levelCount ? "levels 1-" + std::to_string(levelCount) : std::string("no levels")) << "\n";
        return 2;
    }
    // Widened before multiplying, so a large range times many runs does not overflow int. Levels
    // 1-5 with 200 runs each make 1000.
    const int64_t total = int64_t(o.lastLevel - o.firstLevel + 1) * o.runs;
    if (total > kMaxBalanceRuns) {
        err << "error: " << total << " runs in all; a balance has at most " << kMaxBalanceRuns << "\n";
        return 2;
    }
    if (o.shard && (o.shard->index < 1 || o.shard->index > o.shard->count || o.shard->count > kMaxShards)) {
        err << "error: bad shard " << o.shard->index << "/" << o.shard->count << "\n";
        return 2;
    }
    if (o.shard && o.target) {
        err << "error: a shard writes a part, not a table: give --target to balance merge\n";
        return 2;
    }
    if (o.target) {
        // Read it now: a bad target should not wait for thousands of runs.
        BalanceTarget target;
        if (!LoadBalanceTarget(*o.target, target, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
    }
    if (o.shard && !o.json) {
        err << "error: --shard writes its runs to the file named by --json\n";
        return 2;
    }
    std::error_code ec;
    // By default the children run the very program that is running now. A failed read leaves the
    // path empty, which the next test reports.
    if (o.executable.empty()) o.executable = fs::read_symlink("/proc/self/exe", ec);
    if (o.executable.empty() || ::access(o.executable.c_str(), X_OK) != 0) {
        err << "error: cannot run " << (o.executable.empty() ? "squadrun" : o.executable.string()) << "\n";
        return 2;
    }
    // From here on an interruption is handled: the temporary files go and the runs are stopped.
    const StopSignals signals;
    PendingFile json;
    // Opened ahead of the runs so that a bad path shows now; the content is committed only at the
    // very end.
    if (o.json && !json.Open(*o.json, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    BalancePart part;
    if (o.shard) {
        part.shard = *o.shard;
        // The two empty fields are the content hash and the executable version, filled in just
        // below before any run starts.
        part.identity = {o.firstLevel, o.lastLevel, o.runs, o.maxSeconds, {}, {}, o.skill};
        if (!HashFolder(o.content, part.identity.contentHash, error) ||
            !HashFile(o.executable, part.identity.executableVersion, error)) {
            err << "error: " << error << "\n";
            return 1;
        }
    }
    fs::path dir;
    if (!eng::MakeTempFolder("squadrun-balance-", dir, error)) {
        err << "error: cannot make a temporary folder for the runs: " << error << "\n";
        return 1;
    }
    // Removes the folder on every way out from here, a failed start or an interruption included.
    // The error is swallowed because a destructor should not throw.
    struct RemoveDir {
        fs::path dir;
        ~RemoveDir() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } removeDir{dir};

    std::vector<BalanceRun> runs =
        PlannedRuns(o.firstLevel, o.lastLevel, o.runs, o.shard.value_or(BalanceShard{}));
    std::vector<Child> running;
    // next is the first run not yet started and done counts the finished ones, failures included.
    // The children in running make up the difference: with 4 jobs, next is 4 while done is still
    // 0.
    size_t next = 0, done = 0;
    Progress progress(err, o.terminal, runs.size());
    progress.Show(0);
    while (done < runs.size() && !gStopSignal) {
        while (running.size() < size_t(o.jobs) && next < runs.size() && !gStopSignal) {
            Child c;
            // A child that cannot be started ends the whole balance, and the ones already running
            // are stopped first.
            if (!Spawn(o, dir, next, runs[next], c, error)) {
                progress.End();
                err << "error: " << error << "\n";
                StopChildren(running);
                return 1;
            }
            running.push_back(c);
            ++next;
        }
        bool reaped = false;
        const auto now = std::chrono::steady_clock::now();
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // Does not block: 0 means still running, the child's own pid means it has ended and is
            // now reaped, and -1 is an error.
            pid_t pid = ::waitpid(it->pid, &status, WNOHANG);
            BalanceRun& r = runs[it->index];
            // A child past the wall-clock limit (one that hangs) is stopped; its run counts as such.
            if (pid == 0 && std::chrono::duration<double>(now - it->started).count() > o.wallSeconds) {
                ::kill(it->pid, SIGKILL);
                // If a signal interrupts this wait, timedOut stays false and the child is kept for
                // the next round.
                pid = ::waitpid(it->pid, &status, 0);
                r.timedOut = pid == it->pid;
            }
            if (pid == 0 || (pid < 0 && errno == EINTR)) {
                ++it;
                continue;
            }
            // ok stays false here, and Summarise files the run under "wall-clock limit".
            if (r.timedOut) {
                std::ostringstream limit;
                limit << o.wallSeconds;
                const std::string words = LastWords(it->errors);
                r.error = "stopped at the wall-clock limit of " + limit.str() + " s" +
                          (words.empty() ? "" : ": " + words);
            } else if (pid < 0) {
                r.error = std::string("lost track of the run: ") + std::strerror(errno);
            } else {
                const bool reported =
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadReport(it->output, r);
                r.error = Failure(status, reported, it->errors);
                r.ok = r.error.empty();
            }
            // erase returns the next child, which is why the loop header has no increment.
            it = running.erase(it);
            progress.Show(++done);
            reaped = true;
        }
        // Sleeps 10 ms only when no child ended; otherwise the free place is filled at once.
        if (!reaped) Nap(10'000'000);
    }
    if (gStopSignal) {
        // Copied first, as a second signal could change it while the children are being stopped.
        const int signal = gStopSignal;
        StopChildren(running);
        progress.End();
        err << "balance: stopped by " << ::strsignal(signal) << " after " << done << " of " << runs.size()
            << " runs; nothing written\n";
        // The shell's convention: SIGINT, which is 2, gives 130.
        return 128 + signal;
    }
    progress.End();

    // Failed runs are only reported here; they do not change the exit code by themselves.
    ReportFailures(runs, err);
    if (o.shard) {
        part.runs = runs;
        if (!json.Commit(FormatPart(part), error)) {
            err << "error: " << error << "\n";
            return 1;
        }
        out << "shard " << o.shard->index << "/" << o.shard->count << ": " << runs.size()
            << " runs of levels " << o.firstLevel << "-" << o.lastLevel << " written to " << o.json->string()
            << "\n";
        return 0;
    }
    const std::vector<LevelSummary> levels = Summarise(runs);
    // The table is printed before the JSON is committed, so it is not lost when that write fails.
    out << FormatTable(levels);
    if (o.json && !json.Commit(FormatJson(levels, runs), error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    return o.target ? ReportTarget(levels, *o.target, out, err) : 0;
}

}  // namespace app
