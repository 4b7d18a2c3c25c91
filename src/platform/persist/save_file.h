#pragma once
// A save file: typed values (int, float, bool, string) under opaque keys, kept in SQLite so that
// every save is one atomic, durable commit and a damaged file is detected rather than misread.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

static_assert(sizeof(int) == 4, "saved ints are 32-bit");

enum class SaveType { Int = 0, Float = 1, Bool = 2, String = 3 };

const char* SaveTypeName(SaveType type);  // "int", "float", "bool", "string"

// The outcome of a load: the value when ok, otherwise a message saying why not.
template <typename T>
struct LoadResult {
    bool ok = false;
    T value{};
    std::string error;
    explicit operator bool() const { return ok; }
};

// The outcome of a save, remove or clear.
struct SaveStatus {
    bool ok = false;
    std::string error;
    // A save that did not reach the file but is kept in memory: this process reads it back.
    bool kept = false;
    explicit operator bool() const { return ok; }
};

// One stored entry, its value written as text (for listings).
struct SaveEntry {
    std::string key;
    SaveType type = SaveType::Int;
    std::string value;
};

// A file that cannot be opened, read or written (a read-only file or folder, a folder in its place,
// a full disk) never loses what the game saves while it runs: such saves are kept in memory and
// read back from there, and one warning says so.
class SaveFile {
  public:
    // Nothing is touched on disk until the first operation; reads of a file that does not exist
    // yet do not create it.
    explicit SaveFile(std::filesystem::path path);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    SaveFile(SaveFile&& other) noexcept;
    SaveFile& operator=(SaveFile&& other) noexcept;

    const std::filesystem::path& Path() const { return path_; }

    // False for a missing key and for a file that cannot be read.
    bool Exists(std::string_view key);

    // Fails on a missing key, a value stored with another type or an unreadable file.
    template <typename T>
    LoadResult<T> Load(std::string_view key);

    SaveStatus Save(std::string_view key, int value);
    SaveStatus Save(std::string_view key, float value);
    SaveStatus Save(std::string_view key, bool value);
    SaveStatus Save(std::string_view key, std::string_view value);
    SaveStatus Save(std::string_view key, const std::string& value) {
        return Save(key, std::string_view(value));
    }
    SaveStatus Save(std::string_view key, const char* value) { return Save(key, std::string_view(value)); }
    // Other types (double, long, ...) would convert silently to one of the above; refuse them.
    template <typename T>
    SaveStatus Save(std::string_view key, T value) = delete;

    SaveStatus Remove(std::string_view key);  // ok also when the key was not there
    SaveStatus Clear();

    // Every entry of the file in key order (saves kept in memory only are not listed); empty, with
    // error set, when the file cannot be read.
    std::vector<SaveEntry> Entries(std::string* error = nullptr);

    // True once a save has been kept in memory because the file would not take it.
    bool HasUnsavedValues() const { return !memory_.empty(); }
    // An unreadable file this object moved aside: where it went and why. Empty when none was.
    struct Aside {
        std::filesystem::path path;
        std::string reason;
    };
    const std::vector<Aside>& MovedAside() const { return movedAside_; }
    // True once the one warning about this file (kept in memory, read-only, unreadable) was given.
    bool Warned() const { return warned_; }
    // True while the open file can only be read.
    bool ReadOnly() const { return readOnly_; }

    // Closes the database; the next operation opens it again.
    void Close();

  private:
    struct Stored {
        bool found = false;
        SaveType type = SaveType::Int;
        std::string text;      // the value column as text
        long long number = 0;  // the value column as an integer
    };

    bool Open(bool create, std::string* error);
    bool OpenDatabase(std::string* error, std::string* damage);  // damage: why the file is unusable
    bool OpenReadOnly(std::string* error);
    bool CheckContents(std::string* error, std::string* damage);
    void WarnOnce(const std::string& text);
    void MoveAside(const std::string& reason);
    bool LooksLikeASave() const;
    bool Prepare(std::string* error, std::string* damage);
    void Finalize();
    bool Fetch(std::string_view key, Stored* out, std::string* error);
    SaveStatus Put(std::string_view key, SaveType type, std::string_view text, long long number);
    SaveStatus Exec(sqlite3_stmt* stmt, std::string_view key, bool bindKey);
    std::string Fail(std::string_view what, int rc);

    LoadResult<int> LoadInt(std::string_view key);
    LoadResult<float> LoadFloat(std::string_view key);
    LoadResult<bool> LoadBool(std::string_view key);
    LoadResult<std::string> LoadString(std::string_view key);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    bool readOnly_ = false;                              // opened for reading only: saves go to memory_
    bool warned_ = false;                                // the one warning about the file has been given
    bool failing_ = false;                               // the last save did not reach the file
    std::map<std::string, Stored, std::less<>> memory_;  // saves the file did not take
    std::vector<Aside> movedAside_;
};

template <typename T>
LoadResult<T> SaveFile::Load(std::string_view key) {
    if constexpr (std::is_same_v<T, int>) {
        return LoadInt(key);
    } else if constexpr (std::is_same_v<T, float>) {
        return LoadFloat(key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return LoadBool(key);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return LoadString(key);
    } else {
        static_assert(!sizeof(T), "saved values are int, float, bool or std::string");
    }
}

}  // namespace eng
