// A writer killed at random moments must leave a readable file that holds either the value it
// had committed last or the one it was writing, never a damaged one.
#include "platform/base/log.h"
#include "platform/persist/save_file.h"
#include "save_temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace eng {
namespace {

using testing::TempDir;

// Long enough to span several pages, so a torn write could not pass as whole.
std::string LabelFor(int n) {
    std::string label;
    while (label.size() < 6000) label += "label-" + std::to_string(n) + ";";
    return label;
}

// Shared with the child: the last counter whose both saves had returned.
struct Progress {
    std::atomic<int> committed;
};

[[noreturn]] void WriteForever(const std::filesystem::path& path, int from, Progress* progress) {
    SaveFile save(path);
    for (int n = from + 1;; ++n) {
        if (!save.Save("counter", n)) _exit(3);
        if (!save.Save("label", LabelFor(n))) _exit(4);
        progress->committed.store(n);
    }
}

TEST(SaveFileCrash, KilledWriterLeavesThePreviousOrTheNewValue) {
    TempDir dir;
    const auto path = dir / "save.db";
    {
        SaveFile save(path);
        ASSERT_TRUE(save.Save("counter", 0));
        ASSERT_TRUE(save.Save("label", LabelFor(0)));
    }
    void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Progress* progress = new (shared) Progress{};

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 20000);

    LogCapture log;
    int pair = 0;  // the last counter whose label is in the file too; each writer goes on from it
    int killedMidRun = 0;
    const int kRuns = 60;
    for (int run = 0; run < kRuns; ++run) {
        progress->committed.store(pair);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) WriteForever(path, pair, progress);
        // Every other writer is first let through one save, however loaded the machine, so that
        // many kills land in the middle of a run of saves; the rest die at any moment.
        if (run % 2 == 0) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (progress->committed.load() == pair && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own (a failed save) in run " << run;

        const int committed = progress->committed.load();
        SaveFile save(path);
        LoadResult<int> read = save.Load<int>("counter");
        LoadResult<std::string> label = save.Load<std::string>("label");
        ASSERT_TRUE(read.ok) << read.error << " (run " << run << ")";
        ASSERT_TRUE(label.ok) << label.error << " (run " << run << ")";
        // A save that returned is durable; at most the next one was under way.
        ASSERT_GE(read.value, committed) << "run " << run;
        ASSERT_LE(read.value, committed + 1) << "run " << run;
        // The label is saved after its counter, so it lags by one when the kill came between the two.
        const bool labelMatches = label.value == LabelFor(read.value);
        const bool labelLags = label.value == LabelFor(read.value - 1) && read.value == committed + 1;
        ASSERT_TRUE(labelMatches || labelLags)
            << "run " << run << ": counter " << read.value << ", label of " << label.value.substr(0, 16);
        if (committed > pair) ++killedMidRun;
        pair = labelMatches ? read.value : read.value - 1;
    }
    EXPECT_TRUE(log.Lines().empty()) << "no file was ever found damaged: " << log.Lines()[0].text;
    EXPECT_GE(killedMidRun, kRuns / 2) << "the writers let through a save were killed after it";
    munmap(shared, sizeof(Progress));
}

}  // namespace
}  // namespace eng
