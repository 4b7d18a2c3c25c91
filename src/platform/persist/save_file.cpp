/*
 * Stores typed values by key in one SQLite table and falls back to a map in memory when a write
 * fails. Open makes the connection on first need: it checks the contents, moves a damaged file
 * aside and starts a fresh one, or settles for reading only. Loads go through Fetch, where a value
 * in memory_ wins over the file, and then through a check of the type. Saves go through Put, which
 * drops the memory copy once the file has taken the value.
 */
#include "platform/persist/save_file.h"

#include "platform/base/compat.h"
#include "platform/base/log.h"
#include "platform/base/utc_time.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace eng {
namespace {

namespace fs = std::filesystem;

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with. Fetch depends on this when it compares the storage class with the type column.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 3),"
    " value NOT NULL"
    ") WITHOUT ROWID";

constexpr const char* kKeptInMemory =
    "; progress is kept in memory while the game runs and is lost when it ends";

// The name the save location gives the file (and the tests' and balance runs' files).
constexpr const char* kSaveFileName = "save.db";

// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// Resets a statement when a call leaves, so bound texts never outlive the call.
struct StatementUse {
    sqlite3_stmt* stmt;
    // Fetch stops after one row, which leaves its SELECT unfinished. The reset ends that read, and
    // the next use starts a new lookup instead of stepping on from the old one.
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Runs a statement, collecting the first column of each row; returns SQLITE_DONE or the failure.
int Rows(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        // Leaves the loop with rc at SQLITE_DONE or at the error that stopped it; rows collected
        // before an error stay in the vector.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            rows->push_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    // Finalizing a null statement does nothing, so a failed prepare can come through here too.
    sqlite3_finalize(stmt);
    return rc;
}

bool IsDamage(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, which is SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// An empty view may carry a null pointer, which SQLite would bind as NULL.
const char* TextData(std::string_view text) {
    return text.data() ? text.data() : "";
}

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

std::string WithArticle(SaveType type) {
    return (type == SaveType::Int ? "an " : "a ") + std::string(SaveTypeName(type));
}

std::string UtcStamp() {
    return UtcTime("%Y%m%dT%H%M%SZ");
}

// Renames without ever replacing an existing file.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(RENAME_NOREPLACE)
    // The kernel checks and renames in one step, so a file that turns up at the target in between
    // is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two codes mean that the flag is not supported here. Any other error, EEXIST included,
    // is the real outcome and goes to the caller, which tries another name on EEXIST.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The file system cannot refuse to replace; check first instead.
    std::error_code ec;
    if (fs::exists(to, ec)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string FloatText(float value) {
    char buf[32];
    // The shortest text of a float takes about 15 characters at most, so the buffer is large
    // enough and ec needs no check. The output does not depend on the locale, so a file reads the
    // same under any language setting.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

}  // namespace

const char* SaveTypeName(SaveType type) {
    switch (type) {
        case SaveType::Int:
            return "int";
        case SaveType::Float:
            return "float";
        case SaveType::Bool:
            return "bool";
        case SaveType::String:
            return "string";
    }
    return "int";
}

SaveFile::SaveFile(fs::path path) : path_(std::move(path)) {}

SaveFile::~SaveFile() {
    Close();
}

// The assignment closes this object's own handles before it takes the other's, so db_ and the
// statement pointers must start out null.
SaveFile::SaveFile(SaveFile&& other) noexcept {
    *this = std::move(other);
}

// The statements belong to the connection, so they move together with it. The source's pointers
// become null, which leaves its destructor nothing to close.
SaveFile& SaveFile::operator=(SaveFile&& other) noexcept {
    if (this == &other) return *this;
    Close();
    path_ = std::move(other.path_);
    db_ = std::exchange(other.db_, nullptr);
    select_ = std::exchange(other.select_, nullptr);
    upsert_ = std::exchange(other.upsert_, nullptr);
    remove_ = std::exchange(other.remove_, nullptr);
    clear_ = std::exchange(other.clear_, nullptr);
    list_ = std::exchange(other.list_, nullptr);
    readOnly_ = other.readOnly_;
    warned_ = other.warned_;
    failing_ = other.failing_;
    // Values that this object held only in memory are replaced here; they belonged to its former
    // path.
    memory_ = std::move(other.memory_);
    movedAside_ = std::move(other.movedAside_);
    return *this;
}

void SaveFile::Finalize() {
    // The pointers are set to null so that a second call, such as Close from the destructor after
    // an earlier Close, finalizes nothing twice.
    for (sqlite3_stmt** stmt : {&select_, &upsert_, &remove_, &clear_, &list_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

// May be called repeatedly. It keeps memory_, warned_ and failing_, so reopening neither loses
// unsaved values nor repeats a warning. Being read-only is a property of the connection, so that
// flag goes with it.
void SaveFile::Close() {
    Finalize();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    readOnly_ = false;
}

std::string SaveFile::Fail(std::string_view what, int rc) {
    std::string text = "save file " + path_.string() + ": " + std::string(what) + ": ";
    // The detailed message lives in the connection, so it must be copied before any Close. Without
    // a connection there is only the general text for the code.
    text += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // A damaged file is dealt with when it is opened again.
    if (IsDamage(rc)) Close();
    return text;
}

// Looks before writing anything: a damaged file, or a database of something else, is moved aside
// exactly as it was found.
bool SaveFile::CheckContents(std::string* error, std::string* damage) {
    std::vector<std::string> verdict, objects, columns;
    // The full check: the quick one misses keys out of order, where a save would vanish unseen.
    int rc = Rows(db_, "PRAGMA integrity_check", &verdict);
    // Each query runs only if the one before it finished, so rc keeps the first failure. A table
    // that does not exist gives no column rows, which is how an empty columns list comes to mean
    // that there is no entries table.
    if (rc == SQLITE_DONE) rc = Rows(db_, "SELECT name FROM sqlite_schema", &objects);
    if (rc == SQLITE_DONE)
        rc = Rows(db_, "SELECT name FROM pragma_table_info('entries') ORDER BY cid", &columns);
    if (rc != SQLITE_DONE) {
        // Only damage codes count against the file. A busy or failed read leaves damage empty, so
        // Open will not move the file aside for it. The message is copied before Fail, which may
        // close the connection.
        if (IsDamage(rc)) *damage = sqlite3_errmsg(db_);
        *error = Fail("cannot read", rc);
    } else if (verdict.empty() || verdict[0] != "ok") {
        *damage =
            "it fails the integrity check: " + (verdict.empty() ? std::string("no verdict") : verdict[0]);
    } else if (columns.empty() && !objects.empty()) {
        *damage = "it is a database without a save table";
    } else if (!columns.empty() && columns != std::vector<std::string>{"key", "type", "value"}) {
        *damage = "its entries table is not a save table";
    } else if (columns.empty() && readOnly_) {
        *error = "save file " + path_.string() + " cannot be written and holds no saved values";
        // An empty database that cannot be written is no use, but it is not damaged either: damage
        // stays empty and the file stays where it is.
        return false;
    }
    if (!damage->empty()) *error = "save file " + path_.string() + ": " + *damage;
    return rc == SQLITE_DONE && damage->empty();
}

// On failure the connection is closed and error says why. The damage text is filled only when the
// contents are at fault; Open uses it to choose between moving the file aside and trying to read
// it without writing.
bool SaveFile::OpenDatabase(std::string* error, std::string* damage) {
    damage->clear();
    readOnly_ = false;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = Fail("cannot open", rc);
        // SQLite usually hands back a connection even when opening fails, and it still has to be
        // closed.
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Closing would fold the write-ahead log into the main file and delete it; a file that turns
    // out damaged must be moved aside with its log untouched. Turned back on once it checks out.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another process (the game, or `save reset`) may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 5000);
    // SQLite falls back to reading a file it may not write without a word: say so, or saves
    // would vanish unseen.
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;

    if (!CheckContents(error, damage)) {
        Close();
        return false;
    }
    // A read-only file skips the set-up, which would write. CheckContents has already made sure
    // that it has a save table.
    if (!readOnly_) {
        // synchronous=FULL makes each commit durable once the call returns.
        char* message = nullptr;
        rc = sqlite3_exec(
            db_, (std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; ") + kSchema).c_str(),
            nullptr, nullptr, &message);
        // A failure that is not damage, such as a folder where the log cannot be created, leaves
        // the damage text empty, and Open then tries OpenReadOnly. The message was allocated by
        // SQLite, so it is copied into reason and then freed with sqlite3_free.
        if (rc != SQLITE_OK) {
            std::string reason = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            if (IsDamage(rc)) *damage = reason;
            *error = "save file " + path_.string() + ": cannot set up: " + reason;
            Close();
            return false;
        }
    }
    // Compiling needs the entries table, so this has to follow the CREATE TABLE above.
    if (!Prepare(error, damage)) {
        Close();
        return false;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    error->clear();
    return true;
}

// A file that cannot be opened for writing (a read-only folder, where the write-ahead log cannot be
// made) may still be read, so that the stored progress is not lost for this run.
bool SaveFile::OpenReadOnly(std::string* error) {
    std::string uri = "file:";
    for (unsigned char c : path_.string()) {
        // In a URI '?' starts the parameters, '#' the fragment and '%' an escape, so a path
        // holding them would be cut short or misread. A space, 0x20, becomes %20 and '?' becomes
        // %3F.
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
            // Holds '%', two hex digits and the terminator. The loop variable is unsigned so that
            // a byte such as 0xC3 prints as C3 and not as a sign-extended number.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        } else {
            uri += char(c);
        }
    }
    // Immutable last: it reads the main file alone, without the log's locks.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        int rc = sqlite3_open_v2((uri + mode).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(db_, 5000);
            // Set before the check, because CheckContents turns down a read-only database that has
            // no table.
            readOnly_ = true;
            std::string ignored, damage;
            // Messages from these attempts are dropped. The caller keeps the one from the
            // read-write attempt, which tells why the file could not be opened normally.
            if (CheckContents(&ignored, &damage) && Prepare(&ignored, &damage)) return true;
        }
        // The next mode needs a new connection, and after the last one this leaves db_ null and
        // readOnly_ false for the caller.
        Close();
    }
    (void)error;
    return false;
}

bool SaveFile::Prepare(std::string* error, std::string* damage) {
    // The upsert replaces the type together with the value, so saving a string under a key that
    // held an int changes what the key holds.
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT type, value FROM entries WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&remove_, "DELETE FROM entries WHERE key = ?1"},
        {&clear_, "DELETE FROM entries"},
        {&list_, "SELECT key, type, value FROM entries ORDER BY key"},
    };
    for (auto& s : statements) {
        // The statements are reused for as long as the connection lasts, which is what the
        // persistent flag tells SQLite.
        int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc == SQLITE_OK) continue;
        // A plain error here is a table in another shape: a file of something else. Busy or
        // out-of-memory says nothing about the file.
        if ((rc & 0xff) == SQLITE_ERROR || IsDamage(rc)) {
            *damage = "its entries table is not a save table (" + std::string(sqlite3_errmsg(db_)) + ")";
            *error = "save file " + path_.string() + ": " + *damage;
        } else {
            *error = Fail("cannot prepare", rc);
        }
        // Statements compiled before the failing one stay set; the caller's Close finalizes them.
        return false;
    }
    return true;
}

// A damaged save of ours: SQLite's header, or the save file's own name. Anything else named by
// --save (a copy of a system file, a document) is no save at all and must stay where it is.
bool SaveFile::LooksLikeASave() const {
    // The name alone is enough, since damage may have wiped out the header itself.
    if (path_.filename() == kSaveFileName) return true;
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    char header[16] = {};
    const ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    // The text has 15 characters and its terminator makes 16, the full length of SQLite's header
    // string. A file shorter than that does not match.
    return n == ssize_t(sizeof header) && std::memcmp(header, "SQLite format 3", sizeof header) == 0;
}

void SaveFile::MoveAside(const std::string& reason) {
    // SQLite must let go of the file before it is renamed. Checkpointing on close is still turned
    // off at this point, so the log stays as it was found.
    Close();
    if (!LooksLikeASave()) {
        WarnOnce("Save file " + path_.string() + " cannot be read (" + reason +
                 ") and is not a save file; it is left as it is" + kKeptInMemory);
        // The file is still at its path, which Open notices and takes as the sign not to create
        // anything there.
        return;
    }
    const std::string stamp = UtcStamp();
    fs::path aside;
    int err = EEXIST;
    // Files moved within the same second share a stamp, so later tries add a number:
    // save.db.corrupt-STAMP, then the same with -2, -3 and so on. Only a taken name goes round
    // again; after 999 names err is still EEXIST and the move is given up.
    for (int n = 1; err == EEXIST && n < 1000; ++n) {
        std::string name = path_.filename().string() + ".corrupt-" + stamp;
        if (n > 1) name += "-" + std::to_string(n);
        aside = path_.parent_path() / name;
        err = RenameNoReplace(path_, aside);
    }
    if (err != 0) {
        WarnOnce("Save file " + path_.string() + " cannot be read (" + reason +
                 ") and could not be moved to " + aside.string() + ": " + std::strerror(err) +
                 "; it is left as it is" + kKeptInMemory);
        return;
    }
    // Each suffix goes on the end of the new name, so SQLite still finds the log when someone
    // opens the moved file. Left behind, an old log would lie beside the fresh database.
    for (const char* suffix : kSidecars) {
        fs::path from = path_.string() + suffix;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        // The main file has moved by now, so a failure here is reported and the other files still
        // get their turn.
        if (int e = RenameNoReplace(from, aside.string() + suffix); e != 0) {
            Log::Warning("Save file " + path_.string() + " was moved to " + aside.string() + " but its " +
                         from.string() + " could not follow: " + std::strerror(e));
        }
    }
    // Logged directly and not through WarnOnce: the move is reported even after an earlier
    // warning, and a later failure can still give its own.
    movedAside_.push_back({aside, reason});
    Log::Warning("Save file " + path_.string() + " cannot be read (" + reason + "); moved it to " +
                 aside.string() + " and started a fresh one");
}

void SaveFile::WarnOnce(const std::string& text) {
    // Repeated failures give one line in the log until Put succeeds after a failure and clears the
    // flag.
    if (warned_) return;
    warned_ = true;
    Log::Warning(text);
}

// True means that there is a connection, perhaps a read-only one. False with an empty error means
// that no file exists yet, which callers treat as nothing stored; false with a text is a real
// failure.
bool SaveFile::Open(bool create, std::string* error) {
    if (db_) return true;
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        if (!create) {
            error->clear();  // no file yet: nothing is stored
            return false;
        }
        if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
        if (ec) {
            *error = "save file " + path_.string() + ": cannot create its folder: " + ec.message();
            WarnOnce(*error + kKeptInMemory);
            return false;
        }
    }
    // A FIFO or a device would block SQLite's reads or take its writes.
    if (const fs::file_status st = fs::status(path_, ec);
        fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) {
        *error = "save file " + path_.string() + " is not a regular file";
        WarnOnce(*error + kKeptInMemory);
        return false;
    }
    std::string damage;
    // Only damage leads to a move. A busy or unwritable file keeps its place and goes on to the
    // read-only attempt below.
    if (!OpenDatabase(error, &damage) && !damage.empty()) {
        MoveAside(damage);
        std::error_code still;
        if (fs::exists(path_, still)) return false;  // could not move it; never write over it
        // The path is free now, so this creates an empty database, even for a caller that passed
        // create as false.
        OpenDatabase(error, &damage);
    }
    if (!db_ && damage.empty() && fs::is_regular_file(path_, ec) && OpenReadOnly(error)) {
        WarnOnce("save file " + path_.string() + " can be read but not written" + kKeptInMemory);
        error->clear();
        return true;
    }
    if (!db_) {
        WarnOnce(*error + kKeptInMemory);
    } else if (readOnly_) {
        // SQLite itself opened the file read-only in OpenDatabase; the OpenReadOnly case has
        // already returned above.
        WarnOnce("save file " + path_.string() + " is read-only" + kKeptInMemory);
    }
    return db_ != nullptr;
}

// False means that reading failed. A missing key or file gives true with found still false, so
// Usable can report the two differently.
bool SaveFile::Fetch(std::string_view key, Stored* out, std::string* error) {
    *out = Stored{};
    // These values could not be written, so they are newer than anything the file holds under the
    // same key.
    if (auto kept = memory_.find(key); kept != memory_.end()) {
        *out = kept->second;
        return true;
    }
    if (!Open(false, error)) return error->empty();
    StatementUse use{select_};
    // The length is passed because a view need not end in a null byte. SQLITE_STATIC makes no
    // copy, so the key has to outlive the step.
    sqlite3_bind_text(select_, 1, TextData(key), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
        *error = Fail("cannot read " + Quoted(key), rc);
        return false;
    }
    int type = sqlite3_column_int(select_, 0);
    // Asked before the value is read, because SQLite leaves the reported type undefined once a
    // read has converted it.
    int storage = sqlite3_column_type(select_, 1);
    bool integer = type == int(SaveType::Int) || type == int(SaveType::Bool);
    if (type < 0 || type > 3 || storage != (integer ? SQLITE_INTEGER : SQLITE_TEXT)) {
        *error = "save file " + path_.string() + ": the value under " + Quoted(key) + " is damaged";
        return false;
    }
    out->found = true;
    out->type = SaveType(type);
    // For a float or string this is a conversion of the text that their loaders ignore; they use
    // the text field.
    out->number = sqlite3_column_int64(select_, 1);
    if (!integer) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
        // The byte count is taken after the text call, so it describes the UTF-8 form, and null
        // bytes inside a string are kept.
        out->text.assign(text ? text : "", size_t(sqlite3_column_bytes(select_, 1)));
    }
    return true;
}

// True for a value of any type. A read failure counts as absent and its message is dropped.
bool SaveFile::Exists(std::string_view key) {
    Stored stored;
    std::string error;
    return Fetch(key, &stored, &error) && stored.found;
}

namespace {
// Checks that a fetched entry is there and of the asked type; sets the result's error if not.
template <typename T>
bool Usable(bool fetched, const std::string& fetchError, bool found, SaveType stored, SaveType wanted,
            std::string_view key, LoadResult<T>* result) {
    if (!fetched) {
        result->error = fetchError;
    } else if (!found) {
        result->error = "no value under key " + Quoted(key);
    } else if (stored != wanted) {
        result->error =
            "key " + Quoted(key) + " holds " + WithArticle(stored) + ", not " + WithArticle(wanted);
    } else {
        return true;
    }
    return false;
}
}  // namespace

LoadResult<int> SaveFile::LoadInt(std::string_view key) {
    LoadResult<int> result;
    Stored s;
    std::string error;
    bool fetched = Fetch(key, &s, &error);
    if (!Usable(fetched, error, s.found, s.type, SaveType::Int, key, &result)) return result;
    // The file holds 64-bit integers, so it can carry more than an int: 3000000000 is refused here
    // instead of wrapping to a negative number.
    if (s.number < INT_MIN || s.number > INT_MAX) {
        result.error = "the int under key " + Quoted(key) + " is out of range";
        return result;
    }
    result.ok = true;
    result.value = int(s.number);
    return result;
}

LoadResult<float> SaveFile::LoadFloat(std::string_view key) {
    LoadResult<float> result;
    Stored s;
    std::string error;
    bool fetched = Fetch(key, &s, &error);
    if (!Usable(fetched, error, s.found, s.type, SaveType::Float, key, &result)) return result;
    const char* end = s.text.data() + s.text.size();
    auto [ptr, ec] = std::from_chars(s.text.data(), end, result.value);
    // The whole text must be a number. For "1.5x" the parse succeeds but stops at the x, so ptr is
    // not end; by then 1.5 is already in the result, hence the reset to 0.
    if (ec != std::errc() || ptr != end) {
        result.value = 0;
        result.error = "the float under key " + Quoted(key) + " is damaged";
        return result;
    }
    result.ok = true;
    return result;
}

LoadResult<bool> SaveFile::LoadBool(std::string_view key) {
    LoadResult<bool> result;
    Stored s;
    std::string error;
    bool fetched = Fetch(key, &s, &error);
    if (!Usable(fetched, error, s.found, s.type, SaveType::Bool, key, &result)) return result;
    // Fetch checks only that a bool is stored as an integer, so a 2 gets this far and is turned
    // down here.
    if (s.number != 0 && s.number != 1) {
        result.error = "the bool under key " + Quoted(key) + " is damaged";
        return result;
    }
    result.ok = true;
    result.value = s.number == 1;
    return result;
}

LoadResult<std::string> SaveFile::LoadString(std::string_view key) {
    LoadResult<std::string> result;
    Stored s;
    std::string error;
    bool fetched = Fetch(key, &s, &error);
    if (!Usable(fetched, error, s.found, s.type, SaveType::String, key, &result)) return result;
    result.ok = true;
    result.value = std::move(s.text);
    return result;
}

// The value goes to the file or else to memory_, so a later load finds it either way. The type
// decides whether number or text is written.
SaveStatus SaveFile::Put(std::string_view key, SaveType type, std::string_view text, long long number) {
    std::string error;
    // Open returns at once while a connection exists, so a read-only one has to be closed before a
    // writable one can replace it.
    if (readOnly_) Close();  // the fault may have cleared (room on the disk, a mode changed back)
    if (Open(true, &error) && !readOnly_) {
        StatementUse use{upsert_};
        sqlite3_bind_text(upsert_, 1, TextData(key), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, int(type));
        if (type == SaveType::Int || type == SaveType::Bool) {
            sqlite3_bind_int64(upsert_, 3, number);
        } else {
            sqlite3_bind_text(upsert_, 3, TextData(text), int(text.size()), SQLITE_STATIC);
        }
        int rc = sqlite3_step(upsert_);
        if (rc == SQLITE_DONE) {
            // Fetch looks in memory first, so an older copy left there would hide the value just
            // written.
            if (auto kept = memory_.find(key); kept != memory_.end()) memory_.erase(kept);
            // Only the first success after a failure is announced; ordinary saves log nothing.
            if (failing_) {
                failing_ = false;
                warned_ = false;  // a new failure is news again
                Log::Message("Save file " + path_.string() + " takes saves again");
            }
            return {true, {}};
        }
        error = Fail("cannot save " + Quoted(key), rc);
        WarnOnce(error + kKeptInMemory);
    } else if (readOnly_) {
        // Open succeeded here and left no error text, so the reason has to be given.
        error = "save file " + path_.string() + " is read-only";
    }
    failing_ = true;
    // Number and text are both kept, so Fetch can hand the entry out unchanged. The text is copied
    // because the view belongs to the caller.
    Stored kept;
    kept.found = true;
    kept.type = type;
    kept.text = std::string(text);
    kept.number = number;
    memory_.insert_or_assign(std::string(key), std::move(kept));
    return {false, error, true};
}

SaveStatus SaveFile::Save(std::string_view key, int value) {
    return Put(key, SaveType::Int, {}, value);
}

// Shortest text that reads back as the same float, so every value (and inf, nan) round-trips.
SaveStatus SaveFile::Save(std::string_view key, float value) {
    return Put(key, SaveType::Float, FloatText(value), 0);
}

SaveStatus SaveFile::Save(std::string_view key, bool value) {
    return Put(key, SaveType::Bool, {}, value ? 1 : 0);
}

SaveStatus SaveFile::Save(std::string_view key, std::string_view value) {
    return Put(key, SaveType::String, value, 0);
}

SaveStatus SaveFile::Exec(sqlite3_stmt* stmt, std::string_view key, bool bindKey) {
    StatementUse use{stmt};
    if (bindKey) sqlite3_bind_text(stmt, 1, TextData(key), int(key.size()), SQLITE_STATIC);
    // A DELETE that matches no row also ends in SQLITE_DONE, so removing an absent key succeeds.
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        return {false, Fail(bindKey ? "cannot remove " + Quoted(key) : "cannot clear", rc)};
    return {true, {}};
}

SaveStatus SaveFile::Remove(std::string_view key) {
    // Done before the file is opened, so the kept value goes even when that fails.
    if (auto kept = memory_.find(key); kept != memory_.end()) memory_.erase(kept);
    std::string error;
    // Without a file there is nothing to remove: the error is empty and the status is a success.
    // Clear does the same.
    if (!Open(false, &error)) return {error.empty(), error};
    return Exec(remove_, key, true);
}

SaveStatus SaveFile::Clear() {
    memory_.clear();
    std::string error;
    if (!Open(false, &error)) return {error.empty(), error};
    return Exec(clear_, {}, false);
}

// Lists what the file holds, in key order; values kept only in memory_ are not included. A file
// that does not exist gives an empty list and an empty error.
std::vector<SaveEntry> SaveFile::Entries(std::string* error) {
    std::vector<SaveEntry> entries;
    std::string openError;
    if (!Open(false, &openError)) {
        if (error) *error = openError;
        return entries;
    }
    StatementUse use{list_};
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        SaveEntry entry;
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(list_, 0));
        entry.key.assign(key ? key : "", size_t(sqlite3_column_bytes(list_, 0)));
        int type = sqlite3_column_int(list_, 1);
        // An unknown type number is shown as a string, so one odd row does not spoil the listing,
        // whereas Fetch reports such an entry as damaged.
        entry.type = type >= 0 && type <= 3 ? SaveType(type) : SaveType::String;
        long long number = sqlite3_column_int64(list_, 2);
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(list_, 2));
        switch (entry.type) {
            case SaveType::Int:
                entry.value = std::to_string(number);
                break;
            case SaveType::Bool:
                entry.value = number ? "true" : "false";
                break;
            case SaveType::Float:
            case SaveType::String:
                entry.value.assign(text ? text : "", size_t(sqlite3_column_bytes(list_, 2)));
                break;
        }
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        std::string message = Fail("cannot list", rc);
        if (error) *error = message;
        // The rows read before the failure are thrown away, so a caller gets the full list or
        // nothing.
        entries.clear();
    } else if (error) {
        error->clear();
    }
    return entries;
}

}  // namespace eng
