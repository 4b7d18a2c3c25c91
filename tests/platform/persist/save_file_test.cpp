/*
 * Tests SaveFile, which keeps typed values under text keys in an SQLite file, from plain round
 * trips to files it cannot use. Tests of bad files put bytes, a folder or a device at the path,
 * open a SaveFile there, and then look at what the calls return, what lies in the folder and what
 * LogCapture recorded. Two outcomes are told apart: a damaged file is moved to a ".corrupt-" name
 * and a fresh one takes its place, while a path that is refused is left alone and new values live
 * in memory. LogCapture is created before the SaveFile so that it sees the warnings.
 */
#include "platform/persist/save_file.h"

#include "platform/base/log.h"
#include "save_temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace eng {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// A missing file reads as an empty string, the same as a file with no bytes.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Truncation matters when the new bytes are shorter than the old: no tail of the earlier file
// remains.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// SQLite's companion files are skipped, so a database moved together with its log still counts as
// one. Only names that begin with "save.db.corrupt-" are found.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        bool sidecar = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with("save.db.corrupt-") && !sidecar) found.push_back(entry.path());
    }
    return found;
}

// Runs `body` in a child process and returns its exit code (or -1 if it did not exit).
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    // _exit keeps the child from returning into the test runner and running the remaining tests a
    // second time. Only the low 8 bits of the body's result reach the parent.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Comparing bits catches what == hides: -0.0f equals 0.0f, yet their bits are 0x80000000 and 0.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Keys are opaque text: quotes, SQL and odd bytes must be stored as they are.
const std::string kNastyKey = "profile.txt?tag='; DROP TABLE entries; --";

TEST(SaveFile, ValuesOfEveryTypeRoundTripAcrossProcesses) {
    TempDir dir;
    const fs::path path = dir / "nested" / "folder" / "save.db";  // folders are created on save
    const std::vector<std::pair<std::string, int>> ints = {{"profile.txt?tag=CURRENT_LEVEL", 7},
                                                           {"zero", 0},
                                                           {"min", INT_MIN},
                                                           {"max", INT_MAX},
                                                           {kNastyKey, -1}};
    // These are values that a detour through short decimal text or a plain == could spoil
    // unnoticed: an inexact fraction, a negative zero, the smallest and largest magnitudes, an
    // infinity and a NaN.
    const std::vector<std::pair<std::string, float>> floats = {
        {"profile.txt?tag=CURRENT_LEVEL_FACTOR", std::pow(1.1f, 3.0f)},
        {"tenth", 0.1f},
        {"negzero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"inf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()}};
    const std::vector<std::pair<std::string, bool>> bools = {{"on", true}, {"off", false}};
    // Strings with a zero byte are given an explicit length, because the plain constructor would
    // stop at that byte and turn "a\0b" into "a".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"sql", "x'); DELETE FROM entries; --"},
        {"utf8", "Niveau \xc3\xa9t\xc3\xa9 \xe2\x9c\x93"},
        {"nul", std::string("a\0b", 3)},
        {"lines", "one\ntwo"},
        {std::string("key\0with nul", 12), "k"}};

    // Saving in another process means that the loads below can only get their values from the
    // file. The child returns its number of failed saves, at most 5 + 7 + 2 + 6 = 20, which fits
    // in an exit code.
    int code = InChild([&] {
        SaveFile save(path);
        int failures = 0;
        for (auto& [k, v] : ints) failures += !save.Save(k, v);
        for (auto& [k, v] : floats) failures += !save.Save(k, v);
        for (auto& [k, v] : bools) failures += !save.Save(k, v);
        for (auto& [k, v] : strings) failures += !save.Save(k, v);
        return failures;
    });
    ASSERT_EQ(code, 0) << "the child could not save";

    SaveFile save(path);
    for (auto& [k, v] : ints) {
        LoadResult<int> r = save.Load<int>(k);
        ASSERT_TRUE(r.ok) << k << ": " << r.error;
        EXPECT_EQ(r.value, v) << k;
    }
    for (auto& [k, v] : floats) {
        LoadResult<float> r = save.Load<float>(k);
        ASSERT_TRUE(r.ok) << k << ": " << r.error;
        // A NaN is not equal even to itself, so it is only checked to still be a NaN.
        if (std::isnan(v))
            EXPECT_TRUE(std::isnan(r.value)) << k;
        else
            EXPECT_EQ(Bits(r.value), Bits(v)) << k << " must come back bit for bit";
    }
    for (auto& [k, v] : bools) {
        LoadResult<bool> r = save.Load<bool>(k);
        ASSERT_TRUE(r.ok) << k << ": " << r.error;
        EXPECT_EQ(r.value, v) << k;
    }
    for (auto& [k, v] : strings) {
        LoadResult<std::string> r = save.Load<std::string>(k);
        ASSERT_TRUE(r.ok) << k << ": " << r.error;
        EXPECT_EQ(r.value, v) << k;
    }
    EXPECT_EQ(save.Entries().size(), ints.size() + floats.size() + bools.size() + strings.size())
        << "no key was split, merged or dropped";
}

TEST(SaveFile, LoadOfAnotherTypeFailsAndLeavesTheValue) {
    TempDir dir;
    SaveFile save(dir / "save.db");
    ASSERT_TRUE(save.Save("i", 3));
    ASSERT_TRUE(save.Save("f", 2.5f));
    ASSERT_TRUE(save.Save("b", true));
    ASSERT_TRUE(save.Save("s", "3"));

    // A failed load carries its message; a successful one none.
    auto errorOf = [&](const std::string& key, const std::string& type) {
        // The type of a load is a template argument and cannot come from a table at run time, so
        // the name picks one of four calls.
        if (type == "int") return save.Load<int>(key).error;
        if (type == "float") return save.Load<float>(key).error;
        if (type == "bool") return save.Load<bool>(key).error;
        return save.Load<std::string>(key).error;
    };
    // Four stored types, each asked for as the three others, make twelve rows. No pair converts,
    // not even an int read as a float.
    const std::vector<std::tuple<std::string, std::string, std::string>> mismatches = {
        {"i", "float", "key 'i' holds an int, not a float"},
        {"i", "bool", "key 'i' holds an int, not a bool"},
        {"i", "string", "key 'i' holds an int, not a string"},
        {"f", "int", "key 'f' holds a float, not an int"},
        {"f", "bool", "key 'f' holds a float, not a bool"},
        {"f", "string", "key 'f' holds a float, not a string"},
        {"b", "int", "key 'b' holds a bool, not an int"},
        {"b", "float", "key 'b' holds a bool, not a float"},
        {"b", "string", "key 'b' holds a bool, not a string"},
        {"s", "int", "key 's' holds a string, not an int"},
        {"s", "float", "key 's' holds a string, not a float"},
        {"s", "bool", "key 's' holds a string, not a bool"},
    };
    for (const auto& [key, type, message] : mismatches)
        EXPECT_EQ(errorOf(key, type), message) << key << " as " << type;

    // Read after all the failed loads, to show that none of them changed or removed a value.
    EXPECT_EQ(save.Load<int>("i").value, 3);
    EXPECT_EQ(save.Load<float>("f").value, 2.5f);
    EXPECT_EQ(save.Load<bool>("b").value, true);
    EXPECT_EQ(save.Load<std::string>("s").value, "3");
}

TEST(SaveFile, SavingUnderAKeyReplacesValueAndType) {
    TempDir dir;
    SaveFile save(dir / "save.db");
    ASSERT_TRUE(save.Save("k", 1));
    ASSERT_TRUE(save.Save("k", 2));
    EXPECT_EQ(save.Load<int>("k").value, 2);
    ASSERT_TRUE(save.Save("k", 0.5f));
    // The type is replaced along with the value, so the int load fails instead of giving 2 or a
    // rounded 0.5.
    EXPECT_FALSE(save.Load<int>("k").ok);
    EXPECT_EQ(save.Load<float>("k").value, 0.5f);
    EXPECT_EQ(save.Entries().size(), 1u);
}

TEST(SaveFile, MissingKeyFailsWithoutCreatingTheFile) {
    TempDir dir;
    const fs::path path = dir / "sub" / "save.db";
    SaveFile save(path);
    // The calls up to the folder check must come before the first save, which is what creates the
    // folder and the file.
    EXPECT_FALSE(save.Exists("absent"));
    EXPECT_EQ(save.Load<int>("absent").error, "no value under key 'absent'");
    EXPECT_FALSE(save.Load<float>("absent").ok);
    EXPECT_FALSE(save.Load<bool>("absent").ok);
    EXPECT_FALSE(save.Load<std::string>("absent").ok);
    EXPECT_TRUE(save.Entries().empty());
    // Removing a key that is not there counts as success, as does clearing a store that has no
    // file yet.
    EXPECT_TRUE(save.Remove("absent").ok);
    EXPECT_TRUE(save.Clear().ok);
    EXPECT_FALSE(fs::exists(path.parent_path())) << "reading must not create anything";

    ASSERT_TRUE(save.Save("present", 1));
    EXPECT_TRUE(save.Exists("present"));
    EXPECT_FALSE(save.Exists("absent"));
    EXPECT_EQ(save.Load<int>("absent").error, "no value under key 'absent'");
    EXPECT_FALSE(save.Exists("Present")) << "keys are compared exactly";
}

TEST(SaveFile, RemoveClearAndEntries) {
    TempDir dir;
    SaveFile save(dir / "save.db");
    ASSERT_TRUE(save.Save("b", true));
    ASSERT_TRUE(save.Save("a", 1.1f));
    ASSERT_TRUE(save.Save("c", "text"));
    ASSERT_TRUE(save.Save("d", -4));

    // The list comes back in key order although the keys were saved as b, a, c, d. The float shows
    // as "1.1" and not as the longer 1.10000002 that its binary value would give.
    std::vector<SaveEntry> entries = save.Entries();
    ASSERT_EQ(entries.size(), 4u);
    const std::vector<std::tuple<std::string, SaveType, std::string>> expected = {
        {"a", SaveType::Float, "1.1"},
        {"b", SaveType::Bool, "true"},
        {"c", SaveType::String, "text"},
        {"d", SaveType::Int, "-4"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].type, std::get<1>(expected[i])) << entries[i].key;
        EXPECT_EQ(entries[i].value, std::get<2>(expected[i])) << entries[i].key;
    }

    ASSERT_TRUE(save.Remove("b"));
    EXPECT_FALSE(save.Exists("b"));
    EXPECT_TRUE(save.Exists("a"));
    ASSERT_TRUE(save.Clear());
    EXPECT_TRUE(save.Entries().empty());
    EXPECT_FALSE(save.Exists("a"));
}

// Builds a genuine save file with enough entries to span several pages.
void WriteHealthySave(const fs::path& path) {
    SaveFile save(path);
    // The values alone take 200 * 100 = 20,000 bytes, more than the 12,288 that OverwriteMiddle
    // asks for.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(save.Save("key-" + std::to_string(i), std::string(100, 'x')));
}

void WriteForeignDatabase(const fs::path& path) {
    // SQLite opens this file without complaint; only its contents can show that SaveFile did not
    // write it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE entries(a, b); INSERT INTO entries VALUES(1, 2);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

void OverwriteMiddle(const fs::path& path) {
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 3u * 4096);
    // Bytes 4096 to 12287 are overwritten and the start is kept, so the file still begins like a
    // proper SQLite file and the damage lies further in.
    for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(0xA5);
    WriteBytes(path, bytes);
}

TEST(SaveFile, UnreadableFileIsMovedAsideAndReadsAsMissing) {
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> damages = {
        {"not a database", [](const fs::path& p) { WriteBytes(p, "this is not a save file, just text\n"); }},
        {"damaged pages",
         [](const fs::path& p) {
             WriteHealthySave(p);
             OverwriteMiddle(p);
         }},
        {"header only",
         [](const fs::path& p) {
             WriteHealthySave(p);
             // The SQLite header is 100 bytes long, so the file begins correctly but does not hold
             // even one whole page.
             WriteBytes(p, ReadBytes(p).substr(0, 100));
         }},
        {"another program's database", WriteForeignDatabase},
        {"keys out of order",  // passes the quick check, yet a new save there would never be found
         [](const fs::path& p) {
             WriteHealthySave(p);
             std::string bytes = ReadBytes(p);
             auto find = [&](const std::string& key) {  // the key itself, not a longer one
                 // A search for "key-10" also hits "key-100" to "key-109", so a match followed by
                 // another digit is passed over.
                 for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1))
                     if (!std::isdigit(static_cast<unsigned char>(bytes[at + key.size()]))) return at;
                 return std::string::npos;
             };
             const size_t a = find("key-10"), b = find("key-11");
             ASSERT_NE(a, std::string::npos);
             ASSERT_NE(b, std::string::npos);
             // "key-10" and "key-11" differ only in the character at index 5, so swapping it
             // exchanges the two keys where they stand. Lengths and page layout stay valid, and
             // only the sort order breaks.
             std::swap(bytes[a + 5], bytes[b + 5]);
             WriteBytes(p, bytes);
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        TempDir dir;
        const fs::path path = dir / "save.db";
        damage(path);
        // Taken before a SaveFile touches the path, for the comparison with the file that was
        // moved.
        const std::string original = ReadBytes(path);

        LogCapture log;
        SaveFile save(path);
        EXPECT_FALSE(save.Exists("key-1"));
        // The caller gets the ordinary message for a missing key; the damage itself is told only
        // in the log.
        EXPECT_EQ(save.Load<std::string>("key-1").error, "no value under key 'key-1'");

        std::vector<fs::path> aside = AsideFiles(dir.Path());
        ASSERT_EQ(aside.size(), 1u) << "moved aside, never deleted";
        // Comparing inside EXPECT_TRUE keeps a failure from printing whole binary files.
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the damaged file is kept as it was";
        ASSERT_EQ(log.Lines().size(), 1u);
        const LogLine& warning = log.Lines()[0];
        EXPECT_EQ(warning.level, LogLevel::Warning);
        EXPECT_NE(warning.text.find(path.string() + " cannot be read"), std::string::npos) << warning.text;
        EXPECT_NE(warning.text.find("moved it to " + aside[0].string()), std::string::npos) << warning.text;

        ASSERT_TRUE(save.Save("after", 5)) << "a fresh file takes new saves";
        // A second object checks that the value reached the new file. Its single entry shows that
        // nothing from the damaged file was carried over.
        SaveFile reopened(path);
        EXPECT_EQ(reopened.Load<int>("after").value, 5);
        EXPECT_EQ(reopened.Entries().size(), 1u);
        EXPECT_EQ(log.Lines().size(), 1u) << "the fresh file is healthy";
    }
}

TEST(SaveFile, OnlyADamagedSaveOfOursIsMovedAside) {
    // --save may name any file: a copy of a system file must be refused and left as it is, while
    // a damaged SQLite file, or one under the save file's own name, is moved aside.
    const std::string passwd = "root:x:0:0:root:/root:/bin/bash\n";
    // Each row names the file to create, how to fill it, and whether SaveFile should move it aside
    // or refuse it. The same passwd text appears under two names, so there the name alone decides.
    const struct {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> make;
        bool movedAside;
    } rows[] = {
        {"a system file's copy", "passwd", [&](const fs::path& p) { WriteBytes(p, passwd); }, false},
        {"a damaged SQLite file by another name", "other.db",
         [](const fs::path& p) {
             WriteHealthySave(p);
             OverwriteMiddle(p);
         },
         true},
        {"another program's database", "their.sqlite", WriteForeignDatabase, true},
        {"junk under the save file's name", "save.db", [&](const fs::path& p) { WriteBytes(p, passwd); },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const fs::path path = dir / row.file;
        row.make(path);
        const std::string original = ReadBytes(path);
        LogCapture log;
        {
            // The object is gone before the folder is listed and the bytes are compared, so its
            // file is closed by then.
            SaveFile save(path);
            EXPECT_FALSE(save.Exists("k"));
            const SaveStatus saved = save.Save("k", 1);
            EXPECT_EQ(save.Load<int>("k").value, 1) << "kept, on disk or in memory";
            // After a move the fresh file takes the save. After a refusal the save reports
            // failure, yet the load above still gives 1 from memory.
            EXPECT_EQ(saved.ok, row.movedAside) << saved.error;
        }
        size_t aside = 0;
        // AsideFiles looks only for names built on "save.db", so this loop matches the row's own
        // file name.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with(std::string(row.file) + ".corrupt-") &&
                !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm")) {
                ++aside;
                EXPECT_TRUE(ReadBytes(entry.path()) == original);
            }
        EXPECT_EQ(aside, row.movedAside ? 1u : 0u);
        ASSERT_FALSE(log.Lines().empty());
        if (!row.movedAside) {
            EXPECT_TRUE(ReadBytes(path) == original) << "left untouched";
            // Three calls on the refused file still give one warning.
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].text.find("is not a save file; it is left as it is"), std::string::npos)
                << log.Lines()[0].text;
        }
    }
}

TEST(SaveFile, AFifoOrADeviceForTheSaveFileIsRefusedWithoutBlocking) {
    TempDir dir;
    const fs::path fifo = dir / "save.db";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO only for reading or only for writing waits until the other end is opened.
    // Nobody does that here, so such an open would hang the test.
    for (const fs::path& path : {fifo, fs::path("/dev/null")}) {
        SCOPED_TRACE(path);
        LogCapture log;
        SaveFile save(path);
        EXPECT_FALSE(save.Exists("k"));
        EXPECT_FALSE(save.Save("k", 1).ok);
        EXPECT_EQ(save.Load<int>("k").value, 1) << "kept in memory";
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].text.find(path.string() + " is not a regular file"), std::string::npos)
            << log.Lines()[0].text;
    }
    EXPECT_TRUE(fs::is_fifo(fifo)) << "nothing moved or replaced";
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SaveFile, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    LogCapture log;
    // A name made only from the time in seconds would clash between these rounds, and a rename
    // onto an existing file replaces it without an error, which would lose the earlier junk.
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        WriteBytes(path, junk);
        SaveFile save(path);
        EXPECT_FALSE(save.Exists("k"));
    }
    std::vector<std::string> kept;
    for (const fs::path& p : AsideFiles(dir.Path())) kept.push_back(ReadBytes(p));
    // A directory is listed in no fixed order, so the contents are sorted before the comparison.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first junk", "second junk", "third junk"}));
}

TEST(SaveFile, WriteAheadLogMovesWithTheDamagedFile) {
    // It may hold the last saves; left beside the fresh file it would be replayed into it.
    TempDir dir;
    const fs::path path = dir / "save.db";
    WriteBytes(path, "junk");
    // SQLite finds a database's log by its name, the path followed by "-wal".
    WriteBytes(path.string() + "-wal", "old wal");
    LogCapture log;
    SaveFile save(path);
    ASSERT_TRUE(save.Save("k", 1));
    std::vector<fs::path> aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    // The log gets the moved file's new name plus the same ending, so the two still belong
    // together.
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), "old wal");
    // The fresh database may have a log of its own here, so the check is on the contents and not
    // on the file being absent.
    EXPECT_NE(ReadBytes(path.string() + "-wal"), "old wal");
    EXPECT_EQ(save.Load<int>("k").value, 1);
}

TEST(SaveFile, FileThatCannotBeOpenedFailsEveryCallAndWarnsOnce) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    fs::create_directory(path);  // a folder where the file should be
    LogCapture log;
    SaveFile save(path);
    EXPECT_FALSE(save.Exists("k"));
    LoadResult<int> load = save.Load<int>("k");
    EXPECT_FALSE(load.ok);
    // The error names the path, which sets this failure apart from a key that was simply never
    // saved.
    EXPECT_NE(load.error.find(path.string()), std::string::npos) << load.error;
    SaveStatus saved = save.Save("k", 1);
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    // An empty list could also mean a store with no entries, so the error text is what tells a
    // failure from that.
    std::string listError;
    EXPECT_TRUE(save.Entries(&listError).empty());
    EXPECT_FALSE(listError.empty());
    EXPECT_TRUE(fs::is_directory(path)) << "nothing is moved for a file that cannot even be opened";
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    // Four calls failed to use the path, and the log still holds one warning.
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace eng
