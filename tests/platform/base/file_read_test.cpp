// Whole-file reads of outside files: only a regular file within its limit is read, and nothing
// a hostile path names (a FIFO, a device, a folder, a huge file) blocks or exhausts memory.
#include "platform/base/file_read.h"

#include <gtest/gtest.h>

#include <functional>

#include "../persist/save_temp_dir.h"
#include "hostile_files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A refusal must return false, give the exact reason and leave the output text as it was. Each
// case builds its own kind of file at one shared path.
TEST(FileRead, HostileFilesAreRefusedWithTheirReason) {
    TempDir dir;
    const fs::path file = dir / "f.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO (never blocks)", [&] { testing::MakeFifo(file); }, "a FIFO, not a regular file"},
        {"a link to a device", [&] { testing::MakeLink(file, "/dev/zero"); }, "a device, not a regular file"},
        {"a folder", [&] { fs::create_directory(file); }, "a folder, not a regular file"},
        {"missing", [] {}, "no such file"},
        {"over the limit", [&] { testing::MakeSparse(file, (3ull << 30) + 1); },
         "3 GB, over the limit of 1 MB"},
        {"one byte over", [&] { testing::MakeSparse(file, (1ull << 20) + 1); },
         "1 MB, over the limit of 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is cleared first because the previous case may have left a folder or a link
        // there. The missing case relies on this, as its make does nothing.
        std::error_code ec;
        fs::remove_all(file, ec);
        c.make();
        std::string text = "untouched", reason;
        EXPECT_FALSE(ReadRegularFile(file, 1 << 20, text, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(text, "untouched");
    }
    // The sizes in the table are one byte too large; this one equals the limit, which is
    // inclusive.
    testing::MakeSparse(file, 1 << 20);
    std::string text, reason;
    EXPECT_TRUE(ReadRegularFile(file, 1 << 20, text, reason)) << "exactly at the limit: " << reason;
    EXPECT_EQ(text.size(), size_t(1) << 20);
}

TEST(FileRead, AFileNobodyMayReadSaysSo) {
    TempDir dir;
    const fs::path file = dir / "secret.json";
    testing::WriteText(file, "{}");
    ::chmod(file.c_str(), 0);
    ::chmod(dir.Path().c_str(), 0755);
    // The body runs in a forked child, where a failed expectation would not reach this process. It
    // therefore reports by string: empty means the expected refusal, and a "skip:" prefix means
    // the user could not be changed. The folder is opened to everyone beforehand so that only the
    // file's own mode causes the refusal.
    const std::string report = testing::AsNobody([&] {
        std::string text, reason;
        if (ReadRegularFile(file, 1 << 20, text, reason)) return std::string("read a file it may not");
        return reason == "Permission denied" ? std::string() : "reason: " + reason;
    });
    if (report.rfind("skip:", 0) == 0) GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
}

TEST(FileRead, ASnapshotKeepsTheBytesFirstRead) {
    TempDir dir;
    const fs::path file = dir / "scene.json";
    testing::WriteText(file, "good");
    FileSnapshot snapshot;
    std::string text, reason;
    ASSERT_TRUE(snapshot.Read(file, 100, text, reason)) << reason;
    testing::WriteText(file, "bad bytes");
    // The file on disk now holds 9 bytes, so getting "good" shows that the content came from the
    // snapshot and not from a second read.
    ASSERT_TRUE(snapshot.Read(dir.Path() / "." / "scene.json", 100, text, reason)) << reason;
    EXPECT_EQ(text, "good") << "the same file by another spelling is the same entry";
    // The limit is checked against the 4 kept bytes, not the 9 on disk, as the reason below
    // confirms. A kept entry does not get round a caller's smaller limit.
    EXPECT_FALSE(snapshot.Read(file, 3, text, reason)) << "a smaller limit still holds";
    EXPECT_EQ(reason, "4 bytes, over the limit of 3 bytes");
    testing::MakeFifo(dir / "fifo");
    EXPECT_FALSE(snapshot.Read(dir / "fifo", 100, text, reason));
    EXPECT_EQ(reason, "a FIFO, not a regular file");
}

// Units are powers of 1024, and a fraction appears only when needed: 3 * 2^29 is 1.5 * 2^30, and
// 1536 / 1024 is 1.5.
TEST(FileRead, SizesReadAsPeopleSayThem) {
    EXPECT_EQ(ByteSize(512), "512 bytes");
    EXPECT_EQ(ByteSize(64ull << 20), "64 MB");
    EXPECT_EQ(ByteSize(3ull << 29), "1.5 GB");
    EXPECT_EQ(ByteSize(1536), "1.5 KB");
}

}  // namespace
}  // namespace eng
