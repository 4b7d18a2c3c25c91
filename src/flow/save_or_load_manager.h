#pragma once
// The game's persistent store: typed values under "profile.txt?tag=" + tag in the save package's
// default file. Everything lives in the file, so each scene's instance sees what the last wrote.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/reflect.h"

class SaveOrLoadManager : public eng::Component {
  public:
    static constexpr std::string_view ESFile = "profile.txt";
    static constexpr std::string_view TagSign = "?tag=";
    static constexpr std::string_view CurrentLevelTag = "CURRENT_LEVEL";
    static constexpr std::string_view CurrentLevelFactorTag = "CURRENT_LEVEL_FACTOR";

    static eng::Ref<SaveOrLoadManager> instance;

    static void Describe(eng::TypeBuilder<SaveOrLoadManager>& t);

    void OnCreate() override;

    // The key of a tag: ESFile + TagSign + tag.
    static std::string Key(std::string_view tag);

    // Missing keys and failed loads give the default: no string, -1, -1.0, false.
    std::optional<std::string> GetString(const std::string& tag) const;
    int GetInt(const std::string& tag) const;
    float GetFloat(const std::string& tag) const;
    bool GetBool(const std::string& tag) const;
    // Value first, tag second; replaces what was stored under the key.
    void SetString(const std::string& value, const std::string& tag);
    void SetBool(bool value, const std::string& tag);
    void SetInt(int value, const std::string& tag);
    void SetFloat(float value, const std::string& tag);

    // The level to play, from 1; -1 when nothing is stored yet, or when the stored value is
    // below 1 (with a warning).
    int CurrentLevel() const;
    void SetCurrentLevel(int level);
    // Difficulty factor 1.1^(level / 10); recomputed and stored when the level has changed. A
    // stored factor that is not a positive finite number gives way to the level's own (warned).
    float LevelFactor() const;
    // 1.1^(level / 10) in single precision.
    static float FactorOf(int level);
    void SetLevelFactor(float factor);

  private:
    // The level whose factor this instance stored last; reading the factor updates it.
    mutable int tempLevel = 0;
    mutable std::string warnedLevel_;  // what was last said about an unusable stored level
    mutable bool warnedFactor_ = false;
};
