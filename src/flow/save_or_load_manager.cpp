#include "flow/save_or_load_manager.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/base/portable_math.h"
#include "platform/core/describe.h"
#include "platform/persist/default_save.h"

eng::Ref<SaveOrLoadManager> SaveOrLoadManager::instance;

namespace {

// Missing keys and every load failure give the fallback; nothing is logged.
template <class T>
T LoadOr(const std::string& key, T fallback) {
    // The fallback also covers a key that exists but whose value cannot be loaded as T.
    eng::SaveFile& save = eng::DefaultSave();
    if (!save.Exists(key)) return fallback;
    eng::LoadResult<T> loaded = save.Load<T>(key);
    return loaded.ok ? loaded.value : fallback;
}

// The keys read for every enemy that spawns, built once.
const std::string& LevelKey() {
    static const std::string key = SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag);
    return key;
}
const std::string& LevelFactorKey() {
    static const std::string key = SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelFactorTag);
    return key;
}

}  // namespace

void SaveOrLoadManager::Describe(eng::TypeBuilder<SaveOrLoadManager>& t) {
    t.Property("CurrentLevel", &SaveOrLoadManager::CurrentLevel, &SaveOrLoadManager::SetCurrentLevel)
        .Doc("stored level to play, from 1; -1 when nothing is stored");
    t.Property("LevelFactor", &SaveOrLoadManager::LevelFactor, &SaveOrLoadManager::SetLevelFactor)
        .Doc("stored difficulty factor, 1.1 to the power of level / 10");
    t.Method("SetString", &SaveOrLoadManager::SetString).Doc("stores a string (value first, then its tag)");
    t.Method("SetBool", &SaveOrLoadManager::SetBool).Doc("stores a boolean (value first, then its tag)");
    t.Method("SetInt", &SaveOrLoadManager::SetInt).Doc("stores an integer (value first, then its tag)");
    t.Method("SetFloat", &SaveOrLoadManager::SetFloat).Doc("stores a number (value first, then its tag)");
}

void SaveOrLoadManager::OnCreate() {
    instance = this;
}

// Loads and saves both build their keys here, so a change to the parts or their order would leave
// entries already saved unreachable.
std::string SaveOrLoadManager::Key(std::string_view tag) {
    std::string key;
    key.reserve(ESFile.size() + TagSign.size() + tag.size());
    key.append(ESFile).append(TagSign).append(tag);
    return key;
}

// An empty result means missing or unreadable, which keeps it distinct from a stored empty string.
// GetInt and GetFloat cannot make that distinction: a stored -1 looks the same as nothing stored.
std::optional<std::string> SaveOrLoadManager::GetString(const std::string& tag) const {
    eng::SaveFile& save = eng::DefaultSave();
    const std::string key = Key(tag);
    if (!save.Exists(key)) return std::nullopt;
    eng::LoadResult<std::string> loaded = save.Load<std::string>(key);
    if (!loaded.ok) return std::nullopt;
    // The explicit move avoids a copy, since a member of a local object is not moved by itself on
    // return.
    return std::move(loaded.value);
}

int SaveOrLoadManager::GetInt(const std::string& tag) const {
    return LoadOr<int>(Key(tag), -1);
}

float SaveOrLoadManager::GetFloat(const std::string& tag) const {
    return LoadOr<float>(Key(tag), -1.0f);
}

bool SaveOrLoadManager::GetBool(const std::string& tag) const {
    return LoadOr<bool>(Key(tag), false);
}

void SaveOrLoadManager::SetString(const std::string& value, const std::string& tag) {
    eng::DefaultSave().Save(Key(tag), value);
}

void SaveOrLoadManager::SetBool(bool value, const std::string& tag) {
    eng::DefaultSave().Save(Key(tag), value);
}

void SaveOrLoadManager::SetInt(int value, const std::string& tag) {
    eng::DefaultSave().Save(Key(tag), value);
}

void SaveOrLoadManager::SetFloat(float value, const std::string& tag) {
    eng::DefaultSave().Save(Key(tag), value);
}

int SaveOrLoadManager::CurrentLevel() const {
    eng::SaveFile& save = eng::DefaultSave();
    const eng::LoadResult<int> loaded = save.Load<int>(LevelKey());
    if (loaded.ok && (loaded.value >= 1 || loaded.value == -1)) return loaded.value;
    // Nothing stored (no file, or no such key) is the normal start, said by no one; an unusable
    // file has had its one warning already.
    if (!loaded.ok && (loaded.error.empty() || loaded.error.rfind("no value under key", 0) == 0 ||
                       (save.Warned() && loaded.error.find(LevelKey()) == std::string::npos)))
        return -1;
    // A damaged or hand-edited file (3e9, "abc", 5.5, a blob): the level counts as not stored, so play
    // starts over, and says so once.
    const std::string what = loaded.ok ? std::to_string(loaded.value) + " is out of range"
                                       : "cannot be used (" + loaded.error + ")";
    if (warnedLevel_ != what) {
        warnedLevel_ = what;
        eng::Log::Warning("[SaveOrLoadManager] the stored level " + what + "; it counts as not stored");
    }
    return -1;
}

// Stores the number unchecked; CurrentLevel does the range check when it is read back.
void SaveOrLoadManager::SetCurrentLevel(int level) {
    SetInt(level, std::string(CurrentLevelTag));
}

// Levels 1 to 9 give 1.1 to the power 0, which is 1; level 25 gives 1.1 squared, about 1.21. The
// -1 for nothing stored also truncates to 0 and gives 1.
float SaveOrLoadManager::FactorOf(int level) {
    // Single precision throughout, on the whole number level / 10 (truncated toward zero).
    return eng::Pow(1.1f, static_cast<float>(level / 10));
}

float SaveOrLoadManager::LevelFactor() const {
    const int level = CurrentLevel();
    float factor = FactorOf(level);
    if (!std::isfinite(factor)) factor = FactorOf(1);  // a level far beyond any build's
    // The factor is saved only when the level differs from the last one seen, not on every call. A
    // value set through SetLevelFactor afterwards is therefore returned until the level changes.
    if (tempLevel != level) {
        // The factor is saved only when the level differs from the last one seen, not on every
        // call. A valid value set through SetLevelFactor afterwards is therefore returned until
        // the level changes.
        tempLevel = level;
        eng::DefaultSave().Save(LevelFactorKey(), factor);
    }
    // A missing entry comes back as -1 and fails the test below just as zero, a negative number or
    // NaN does, so the factor computed from the level is used instead.
    const float stored = LoadOr<float>(LevelFactorKey(), -1.0f);
    if (std::isfinite(stored) && stored > 0) return stored;
    // Enemy health is multiplied by it: a damaged value must never reach play.
    if (!warnedFactor_) {
        // The flag limits the warning to one per component, as this can run for every enemy that
        // spawns.
        warnedFactor_ = true;
        eng::Log::Warning("[SaveOrLoadManager] the stored level factor " + std::to_string(stored) +
                          " is out of range; using " + std::to_string(factor) + " from the level");
    }
    return factor;
}

void SaveOrLoadManager::SetLevelFactor(float factor) {
    SetFloat(factor, std::string(CurrentLevelFactorTag));
}
