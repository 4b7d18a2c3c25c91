#pragma once
// A save file: typed values (int, float, bool, string) under opaque keys, kept in SQLite so that
// every save is one atomic, durable commit and a damaged file is detected rather than misread.
#include <filesystem>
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
    explicit operator bool() const { return ok; }
};

// One stored entry, its value written as text (for listings).
struct SaveEntry {
    std::string key;
    SaveType type = SaveType::Int;
    std::string value;
};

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

    // Every entry in key order; empty (with error set) when the file cannot be read.
    std::vector<SaveEntry> Entries(std::string* error = nullptr);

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
    void MoveAside(const std::string& reason);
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
    bool warnedUnopenable_ = false;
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
