// Save files the process may not open, read or write. Permissions mean nothing to root, so each
// case runs in a child process that drops to the unprivileged user `nobody` first.
#include "platform/persist/default_save.h"
#include "platform/persist/save_file.h"

#include "platform/base/log.h"
#include "save_temp_dir.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace eng {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Serves as both the user id and the group id.
constexpr uid_t kNobody = 65534;

// Runs `body` as `nobody` in a child; returns what it reports (empty: all went as expected).
std::string AsNobody(const std::function<std::string()>& body) {
    // The report travels through a pipe because the child's memory is its own: neither a string
    // nor a gtest failure recorded there would reach the parent.
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // The order matters: groups, then group id, then user id, since after setuid the process
        // has no right left to change the other two. When the tests are not started by root, the
        // body runs as the current user.
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            report = "cannot become nobody";
        if (report.empty()) report = body();
        // An empty report writes zero bytes, which is not an error. _exit ends the child without
        // the exit handlers and unflushed stdio buffers it copied from the parent.
        if (write(fds[1], report.data(), report.size()) < 0) _exit(3);
        _exit(0);
    }
    // The parent has to close its own write end, or read would never see the end of the pipe and
    // the loop below would hang.
    close(fds[1]);
    std::string report;
    char buf[512];
    // Reading comes before waitpid: a child blocked on a full pipe would never exit if the parent
    // waited for it first.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash or a failed write is added to the text, so an empty report also means that the body
    // ran to its end.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child did not end cleanly)";
    return report;
}

// A save file holding level 3, written in the write-ahead-log mode the game uses.
void WriteLevelThree(const fs::path& path) {
    SaveFile save(path);
    save.Save("level", 3);
}

// One way to get a save path that takes no writes. The make step runs in the child after the
// change of user, so the child owns what it creates and may chmod it.
struct Fault {
    const char* name;
    // Prepares the folder (as nobody) and returns the save path to use.
    std::function<fs::path(const fs::path& dir)> make;
    int storedBefore;  // the level read first; 0 when nothing can be read
};

TEST(SaveFileFaults, SavesTheFileWillNotTakeAreKeptInMemoryWithOneWarning) {
    const Fault faults[] = {
        {"read-only file",
         [](const fs::path& dir) {
             WriteLevelThree(dir / "save.db");
             chmod((dir / "save.db").c_str(), 0444);
             return dir / "save.db";
         },
         3},
        {"read-only folder holding the file",
         [](const fs::path& dir) {
             WriteLevelThree(dir / "save.db");
             // The file itself stays writable, but SQLite cannot create the write-ahead log and
             // its shared-memory file beside it.
             chmod(dir.c_str(), 0555);
             return dir / "save.db";
         },
         3},
        {"read-only folder, no file yet",
         [](const fs::path& dir) {
             chmod(dir.c_str(), 0555);
             return dir / "save.db";
         },
         0},
        {"data folder missing under a read-only home",
         [](const fs::path& dir) {
             chmod(dir.c_str(), 0555);
             // Several folders are missing on this path, and the read-only one at the top stops
             // them from being created.
             return dir / ".local" / "share" / "squadrun" / "save.db";
         },
         0},
        {"a folder in the file's place",
         [](const fs::path& dir) {
             fs::create_directory(dir / "save.db");
             return dir / "save.db";
         },
         0},
        {"a file of the kernel's", [](const fs::path&) { return fs::path("/proc/version"); }, 0},
        {"full disk",
         [](const fs::path& dir) {
             WriteLevelThree(dir / "save.db");
             // A write past the size limit raises this signal, which kills the process by default.
             // Ignored, it lets the write fail with an error that the code under test can handle.
             std::signal(SIGXFSZ, SIG_IGN);
             // The limit applies to files and not to pipes, so the child can still send its
             // report.
             rlimit limit{0, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &limit);  // no write may grow a file
             return dir / "save.db";
         },
         3},
    };
    TempDir root;
    // Opened to all users so that nobody can create folders in a root that belongs to someone
    // else.
    chmod(root.Path().c_str(), 0777);
    int n = 0;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // A numbered folder for each fault keeps the files and permissions of one case out of the
        // next.
        const fs::path dir = root / std::to_string(++n);
        // The checks in the child collect text instead of using EXPECT, and the parent does the
        // one real check on the returned string.
        std::string report = AsNobody([&]() -> std::string {
            fs::create_directory(dir);
            const fs::path path = fault.make(dir);
            LogCapture log;
            std::string problems;
            auto expect = [&](bool ok, const std::string& what) {
                if (!ok) problems += what + "; ";
            };
            {
                // This object goes out of scope before the path is opened again below, so values
                // it held only in memory are gone by then.
                SaveFile save(path);
                const LoadResult<int> before = save.Load<int>("level");
                // With 3 stored the load must succeed and give 3; with 0 it must fail.
                expect(fault.storedBefore ? before.ok && before.value == fault.storedBefore : !before.ok,
                       "the stored level reads " + std::to_string(before.value));
                // These three failing saves and the one of "factor" below must together give a
                // single warning.
                for (int level : {4, 5, 6}) {
                    const SaveStatus saved = save.Save("level", level);
                    expect(!saved.ok && saved.kept, "a save reports it is kept in memory only");
                }
                save.Save("factor", 1.1f);
                expect(save.Load<int>("level").value == 6, "the last save reads back");
                expect(save.Load<float>("factor").value == 1.1f, "the factor reads back");
                expect(save.Exists("level"), "the saved key exists");
                expect(save.HasUnsavedValues(), "it knows what was not saved");
            }
            expect(log.Lines().size() == 1, "one warning, got " + std::to_string(log.Lines().size()));
            if (!log.Lines().empty()) {
                const std::string& text = log.Lines()[0].text;
                expect(text.find(path.string()) != std::string::npos, "the warning names the file: " + text);
                expect(text.find("kept in memory") != std::string::npos, "the warning says where: " + text);
            }
            // A new object sees what the file holds: still 3 where a level was stored, and not the
            // 6 that the first object read back from memory.
            SaveFile again(path);
            const LoadResult<int> after = again.Load<int>("level");
            expect(fault.storedBefore ? after.value == fault.storedBefore : !after.ok,
                   "the file is left as it was");
            // Without the write bit an ordinary user could not delete the folder's contents
            // afterwards.
            chmod(dir.c_str(), 0755);
            return problems;
        });
        EXPECT_EQ(report, "");
    }
}

TEST(SaveFileFaults, ADiskWithRoomAgainTakesTheSavesAndANewFailureIsToldAgain) {
    TempDir root;
    chmod(root.Path().c_str(), 0777);
    std::string report = AsNobody([&]() -> std::string {
        const fs::path path = root / "save.db";
        WriteLevelThree(path);
        std::signal(SIGXFSZ, SIG_IGN);
        auto room = [](bool any) {
            // Only the soft limit moves. The hard one stays unlimited, because a process without
            // privileges could not raise it again to make room.
            rlimit limit{any ? RLIM_INFINITY : 0, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        std::string problems;
        LogCapture log;
        SaveFile save(path);
        room(false);
        if (save.Save("level", 4).ok) problems += "a full disk took a save; ";
        save.Save("other", 1);
        room(true);
        if (SaveStatus s = save.Save("level", 5); !s.ok)
            problems += "a save with room failed: " + s.error + "; ";
        // A second object on the same path has no share in the first one's memory, so it shows
        // what really reached the disk.
        if (SaveFile(path).Load<int>("level").value != 5) problems += "the save is not on disk; ";
        if (save.Load<int>("level").value != 5) problems += "the same object reads its stale copy; ";
        // The copy kept in memory is gone: what another process writes to the file is read.
        SaveFile(path).Save("level", 8);
        if (save.Load<int>("level").value != 8) problems += "the file is not read after it took the save; ";
        if (save.Load<int>("other").value != 1) problems += "what the full disk refused is still read back; ";
        room(false);
        save.Save("level", 6);
        save.Save("level", 7);
        size_t warnings = 0;
        // The comparison adds 0 or 1 per line. The first shortage refuses level 4 and "other" and
        // the second refuses 6 and 7, so four failed saves make two warnings.
        for (const LogLine& line : log.Lines()) warnings += line.level == LogLevel::Warning;
        if (warnings != 2) problems += "warnings: " + std::to_string(warnings) + " (expected 2); ";
        return problems;
    });
    EXPECT_EQ(report, "");
}

// A remove or clear the file will not take is a failure, and the file keeps what it held.
TEST(SaveFileFaults, RemoveAndClearTheFileWillNotTakeFail) {
    TempDir root;
    chmod(root.Path().c_str(), 0777);
    std::string report = AsNobody([&]() -> std::string {
        const fs::path path = root / "save.db";
        WriteLevelThree(path);
        chmod(path.c_str(), 0444);
        std::string problems;
        LogCapture log;
        SaveFile save(path);
        const SaveStatus removed = save.Remove("level");
        if (removed.ok) problems += "a remove from a read-only file reports success; ";
        if (removed.error.find(path.string()) == std::string::npos)
            problems += "the remove's error does not name the file: " + removed.error + "; ";
        const SaveStatus cleared = save.Clear();
        if (cleared.ok) problems += "a clear of a read-only file reports success; ";
        if (save.Load<int>("level").value != 3) problems += "the level is no longer read; ";
        // The last read goes through a new object once the file is writable again, so it tells
        // what the file holds and not what the first object remembers.
        chmod(path.c_str(), 0644);
        if (SaveFile(path).Load<int>("level").value != 3) problems += "the file lost its level; ";
        return problems;
    });
    EXPECT_EQ(report, "");
}

TEST(SaveFileFaults, TheAnalyticsQueueSitsOnlyBesideARealSaveFile) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    // The bare name "save.db" gives a queue that is relative too. "/dev/shm/../null" leads to
    // /dev/null, but a plain comparison of the text would miss it.
    const struct {
        fs::path save;
        fs::path queue;  // empty: reports are kept in memory only
    } rows[] = {
        {dir / "save.db", dir / "analytics.jsonl"},
        {dir / "new" / "save.db", dir / "new" / "analytics.jsonl"},
        {"save.db", "analytics.jsonl"},
        {dir / "folder", {}},
        {"/proc/version", {}},
        {"/proc/self/no-such.db", {}},
        {"/dev/null", {}},
        {"/dev/shm/../null", {}},
        {"/sys/kernel/save.db", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.save);
        EXPECT_EQ(AnalyticsQueuePath(row.save), row.queue);
    }
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the next line changes what it names
    const fs::path before = DefaultSavePath();
    SetDefaultSavePath("/dev/null");
    DefaultAnalytics().GameStarted("1");
    EXPECT_EQ(DefaultAnalytics().Reports().size(), 1u) << "kept in memory";
    // This is where a queue placed beside /dev/null would land.
    EXPECT_FALSE(fs::exists("/dev/analytics.jsonl"));
    // The default path is shared by the whole process, so tests that run later need the old one
    // back.
    SetDefaultSavePath(before);
}

}  // namespace
}  // namespace eng
