/*
 * Keeps the sound and vibration settings in memory in front of the save file, and runs the buttons
 * that turn them over. Questions go through Read, which empties the cache when the default save
 * path has changed and loads a setting on first use; Write changes the cached value and the file
 * together. A SettingsToggle rewrites its label only when enabled or toggled, so a setting changed
 * elsewhere does not show there until then.
 */
#include "ui/game_settings.h"

#include <optional>

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/persist/default_save.h"
#include "platform/presentation/sound_clip.h"

namespace GameSettings {
namespace {

struct Kept {
    std::filesystem::path file;  // the save file these were read from
    // Empty means not read yet, which differs from a stored false.
    std::optional<bool> sound, vibration;
};
Kept& kept() {
    static Kept k;
    return k;
}

bool Read(std::optional<bool>& slot, const char* key) {
    Kept& k = kept();
    if (k.file != eng::DefaultSavePath()) {
        // The slot passed in is a member of this same object, so the assignment empties it in
        // place and the load below runs again for the new file.
        k = {};
        k.file = eng::DefaultSavePath();
    }
    if (!slot) {
        eng::LoadResult<bool> stored = eng::DefaultSave().Load<bool>(key);
        // A failed load counts as on, and that answer is cached too, so the file is not asked
        // again until the path changes or Reload runs.
        slot = stored.ok ? stored.value : true;
    }
    return *slot;
}

void Write(std::optional<bool>& slot, const char* key, bool on) {
    // Called for its path check, not its result: with an outdated path still in the cache, the
    // next Read would throw away the value set below.
    Read(slot, key);
    slot = on;
    eng::DefaultSave().Save(key, on);
}

}  // namespace

bool SoundOn() {
    return Read(kept().sound, kSoundKey);
}
bool VibrationOn() {
    return Read(kept().vibration, kVibrationKey);
}
void SetSound(bool on) {
    Write(kept().sound, kSoundKey, on);
}
void SetVibration(bool on) {
    Write(kept().vibration, kVibrationKey, on);
}
void Reload() {
    kept() = {};
}

}  // namespace GameSettings

void SettingsToggle::Describe(eng::TypeBuilder<SettingsToggle>& t) {
    t.Field("setting", &SettingsToggle::setting)
        .Doc("the setting turned on and off: \"sound\" or \"vibration\"")
        .Field("label", &SettingsToggle::label)
        .Doc("label that shows the setting's state")
        .Field("caption", &SettingsToggle::caption)
        .Doc("the label's text before \"ON\" or \"OFF\"")
        .Property("isOn", &SettingsToggle::IsOn)
        .Doc("the setting is on")
        .Method("Toggle", &SettingsToggle::Toggle)
        .Doc("turns the setting over and stores it");
}

bool SettingsToggle::IsOn() const {
    // Any text other than "vibration" means sound; Toggle makes the same choice and has to stay in
    // step.
    return setting == "vibration" ? GameSettings::VibrationOn() : GameSettings::SoundOn();
}

void SettingsToggle::Toggle() {
    if (setting == "vibration")
        GameSettings::SetVibration(!GameSettings::VibrationOn());
    else
        GameSettings::SetSound(!GameSettings::SoundOn());
    Show();
}

void SettingsToggle::OnEnable() {
    Show();
}

void SettingsToggle::OnPointerClick() {
    Toggle();
    // Comes after the toggle, so the new setting is already in force when the sound is requested.
    eng::PlaySoundAt(world(), eng::SoundClip("button", 0.2f), eng::Vec3(0));
}

void SettingsToggle::Show() {
    if (eng::TextLabel* l = label.Get()) l->text = caption + (IsOn() ? " ON" : " OFF");
}

void ClickSound::OnPointerClick() {
    eng::PlaySoundAt(world(), eng::SoundClip("button", 0.2f), eng::Vec3(0));
}
