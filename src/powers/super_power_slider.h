#pragma once
// The super-power meter on the heads-up display: a bar and five buttons, one per power in the
// order of SuperPowerState 1..5. Enemy deaths and parkour moves fill the bar; each whole unit
// unlocks the next button, one step per increment; pressing any unlocked button fires that power
// through the game manager and spends the whole bar. It also times the bazooka period and shows
// the aiming hint of the touch-aimed strikes.
#include <functional>
#include <vector>

#include "flow/game_enums.h"
#include "platform/core/reflect.h"
#include "platform/presentation/feedback_player.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_slider.h"

class SuperPower_Slider : public eng::Component {
  public:
    eng::Ref<eng::Slider> spSlider;
    // Index = SuperPowerState value - 1: weight drop, timber drop, missile, hell blade, bazooka.
    std::vector<eng::Ref<eng::Button>> spButtons;
    // One glow per button; only their objects are switched on and off.
    std::vector<eng::Ref<eng::ParticleEffect>> glows;
    // Filled on creation with the feedback set of each button (on it or below it).
    std::vector<eng::Ref<eng::FeedbackPlayer>> mFeedbacks;
    // Aiming hint while a weight drop or missile waits for its touch.
    eng::EntityRef handUI;
    // Highest power unlocked so far; None while the bar is below 1.
    SuperPowerState superPowerCurrentState = SuperPowerState::None;
    // Tuning values kept for the scene; the meter does not read them.
    float boostFireRateTime = 5;
    float boostFireRateMultiplier = 2;
    int forcesMultiplie = 2;
    // Length of a bazooka period, game seconds.
    float bazookaTime = 5;
    // Countdown of the running bazooka period; 0 or less: none runs.
    float bazookaTimeRemaining = -1;
    // The power unlocked most recently; at most one is true.
    bool isWeightDropAvailable = false;
    bool isTimberDropAvailable = false;
    bool isMissileAvailable = false;
    bool isHellBladeAvailable = false;
    bool isBazookaAvailable = false;

    static void Describe(eng::TypeBuilder<SuperPower_Slider>& t);

    void OnCreate() override;
    // The bazooka timer.
    void OnFrame() override;

    // Adds val / 100 to the bar, then takes at most one unlock step.
    void AddValueSuperPowerSlider(int val);
    // Unlocks the next power when the bar has reached its threshold (1, 2, 3, 4, 5).
    void CheckSuperPowerState();
    // Unlocks the button and makes its click run `action`, then ResetButtons().
    void SetSuperPowerAction(eng::Button* spButton, std::function<void()> action);
    // Empties the bar and locks every button (shrinking back those unlocked).
    void ResetButtons();
    // Shows or hides the aiming hint; only WeightDrop and Missile have one.
    void SetUIActive(SuperPowerState state, bool active);
    void SetSuperPowerState(SuperPowerState state);
    // Logs the current state's name followed by " Action".
    void DefaultAction();

  private:
    // Unlock presentation: glows below `index` on, the one at `index` off, its feedback played.
    void SetSuperPower(int index);
    // Clear presentation: every feedback stopped, every glow off.
    void SetSuperPower();
    // Clears the five flags and the presentation after a power fired.
    void ClearAvailability();
    bool& AvailabilityFlag(SuperPowerState state);
    std::function<void()> ActionFor(SuperPowerState state);
};
