#pragma once
// The player's own settings, sound and vibration, kept in the save file under keys of the game's
// own ("squadrun.sound", "squadrun.vibration"; both on when never set), beside the level entries.
// The values are read from the save file once per file and kept in memory for the window and the
// page, which ask every frame.
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/ui_text_label.h"

namespace GameSettings {
inline constexpr const char* kSoundKey = "squadrun.sound";
inline constexpr const char* kVibrationKey = "squadrun.vibration";

bool SoundOn();
bool VibrationOn();
void SetSound(bool on);
void SetVibration(bool on);
// Forgets what was read, so the next question reads the save file again (another file, a reset).
void Reload();
}  // namespace GameSettings

// A button that turns one setting on and off and shows its state on a label ("SOUND ON").
class SettingsToggle : public eng::Component {
  public:
    std::string setting = "sound";  // "sound" or "vibration"
    eng::Ref<eng::TextLabel> label;
    std::string caption = "SOUND";  // the label reads caption, then "ON" or "OFF"

    static void Describe(eng::TypeBuilder<SettingsToggle>& t);

    void OnEnable() override;
    void OnPointerClick() override;
    // True when the setting this button shows is on.
    bool IsOn() const;
    // Turns the setting over, as a click does.
    void Toggle();

  private:
    void Show();
};

// Plays the button sound when its object is clicked.
class ClickSound : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<ClickSound>&) {}
    void OnPointerClick() override;
};
