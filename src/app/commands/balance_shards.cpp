/*
 * Splits a balance into shards, writes and reads part files, and joins parts back into one list of
 * runs. PlannedRuns fixes the order of the runs and MergeParts applies the same arithmetic
 * backwards to find each run's place, so the two must change together; FormatPart and ParsePart
 * must likewise agree on member names. RunBalanceMerge drives a merge: it opens the output, parses
 * each part, merges them, and prints the table only when no run is missing.
 */
#include "app/commands/balance_shards.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/commands/balance_command.h"
#include "app/commands/balance_target.h"
#include "app/output/clean_text.h"
#include "app/output/json_line.h"
#include "app/output/pending_file.h"
#include "platform/base/file_read.h"
#include "platform/scene/json_text.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// ParsePart compares this text exactly, so changing it makes existing part files unreadable.
constexpr const char* kPartKind = "squadrun balance part";

// A whole number in [low, high] from text with nothing around it.
bool ParseWhole(std::string_view text, long long low, long long high, long long& value) {
    // Eighteen characters hold at most 999999999999999999, which fits in a long long.
    if (text.empty() || text.size() > 18) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing the end refuses trailing characters: "2x" reads as 2 but stops one short.
    // from_chars itself refuses a leading space or plus sign.
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Running hash state: bytes added in several pieces give the same result as the same bytes added
// at once, which lets files be read in blocks. The multiplication wraps modulo 2^64, as unsigned
// arithmetic does.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void Add(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // Without the cast, bytes from 0x80 up would be sign-extended where char is signed,
            // and the hash would differ between platforms.
            h ^= static_cast<unsigned char>(data[i]);
            h *= 1099511628211ull;
        }
    }
    std::string Hex() const {
        std::ostringstream s;
        // The width applies only to the next value, so it must be set after the prefix. Padding
        // keeps the length fixed: 0xab prints as fourteen zeros and "ab".
        s << "fnv1a64:" << std::hex << std::setw(16) << std::setfill('0') << h;
        return s.str();
    }
};

bool AddFile(Fnv& fnv, const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::array<char, 1 << 16> buffer;
    // The last read usually comes up short and sets eof and fail, yet gcount still gives the bytes
    // that arrived, so the tail is hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), buffer.size());
        fnv.Add(buffer.data(), size_t(in.gcount()));
    }
    // Reaching the end sets eof and fail but not bad, so this catches only real read errors.
    if (in.bad()) {
        error = "cannot read " + file.string();
        return false;
    }
    return true;
}

// Checked reads of a part's members.
struct Reader {
    // These are references, so the JSON value, the error text and the file name must outlive the
    // reader.
    const nlohmann::json& j;
    std::string& error;
    const std::string& file;
    // Returns false so that a caller can set the message and leave in one return statement.
    bool Fail(const std::string& what) {
        error = file + ": " + what;
        return false;
    }
    // Reads a whole number within low and high. high must not be negative, because the unsigned
    // comparison casts it to uint64_t.
    bool Int(const char* key, long long low, long long high, long long& out) {
        // The contains test must come first, since operator[] on a const json is undefined for a
        // missing key. A value such as 3.0 is stored as a float and refused.
        if (!j.contains(key) || !j[key].is_number_integer())
            return Fail(std::string("no whole number '") + key + "'");
        // Above the signed range it would read back negative: 2^64-1 as -1.
        if (j[key].is_number_unsigned() && j[key].get<uint64_t>() > uint64_t(high))
            return Fail(std::string("'") + key + "' is " + std::to_string(j[key].get<uint64_t>()) +
                        ", not in " + std::to_string(low) + "-" + std::to_string(high));
        out = j[key].get<long long>();
        if (out < low || out > high)
            return Fail(std::string("'") + key + "' is " + std::to_string(out) + ", not in " +
                        std::to_string(low) + "-" + std::to_string(high));
        return true;
    }
    // An empty string is accepted; only a missing member or another type fails.
    bool Text(const char* key, std::string& out) {
        if (!j.contains(key) || !j[key].is_string()) return Fail(std::string("no text '") + key + "'");
        out = j[key].get<std::string>();
        return true;
    }
};

std::string RunName(const BalanceRun& r) {
    return "level " + std::to_string(r.level) + " seed " + std::to_string(r.seed);
}

std::string ShardName(int index, int count) {
    return std::to_string(index) + "/" + std::to_string(count);
}

// "level 1 seed 3, level 2 seed 3" with at most a few named.
std::string RunList(const std::vector<const BalanceRun*>& runs) {
    constexpr size_t kNamed = 6;
    std::string text;
    for (size_t i = 0; i < runs.size() && i < kNamed; ++i) text += (i ? ", " : "") + RunName(*runs[i]);
    // Eight runs give six names and then " and 2 more".
    if (runs.size() > kNamed) text += " and " + std::to_string(runs.size() - kNamed) + " more";
    return text;
}

std::string SecondsText(double seconds) {
    std::ostringstream s;
    // Six significant digits, not six decimals: 240 prints as "240" and 0.1234567 as "0.123457".
    s << std::setprecision(6) << seconds;
    return s.str();
}

std::string Plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

// Reads N before K because N is the upper bound for K. "2/8" gives n = 8, then k = 2; "9/8" fails
// on k, and "1/2/3" fails because "2/3" is not a whole number. The shard is left as it was on
// failure.
bool ParseShard(const std::string& text, BalanceShard& shard, std::string& error) {
    const size_t slash = text.find('/');
    long long k = 0, n = 0;
    if (slash == std::string::npos ||
        !ParseWhole(std::string_view(text).substr(slash + 1), 1, kMaxShards, n) ||
        !ParseWhole(std::string_view(text).substr(0, slash), 1, n, k)) {
        error = "a shard is K/N with 1 <= K <= N <= " + std::to_string(kMaxShards) + ", such as 2/8, not '" +
                text.substr(0, 40) + (text.size() > 40 ? "...'" : "'");
        return false;
    }
    shard.index = int(k);
    shard.count = int(n);
    return true;
}

std::vector<BalanceRun> PlannedRuns(int firstLevel, int lastLevel, int runsPerLevel,
                                    const BalanceShard& shard) {
    std::vector<BalanceRun> runs;
    // Widening before the multiplication keeps the product from overflowing an int.
    const int64_t total = int64_t(lastLevel - firstLevel + 1) * runsPerLevel;
    // A reversed range or zero runs per level ends here, before the loop divides by runsPerLevel.
    if (total <= 0) return runs;
    // The extra one covers a share that does not divide evenly: 6 runs over 4 shards reserve 1 + 1
    // = 2.
    runs.reserve(size_t(total / shard.count + 1));
    // Steps through the places of one shard. With levels 1-2, 3 runs each and shard 2/4, i is 1
    // and then 5, giving level 1 seed 2 and level 2 seed 3. The count must be at least 1, or i
    // would not advance.
    for (int64_t i = shard.index - 1; i < total; i += shard.count) {
        BalanceRun r;
        r.level = firstLevel + int(i / runsPerLevel);
        r.seed = uint64_t(i % runsPerLevel + 1);  // the same seeds on every level
        runs.push_back(r);
    }
    return runs;
}

bool HashFile(const fs::path& file, std::string& hash, std::string& error) {
    Fnv fnv;
    if (!AddFile(fnv, file, error)) return false;
    hash = fnv.Hex();
    return true;
}

// Hashes the names and contents of the regular files below the folder. Names are relative and use
// forward slashes, so a copy of the folder elsewhere gives the same hash; empty directories do not
// count.
bool HashFolder(const fs::path& folder, std::string& hash, std::string& error) {
    std::error_code ec;
    std::vector<std::pair<std::string, fs::path>> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.emplace_back(fs::relative(it->path(), folder, ec).generic_string(), it->path());
    if (ec) {
        error = "cannot read the content folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // Directory iteration has no specified order, so without the sort the same content could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    Fnv fnv;
    for (const auto& [name, path] : files) {
        // The zero keeps name and content apart: without it, a file "ab" holding "c" and a file
        // "a" holding "bc" would both feed "abc".
        fnv.Add(name.c_str(), name.size() + 1);  // the name and its terminating zero
        if (!AddFile(fnv, path, error)) return false;
    }
    hash = fnv.Hex();
    return true;
}

std::string FormatPart(const BalancePart& part) {
    OrderedJson doc;
    doc["kind"] = kPartKind;
    // Nested pairs that each start with a string become a JSON object, not an array, and ParsePart
    // requires an object here.
    doc["shard"] = {{"index", part.shard.index}, {"count", part.shard.count}};
    doc["firstLevel"] = part.identity.firstLevel;
    doc["lastLevel"] = part.identity.lastLevel;
    doc["runsPerLevel"] = part.identity.runsPerLevel;
    doc["maxSeconds"] = part.identity.maxSeconds;
    doc["skill"] = part.identity.skill;
    doc["contentHash"] = part.identity.contentHash;
    doc["executableVersion"] = part.identity.executableVersion;
    OrderedJson runs = OrderedJson::array();
    for (const BalanceRun& r : part.runs) {
        OrderedJson j;
        j["level"] = r.level;
        j["seed"] = r.seed;
        j["ok"] = r.ok;
        j["won"] = r.won;
        j["seconds"] = r.seconds;
        j["peakSquad"] = r.peakSquad;
        j["kills"] = r.kills;
        j["lostBy"] = r.lostBy;
        // error and timedOut are left out when they have nothing to say; ParsePart reads their
        // absence as empty and false.
        if (!r.error.empty()) j["error"] = r.error;
        if (r.timedOut) j["timedOut"] = true;
        runs.push_back(std::move(j));
    }
    doc["runs"] = std::move(runs);
    // The replace handler swaps invalid UTF-8, which a run's error text may contain, for a
    // replacement character; the default handler would throw.
    return doc.dump(1, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
}

// Builds the result in a local part and moves it out at the end, so the caller's part is unchanged
// when this returns false.
bool ParsePart(const std::string& text, const std::string& file, BalancePart& part, std::string& error) {
    // Runs on the raw text before it is parsed; a non-empty result is itself the message.
    if (std::string deep = eng::NestingError(file, text); !deep.empty()) {
        error = deep;
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, so it must be tested
    // before use.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not JSON (a part is written by balance --shard K/N --json FILE)";
        return false;
    }
    if (doc.value("kind", std::string()) != kPartKind) {
        error = file + ": not a balance part (no \"kind\": \"" + kPartKind + "\")";
        return false;
    }
    Reader top{doc, error, file};
    long long first = 0, last = 0, perLevel = 0, index = 0, count = 0;
    // The order of the reads matters: first is the lower bound for lastLevel, so the range holds
    // at least one level.
    if (!top.Int("firstLevel", 1, kMaxBalanceRuns, first) ||
        !top.Int("lastLevel", first, kMaxBalanceRuns, last) ||
        !top.Int("runsPerLevel", 1, kMaxBalanceRuns, perLevel))
        return false;
    // Both factors are at most 1000000, so the product cannot overflow a long long. Levels 1-5
    // with 200000 runs each make exactly 1000000 and pass. This also bounds the lists that
    // MergeParts allocates for the whole plan.
    if ((last - first + 1) * perLevel > kMaxBalanceRuns)
        return top.Fail("more than " + std::to_string(kMaxBalanceRuns) + " runs");
    if (!doc.contains("shard") || !doc["shard"].is_object()) return top.Fail("no shard");
    Reader shard{doc["shard"], error, file};
    // The count is read first because it is the upper bound for the index.
    if (!shard.Int("count", 1, kMaxShards, count) || !shard.Int("index", 1, count, index)) return false;
    if (!doc.contains("maxSeconds") || !doc["maxSeconds"].is_number() ||
        !std::isfinite(doc["maxSeconds"].get<double>()))
        return top.Fail("no number 'maxSeconds'");
    if (const double max = doc["maxSeconds"].get<double>(); !(max > 0 && max <= kMaxBalanceSeconds))
        return top.Fail("'maxSeconds' is " + SecondsText(max) + ", not above 0 and at most " +
                        SecondsText(kMaxBalanceSeconds));
    BalancePart p;
    p.identity.firstLevel = int(first);
    p.identity.lastLevel = int(last);
    p.identity.runsPerLevel = int(perLevel);
    p.identity.maxSeconds = doc["maxSeconds"].get<double>();
    p.shard = {int(index), int(count)};
    // Parts written before the autopilot had skills were played at the average one.
    if (doc.contains("skill") && !top.Text("skill", p.identity.skill)) return false;
    if (!top.Text("contentHash", p.identity.contentHash) ||
        !top.Text("executableVersion", p.identity.executableVersion))
        return false;
    if (!doc.contains("runs") || !doc["runs"].is_array()) return top.Fail("no list of runs");
    if (doc["runs"].size() > size_t(kMaxBalanceRuns)) return top.Fail("too many runs");
    for (const nlohmann::json& j : doc["runs"]) {
        if (!j.is_object()) return top.Fail("a run that is not an object");
        Reader run{j, error, file};
        long long level = 0, seed = 0, peak = 0, kills = 0;
        // The counts a run reports are ints: a larger one is refused, not clamped.
        if (!run.Int("level", 1, kMaxBalanceRuns, level) || !run.Int("seed", 1, kMaxBalanceRuns, seed) ||
            !run.Int("peakSquad", 0, INT32_MAX, peak) || !run.Int("kills", 0, INT32_MAX, kills))
            return false;
        // Level and seed go in first so that the messages below can name the run.
        BalanceRun r;
        r.level = int(level);
        r.seed = uint64_t(seed);
        r.peakSquad = int(peak);
        r.kills = int(kills);
        if (!j.contains("ok") || !j["ok"].is_boolean() || !j.contains("won") || !j["won"].is_boolean() ||
            !j.contains("seconds") || !j["seconds"].is_number() || !std::isfinite(j["seconds"].get<double>()))
            return top.Fail(RunName(r) + ": no 'ok', 'won' or 'seconds'");
        r.ok = j["ok"].get<bool>();
        r.won = j["won"].get<bool>();
        r.seconds = j["seconds"].get<double>();
        // A run stops at the part's time limit; a frame over it is its last step.
        if (r.seconds < 0 || r.seconds > p.identity.maxSeconds + 1)
            return top.Fail(RunName(r) + ": 'seconds' is " + SecondsText(r.seconds) + ", not in 0-" +
                            SecondsText(p.identity.maxSeconds));
        if (!run.Text("lostBy", r.lostBy)) return false;
        if (j.contains("error") && !run.Text("error", r.error)) return false;
        // A missing timedOut, or one that is not a boolean, counts as false, unlike ok and won,
        // which must be booleans.
        r.timedOut = j.contains("timedOut") && j["timedOut"].is_boolean() && j["timedOut"].get<bool>();
        p.runs.push_back(std::move(r));
    }
    part = std::move(p);
    return true;
}

// Works in three passes: compare every part with the first, put each run in its planned place,
// then list the empty places of each shard. An error in one of the first two passes stops the
// merge before the next, and runs is filled only when nothing is wrong or missing.
MergeResult MergeParts(const std::vector<BalancePart>& parts, const std::vector<std::string>& files) {
    MergeResult result;
    if (parts.empty()) {
        result.errors.push_back("no parts to merge");
        return result;
    }
    // files may be shorter than parts; a part without a name is called by its position, counted
    // from 1.
    auto file = [&](size_t i) { return i < files.size() ? files[i] : "part " + std::to_string(i + 1); };
    const BalanceIdentity& id = parts[0].identity;
    const int count = parts[0].shard.count;
    std::map<int, size_t> byShard;  // shard index -> part
    for (size_t i = 0; i < parts.size(); ++i) {
        const BalanceIdentity& other = parts[i].identity;
        // Records a mismatch with the first part, for example "b.json: runs per level 30, but
        // a.json has 20".
        auto differ = [&](const std::string& what, const std::string& mine, const std::string& theirs) {
            result.errors.push_back(file(i) + ": " + what + " " + theirs + ", but " + file(0) + " has " +
                                    mine);
        };
        if (other.firstLevel != id.firstLevel || other.lastLevel != id.lastLevel)
            differ("levels", std::to_string(id.firstLevel) + "-" + std::to_string(id.lastLevel),
                   std::to_string(other.firstLevel) + "-" + std::to_string(other.lastLevel));
        if (other.runsPerLevel != id.runsPerLevel)
            differ("runs per level", std::to_string(id.runsPerLevel), std::to_string(other.runsPerLevel));
        // An exact comparison works because the JSON library writes a double so that it reads back
        // as the same value.
        if (other.maxSeconds != id.maxSeconds) {
            std::ostringstream a, b;
            a << id.maxSeconds;
            b << other.maxSeconds;
            differ("max seconds", a.str(), b.str());
        }
        if (other.skill != id.skill) differ("skill", id.skill, other.skill);
        if (other.contentHash != id.contentHash) differ("content hash", id.contentHash, other.contentHash);
        if (other.executableVersion != id.executableVersion)
            differ("executable version", id.executableVersion, other.executableVersion);
        if (parts[i].shard.count != count)
            differ("shard count", std::to_string(count), std::to_string(parts[i].shard.count));
        // emplace keeps the existing entry when the index is taken, so it->second is the earlier
        // part and the message can name both.
        const auto [it, fresh] = byShard.emplace(parts[i].shard.index, i);
        if (!fresh)
            result.errors.push_back("shard " + ShardName(parts[i].shard.index, count) +
                                    " is given twice: in " + file(it->second) + " and " + file(i));
    }
    // The places computed below make sense only when all parts share the levels, runs per level
    // and shard count.
    if (!result.errors.empty()) return result;

    // Every run has one place in the planned order; a part may fill only its own shard's places.
    const BalanceShard whole{1, 1};
    // Each entry already has its level and seed, so a run that no part gives can still be named
    // later.
    std::vector<BalanceRun> all = PlannedRuns(id.firstLevel, id.lastLevel, id.runsPerLevel, whole);
    // Kept apart from the run's ok flag, because a run that failed still counts as given.
    std::vector<int> from(all.size(), -1);  // the part that gave each run
    for (size_t i = 0; i < parts.size(); ++i) {
        for (const BalanceRun& r : parts[i].runs) {
            // Reverses PlannedRuns: with levels 1-2 and 3 runs each, level 2 seed 3 is at 1 * 3 +
            // 2 = 5. For 4 shards, 5 % 4 = 1, so it belongs to shard 2. Seeds must be at least 1,
            // which ParsePart checks.
            const int64_t place =
                r.level < id.firstLevel || r.level > id.lastLevel || r.seed > uint64_t(id.runsPerLevel)
                    ? -1
                    : int64_t(r.level - id.firstLevel) * id.runsPerLevel + int64_t(r.seed - 1);
            // The negative case must be tested first, since the later branches use place as an
            // index.
            if (place < 0) {
                result.errors.push_back(file(i) + ": " + RunName(r) + " is not a run of this balance");
            } else if (place % count != parts[i].shard.index - 1) {
                result.errors.push_back(file(i) + ": " + RunName(r) + " belongs to shard " +
                                        ShardName(int(place % count) + 1, count) + ", not " +
                                        ShardName(parts[i].shard.index, count));
            } else if (from[size_t(place)] >= 0) {
                result.errors.push_back(file(i) + ": " + RunName(r) + " is given twice");
            } else {
                from[size_t(place)] = int(i);
                all[size_t(place)] = r;
            }
            // Gives up at the 21st message, so one wrong file does not print a line for each of
            // its runs.
            if (result.errors.size() > 20) return result;
        }
    }
    if (!result.errors.empty()) return result;

    for (int k = 1; k <= count; ++k) {
        std::vector<const BalanceRun*> lacking;
        // Visits the same places that PlannedRuns gives shard k.
        for (size_t place = size_t(k - 1); place < all.size(); place += size_t(count))
            if (from[place] < 0) lacking.push_back(&all[place]);
        // A shard may have no places at all: with 6 runs and 8 shards, shards 7 and 8 are empty,
        // and no part is demanded for them.
        if (lacking.empty()) continue;
        // Tells a shard that no part covers from one whose part is incomplete, as in "shard 2/4
        // (no part): missing 2 runs: level 1 seed 2, level 2 seed 3".
        const auto it = byShard.find(k);
        const std::string where =
            it == byShard.end() ? "no part" : file(it->second) + " lacks " + Plural(lacking.size(), "run");
        result.missing.push_back("shard " + ShardName(k, count) + " (" + where + "): missing " +
                                 Plural(lacking.size(), "run") + ": " + RunList(lacking));
    }
    // With anything missing, runs stays empty, so a partial result cannot pass for the whole
    // balance.
    if (result.missing.empty()) result.runs = std::move(all);
    return result;
}

int RunBalanceMerge(const MergeOptions& options, std::ostream& out, std::ostream& err) {
    PendingFile json;
    std::string error;
    // The table must not replace a part it is made from: the same file by any name.
    if (options.json) {
        struct stat target {};
        // Device and inode identify a file whatever path leads to it, so links and other spellings
        // are caught. A target that does not exist yet cannot be one of the parts, and the check
        // is skipped.
        if (::stat(options.json->c_str(), &target) == 0)
            for (const fs::path& path : options.parts) {
                struct stat part {};
                if (::stat(path.c_str(), &part) == 0 && part.st_dev == target.st_dev &&
                    part.st_ino == target.st_ino) {
                    err << "error: --json " << options.json->string() << " is the part " << path.string()
                        << "; name a new file for the table\n";
                    return 2;
                }
            }
    }
    // Opened before any part is read, so a path that cannot be opened is reported before the
    // parsing and before a table is printed.
    if (options.json && !json.Open(*options.json, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    std::vector<BalancePart> parts;
    // Grows in step with parts, because MergeParts uses the same index for a part and its name.
    std::vector<std::string> files;
    for (const fs::path& path : options.parts) {
        std::string text, reason;
        if (!eng::ReadRegularFile(path, eng::kMaxBalancePartBytes, text, reason)) {
            err << "error: " << path.string() << ": " << reason << "\n";
            return 2;
        }
        BalancePart part;
        if (!ParsePart(text, path.string(), part, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
        parts.push_back(std::move(part));
        files.push_back(path.string());
    }
    const MergeResult merged = MergeParts(parts, files);
    for (const std::string& e : merged.errors) err << "error: " << e << "\n";
    if (!merged.errors.empty()) return 2;
    if (!merged.missing.empty()) {
        for (const std::string& m : merged.missing) err << "error: " << m << "\n";
        // parts[0] exists here: MergeParts reports an empty list as an error, which has already
        // returned. The shard counts are equal by now, so the first speaks for all.
        err << "error: " << Plural(merged.missing.size(), "shard") << " of " << parts[0].shard.count
            << " incomplete; run them again and merge every part\n";
        return 1;
    }
    const std::vector<LevelSummary> levels = Summarise(merged.runs);
    out << FormatTable(levels);
    ReportFailures(merged.runs, err);
    // The table is already printed by this point, so a failed commit still leaves it on out, with
    // status 1.
    if (options.json && !json.Commit(FormatJson(levels, merged.runs), error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    // Failed runs are reported on err but do not change the status; with a target, the comparison
    // decides it.
    return options.target ? ReportTarget(levels, *options.target, out, err) : 0;
}

}  // namespace app
