/*
 * Runs a power meter: points fill a bar, each whole unit unlocks the next power's button, and
 * clicking an unlocked button fires its power and empties the meter. AddValueSuperPowerSlider
 * leads to CheckSuperPowerState, which advances superPowerCurrentState and gives the button an
 * action built by ActionFor. The state doubles as the count of unlocked buttons, so ResetButtons
 * relies on it to undo their enlargement. OnFrame separately times the bazooka period.
 */
#include "powers/super_power_slider.h"

#include <string>

#include "flow/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace {

constexpr float kLockedAlpha = 0.55f;
// Unlocking multiplies a button's scale by this and ResetButtons divides by it, so both must use
// the same factor.
constexpr float kUnlockScale = 1.25f;
// The state number is compared with this and also used as a button index, so the states must count
// up by one from None at 0, in the order of spButtons.
constexpr int kPowerCount = 5;

// Runs one of the game manager's operations, if there is a game manager.
std::function<void()> OnGame(void (GameManager::*op)()) {
    // The game manager is looked up when the action runs, not when it is built, so a stored action
    // never holds on to an old one.
    return [op] {
        if (GameManager* game = GameManager::instance.Get()) (game->*op)();
    };
}

const char* StateName(SuperPowerState state) {
    for (const eng::EnumValue& v : eng::EnumNames<SuperPowerState>::Values())
        if (v.value == static_cast<int>(state)) return v.name;
    return "";
}

}  // namespace

void SuperPower_Slider::Describe(eng::TypeBuilder<SuperPower_Slider>& t) {
    t.Field("spSlider", &SuperPower_Slider::spSlider)
        .Doc("bar that fills towards the next power")
        .Field("spButtons", &SuperPower_Slider::spButtons)
        .Doc("power buttons: weight drop, timber drop, missile, hell blade, bazooka")
        .Field("glows", &SuperPower_Slider::glows)
        .Doc("glow of each button, shown while it is unlocked")
        .Field("mFeedbacks", &SuperPower_Slider::mFeedbacks)
        .Doc("feedback set of each button, played when it unlocks")
        .Field("handUI", &SuperPower_Slider::handUI)
        .Doc("aiming hint shown while a weight drop or missile waits for a touch")
        .Field("superPowerCurrentState", &SuperPower_Slider::superPowerCurrentState)
        .Doc("highest power unlocked so far; None while the bar is below 1")
        .Field("boostFireRateTime", &SuperPower_Slider::boostFireRateTime, eng::AtLeast(0))
        .Doc("kept for the scene; the meter does not read it")
        .Field("boostFireRateMultiplier", &SuperPower_Slider::boostFireRateMultiplier)
        .Doc("kept for the scene; the meter does not read it")
        .Field("forcesMultiplie", &SuperPower_Slider::forcesMultiplie)
        .Doc("kept for the scene; the meter does not read it")
        .Field("bazookaTime", &SuperPower_Slider::bazookaTime, eng::AtLeast(0))
        .Doc("length of a bazooka period, in seconds")
        .Field("bazookaTimeRemaining", &SuperPower_Slider::bazookaTimeRemaining)
        .Doc("seconds left of the bazooka period; 0 or less: none runs")
        .Field("isWeightDropAvailable", &SuperPower_Slider::isWeightDropAvailable)
        .Doc("true when the weight drop is the power unlocked last")
        .Field("isTimberDropAvailable", &SuperPower_Slider::isTimberDropAvailable)
        .Doc("true when the timber drop is the power unlocked last")
        .Field("isMissileAvailable", &SuperPower_Slider::isMissileAvailable)
        .Doc("true when the missile is the power unlocked last")
        .Field("isHellBladeAvailable", &SuperPower_Slider::isHellBladeAvailable)
        .Doc("true when the hell blade is the power unlocked last")
        .Field("isBazookaAvailable", &SuperPower_Slider::isBazookaAvailable)
        .Doc("true when the bazooka is the power unlocked last")
        .Method("AddValueSuperPowerSlider", &SuperPower_Slider::AddValueSuperPowerSlider)
        .Doc("fills the bar by the given hundredths and unlocks the next power if it is reached")
        .Method("CheckSuperPowerState", &SuperPower_Slider::CheckSuperPowerState)
        .Doc("unlocks the next power when the bar has reached it")
        .Method("ResetButtons", &SuperPower_Slider::ResetButtons)
        .Doc("empties the bar and locks every button")
        .Method("SetUIActive", &SuperPower_Slider::SetUIActive)
        .Doc("shows or hides the aiming hint of the given power")
        .Method("SetSuperPowerState", &SuperPower_Slider::SetSuperPowerState)
        .Doc("sets the highest power unlocked")
        .Method("DefaultAction", &SuperPower_Slider::DefaultAction)
        .Doc("logs the current power's name followed by \" Action\"");
}

void SuperPower_Slider::OnCreate() {
    ResetButtons();
    for (const auto& button : spButtons) {
        eng::Button* b = button.Get();
        // A missing button still adds a null entry, which keeps the feedback entries in step with
        // the buttons.
        mFeedbacks.push_back(b ? b->entity().GetInChildren<eng::FeedbackPlayer>(true) : nullptr);
    }
    for (const auto& feedback : mFeedbacks)
        if (eng::FeedbackPlayer* f = feedback.Get()) f->StopFeedbacks();
    for (const auto& glow : glows)
        if (eng::ParticleEffect* g = glow.Get()) g->entity().SetActive(false);
}

void SuperPower_Slider::OnFrame() {
    // This test makes the switch back happen once: with 0.01 s left and a 0.016 s frame the timer
    // drops to -0.006 and the guns switch, and the next frame stops here.
    if (bazookaTimeRemaining <= 0) return;
    bazookaTimeRemaining -= world().time().deltaTime;
    if (bazookaTimeRemaining <= 0)
        if (GameManager* game = GameManager::instance.Get()) game->SwitchBazookaToGun();
}

void SuperPower_Slider::AddValueSuperPowerSlider(int val) {
    // A val of 25 adds 0.25. The slider clamps the sum, so its maxValue must be at least 5 for the
    // last power to be reachable; at the default of 1 only the first is.
    if (eng::Slider* bar = spSlider.Get()) bar->SetValue(bar->value() + static_cast<float>(val) / 100.0f);
    CheckSuperPowerState();
}

void SuperPower_Slider::CheckSuperPowerState() {
    eng::Slider* bar = spSlider.Get();
    int current = static_cast<int>(superPowerCurrentState);
    // The last power has no next step.
    if (!bar || current >= kPowerCount) return;
    int k = current;  // index of the button the step unlocks
    // In state 1 the bar must reach 2 to unlock button 1. One call advances one step at most, so a
    // jump from 0 to 3 unlocks only the first power, and later calls take the next steps.
    if (bar->value() < static_cast<float>(k + 1)) return;

    auto next = static_cast<SuperPowerState>(k + 1);
    superPowerCurrentState = next;
    bool& flag = AvailabilityFlag(next);
    if (!flag) {
        isWeightDropAvailable = isTimberDropAvailable = isMissileAvailable = false;
        isHellBladeAvailable = isBazookaAvailable = false;
        // flag refers to one of the five members cleared just above, so it has to be set after
        // them.
        flag = true;
        SetSuperPower(k);
    }
    // Buttons unlocked earlier keep their own actions, so a player can still fire a lower power. A
    // list too short for this step still leaves the power recorded as unlocked.
    if (k < static_cast<int>(spButtons.size())) SetSuperPowerAction(spButtons[k].Get(), ActionFor(next));
}

std::function<void()> SuperPower_Slider::ActionFor(SuperPowerState state) {
    // The actions outlive this call inside the buttons, so they hold a Ref they can test instead
    // of a bare pointer to the slider.
    eng::Ref<SuperPower_Slider> self = this;
    std::function<void()> fire;
    switch (state) {
        case SuperPowerState::WeightDrop:
            fire = OnGame(&GameManager::ActiveWeightDropSuperPower);
            break;
        case SuperPowerState::TimberDrop:
            fire = OnGame(&GameManager::ActiveTimberDropSuperPower);
            break;
        case SuperPowerState::Missile:
            fire = OnGame(&GameManager::ActiveMissileSuperPower);
            break;
        case SuperPowerState::HellBlade:
            fire = OnGame(&GameManager::ActiveHellBladeSuperPower);
            break;
        case SuperPowerState::Bazooka:
            fire = [self] {
                if (!self) return;
                // This must be read before the timer is refilled, or a first shot would look like
                // a restart.
                const bool running = self->bazookaTimeRemaining > 0;
                self->bazookaTimeRemaining = self->bazookaTime;
                GameManager* game = GameManager::instance.Get();
                if (!game) return;
                // A bazooka fired during a period restarts it; remembering the leader's gun again
                // would remember the bazooka and leave the squad with it for good.
                if (running)
                    game->SwitchAllPlayersGun(GunType::Bazooka);
                else
                    game->SwitchGunsToBazooka();
            };
            break;
        case SuperPowerState::None:
            return [] {};
    }
    // The wrapper fires the power first and clears the availability flags afterwards, whichever
    // power it was.
    return [self, fire] {
        fire();
        if (self) self->ClearAvailability();
    };
}

void SuperPower_Slider::ClearAvailability() {
    isWeightDropAvailable = isTimberDropAvailable = isMissileAvailable = false;
    isHellBladeAvailable = isBazookaAvailable = false;
    // The overload without an index only switches effects off, so firing a power silences the
    // feedback and glow of its button.
    SetSuperPower();
}

bool& SuperPower_Slider::AvailabilityFlag(SuperPowerState state) {
    switch (state) {
        case SuperPowerState::TimberDrop:
            return isTimberDropAvailable;
        case SuperPowerState::Missile:
            return isMissileAvailable;
        case SuperPowerState::HellBlade:
            return isHellBladeAvailable;
        case SuperPowerState::Bazooka:
            return isBazookaAvailable;
        default:
            // None also ends up here, so the returned reference is valid for any state.
            return isWeightDropAvailable;
    }
}

void SuperPower_Slider::SetSuperPowerAction(eng::Button* spButton, std::function<void()> action) {
    if (!spButton) return;
    spButton->interactable = true;
    spButton->color.a = 1;
    eng::Transform& t = spButton->transform();
    // A button at scale 1 grows to 1.25. Each call grows it again, so a button should be unlocked
    // only once between resets.
    t.SetLocalScale(t.localScale() * kUnlockScale);
    eng::Ref<SuperPower_Slider> self = this;
    // Old listeners go first, so one click cannot fire an action twice.
    spButton->onClick.RemoveAllListeners();
    spButton->onClick.AddListener([self, action = std::move(action)] {
        if (action) action();
        // The reset follows the action, so one click spends the whole bar and locks the other
        // unlocked buttons too.
        if (self) self->ResetButtons();
    });
}

void SuperPower_Slider::ResetButtons() {
    if (eng::Slider* bar = spSlider.Get()) bar->SetValue(bar->minValue());
    // The count is taken before the state returns to None below, since it tells which buttons were
    // enlarged. At state 2, buttons 0 and 1 shrink from 1.25 to 1; a second reset finds 0 and
    // leaves the scales alone.
    int unlocked = static_cast<int>(superPowerCurrentState);
    for (size_t i = 0; i < spButtons.size(); ++i) {
        eng::Button* b = spButtons[i].Get();
        if (!b) continue;
        b->onClick.RemoveAllListeners();
        b->color.a = kLockedAlpha;
        b->interactable = false;
        if (static_cast<int>(i) < unlocked) {
            eng::Transform& t = b->transform();
            t.SetLocalScale(t.localScale() / kUnlockScale);
        }
    }
    superPowerCurrentState = SuperPowerState::None;
}

void SuperPower_Slider::SetUIActive(SuperPowerState state, bool active) {
    // Both aiming powers share one hint object, so hiding it for one hides it for the other; the
    // remaining states are ignored.
    if (state != SuperPowerState::WeightDrop && state != SuperPowerState::Missile) return;
    if (eng::Entity* hint = handUI.Get()) hint->SetActive(active);
}

void SuperPower_Slider::SetSuperPowerState(SuperPowerState state) {
    // Only the number changes here: the bar, buttons and flags stay as they are. It should match
    // how many buttons are enlarged, because ResetButtons shrinks that many.
    superPowerCurrentState = state;
}

void SuperPower_Slider::DefaultAction() {
    eng::Log::Message(std::string(StateName(superPowerCurrentState)) + " Action");
}

void SuperPower_Slider::SetSuperPower(int index) {
    // Everything playing is stopped first, so only the feedback of the newly unlocked button is
    // heard or seen.
    for (const auto& feedback : mFeedbacks)
        if (eng::FeedbackPlayer* f = feedback.Get()) f->StopFeedbacks();
    for (int i = 0; i < index && i < static_cast<int>(glows.size()); ++i)
        if (eng::ParticleEffect* g = glows[i].Get()) g->entity().SetActive(true);
    if (index >= 0 && index < static_cast<int>(glows.size()))
        if (eng::ParticleEffect* g = glows[index].Get()) g->entity().SetActive(false);
    // The lists are filled separately and may be shorter than the power count, so the index is
    // checked against this one's size.
    if (index >= 0 && index < static_cast<int>(mFeedbacks.size()))
        if (eng::FeedbackPlayer* f = mFeedbacks[index].Get()) f->PlayFeedbacks();
}

void SuperPower_Slider::SetSuperPower() {
    for (size_t i = 0; i < mFeedbacks.size(); ++i) {
        if (eng::FeedbackPlayer* f = mFeedbacks[i].Get()) f->StopFeedbacks();
        // The index comes from the feedback list, so it needs its own check before it is used on
        // the glows.
        if (i < glows.size())
            if (eng::ParticleEffect* g = glows[i].Get()) g->entity().SetActive(false);
    }
}
