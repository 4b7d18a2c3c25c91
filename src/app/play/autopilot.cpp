/*
 * Plays the game by setting the pointer and button 0 frame by frame. Drive refreshes the scene
 * list, notes what has come into view, then gives the frame to the first task that claims it:
 * finishing a click, the cooldown, an open page, aiming, a meter button and, last, steering.
 * Clicks span frames through clickPhase_ and clickAt_, drags through dragging_ and pointerX_, and
 * a held drag is lifted before a click is pressed. Steer turns the track offset chosen by
 * WantedOffset into pointer movement, within the limits that the skill's traits set.
 */
#include "app/play/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/base/assert.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "powers/super_power_slider.h"
#include "squad/slide.h"
#include "track/hostage.h"
#include "track/shield_upgrade.h"
#include "track/trap.h"
#include "track/upgrade_gate.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/win_page.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace {

constexpr float kGateRowDepth = 2.5f;  // gates this close along the track form one choice
constexpr float kTrapReach = 12;       // traps closer than this are steered around
// Sideways distance kept from a trap's position, in the same units as Slide::diff.
constexpr float kTrapClearance = 1.3f;
constexpr float kDeadZone = 0.04f;   // offsets closer than this are left alone
constexpr int kClickCooldown = 12;   // frames between clicks, as a hand would need
constexpr int kPowerMinEnemies = 3;  // a power is kept until there is something to hit
constexpr float kSweepReach = 10;    // a sweeping strike starts this far ahead of the leader

// Null when no button of the page is interactable; PageButtons then presses nothing but still
// claims the frame.
const eng::Entity* FirstButton(const eng::Entity& page) {
    std::vector<eng::Button*> buttons;
    page.GetAllInChildren<eng::Button>(buttons);
    for (const eng::Button* b : buttons)
        if (b->IsInteractable()) return &b->entity();
    return nullptr;
}

// Where a UI object sits on the screen, pixels from the bottom left.
eng::Vec2 ScreenCentre(const eng::Entity& e) {
    if (const eng::UiRect* rect = e.Get<eng::UiRect>()) {
        const eng::Rect r = rect->ScreenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    return {0, 0};
}

// The squad after passing the gate, leader included.
long long SquadAfter(const UpgradeGate& gate, int n) {
    // Both counts are taken from the size before the gate, so comparing the result with n tells
    // growth from loss.
    return n + UpgradeGate::SpawnCount(gate.gateActionTypes, n, gate.gateFactor) -
           UpgradeGate::UnspawnCount(gate.gateActionTypes, n, gate.gateFactor);
}

}  // namespace

SkillTraits TraitsOf(AutopilotSkill skill) {
    switch (skill) {
        case AutopilotSkill::Novice:
            return {0.45, 16, 0.03f, 3.0f};
        case AutopilotSkill::Expert:
            return {0.15, 24, 0.07f, 0.3f};
        case AutopilotSkill::Average:
            break;
    }
    // Average is placed after the switch so that it also serves as the fallback for an unlisted
    // value.
    return {0.25, 24, 0.05f, 1.5f};
}

bool ParseSkill(const std::string& text, AutopilotSkill& skill) {
    // Comparing against SkillName keeps the accepted words and the printed words the same. Without
    // a match skill is left untouched, which is why SkillOf sets Average beforehand.
    for (AutopilotSkill s : {AutopilotSkill::Novice, AutopilotSkill::Average, AutopilotSkill::Expert})
        if (text == SkillName(s)) {
            skill = s;
            return true;
        }
    return false;
}

AutopilotSkill SkillOf(const std::string& text) {
    AutopilotSkill skill = AutopilotSkill::Average;
    [[maybe_unused]] const bool known = ParseSkill(text, skill);
    ENG_ASSERT(known, "an autopilot skill the command line did not check");
    return skill;
}

const char* SkillName(AutopilotSkill skill) {
    switch (skill) {
        case AutopilotSkill::Novice:
            return "novice";
        case AutopilotSkill::Expert:
            return "expert";
        case AutopilotSkill::Average:
            break;
    }
    return "average";
}

Autopilot::Autopilot(uint64_t seed, AutopilotSkill skill) : rng_(seed), traits_(TraitsOf(skill)) {}

void Autopilot::Look(const eng::World& world) {
    const eng::Camera* camera = world.mainCamera();
    const eng::Vec2 screen = world.screenSize();
    const double now = world.time().unscaledTime;
    for (SceneObjects::Thing& t : scene_.things()) {
        if (t.seenAt >= 0) continue;  // once seen, remembered
        const eng::Entity* e = t.entity.Get();
        if (!e || !e->activeInHierarchy()) continue;
        // Without a main camera, active objects count as seen straight away.
        if (camera) {
            const eng::Vec3 p = camera->WorldToScreenPoint(e->transform().position());
            // A depth of zero or less lies behind the camera, where the screen coordinates mean
            // nothing. Only the object's position is tested, not its extent.
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) continue;
        }
        t.seenAt = now;
    }
}

void Autopilot::Drive(eng::World& world) {
    eng::Input& input = world.input();
    scene_.Refresh(world);
    Look(world);
    // A press made last frame needs its release now, before another task can move the pointer off
    // the widget.
    if (ClickStep(world)) return;
    if (cooldown_ > 0) {
        --cooldown_;
        input.SetButton(0, false);
        // Whatever follows the cooldown must start with a fresh touch, so the drag is forgotten
        // along with the button.
        dragging_ = false;
        return;
    }
    // Pages come before the gameStarted test, which would return before a menu button could be
    // pressed.
    if (PageButtons(world)) return;

    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->gameStarted) {
        input.SetButton(0, false);
        dragging_ = false;
        action_ = "wait";
        return;
    }
    // Aiming goes first: while a touch-aimed strike is waiting for its target, no further power is
    // bought.
    if (Aim(world) || MeterButtons(world)) return;

    eng::Entity* rig = gm->mainPlayer.Get();
    Slide* slide = rig ? rig->Get<Slide>() : nullptr;
    // No drag is held through a stop or a corner; steering starts again with a new touch
    // afterwards.
    if (!slide || slide->mustStop || slide->isInInterSection) {
        input.SetButton(0, false);
        dragging_ = false;
        action_ = slide && slide->isInInterSection ? "corner" : "run";
        return;
    }
    Steer(world, *slide);
}

bool Autopilot::ClickStep(eng::World& world) {
    if (clickPhase_ == 0) return false;
    world.input().SetPointer(clickAt_);
    world.input().SetButton(0, false);  // the release over the same widget makes the click
    clickPhase_ = 0;
    // Strike touches from Aim end here too, so they are followed by the same pause as button
    // clicks.
    cooldown_ = kClickCooldown;
    return true;
}

void Autopilot::StartClick(eng::World& world, const eng::Entity& button, const std::string& why) {
    eng::Input& input = world.input();
    if (dragging_) {
        // Lift the steering finger first: a click is a fresh touch.
        input.SetButton(0, false);
        dragging_ = false;
        // Nothing is pressed yet and clickPhase_ stays 0; the caller asks again next frame, and
        // the click starts then.
        return;
    }
    clickAt_ = ScreenCentre(button);
    input.SetPointer(clickAt_);
    input.SetButton(0, true);
    clickPhase_ = 1;
    ++clicks_;
    action_ = why;
}

// Returns true as long as one of the pages is open, even if no button could be pressed, so the
// game below gets no steering.
bool Autopilot::PageButtons(eng::World& world) {
    auto open = [&](auto* page) { return page && page->entity().activeInHierarchy(); };
    if (MenuPage* menu = scene_.menu(); open(menu)) {
        if (const eng::Entity* b = FirstButton(menu->entity())) StartClick(world, *b, "start");
        return true;
    }
    if (WinPage* win = scene_.win(); open(win)) {
        if (!advanceOnWin) {
            world.input().SetButton(0, false);
            action_ = "won";
            return true;
        }
        if (const eng::Entity* b = FirstButton(win->entity())) {
            StartClick(world, *b, "next level");
            // StartClick may only have lifted the drag; the level is counted on the frame of the
            // real press, not twice.
            if (clickPhase_ == 1) ++advanced_;
        }
        return true;
    }
    if (LosePage* lose = scene_.lose(); open(lose)) {
        if (const eng::Entity* b = FirstButton(lose->entity())) StartClick(world, *b, "retry");
        return true;
    }
    return false;
}

bool Autopilot::MeterButtons(eng::World& world) {
    SuperPower_Slider* meter = scene_.meter();
    if (!meter) return false;
    int best = -1;
    for (size_t i = 0; i < meter->spButtons.size(); ++i) {
        const eng::Button* b = meter->spButtons[i].Get();
        // Later buttons overwrite earlier ones, so the highest ready power is chosen.
        if (b && b->entity().activeInHierarchy() && b->IsInteractable()) best = static_cast<int>(i);
    }
    if (best < 0) {
        // Once no button is ready the timer is cleared, so the next unlock gets the full reaction
        // delay again.
        readySince_ = -1;
        return false;
    }
    // A power that just unlocked is noticed a moment later.
    const double now = world.time().unscaledTime;
    if (readySince_ < 0) readySince_ = now;
    if (now - readySince_ < traits_.reactionSeconds) return false;
    // Pressing spends the whole bar, so it waits for a crowd worth hitting: for the sweeping
    // strikes, which run back along the track from ahead of the leader, a crowd ahead (a blade
    // that hits nothing leaves the game in slow motion).
    GameManager* gm = GameManager::instance.Get();
    const eng::Entity* rig = gm ? gm->mainPlayer.Get() : nullptr;
    // The buttons count from 0 and the powers from 1 in the enum, so button 0 is the power with
    // value 1.
    const auto state = static_cast<SuperPowerState>(best + 1);
    const bool sweeping = state == SuperPowerState::TimberDrop || state == SuperPowerState::HellBlade;
    int crowd = 0;
    for (const Enemy_Base* e : scene_.LiveEnemies()) {
        if (sweeping && rig) {
            const eng::Vec3 to = e->transform().position() - rig->transform().position();
            const float ahead = glm::dot(to, RunDirectionOf(*rig));
            // Counts a strip from 1 to 10 units ahead and 4 to either side. An enemy 6 ahead and 3
            // across counts; one 6 ahead and 5 across does not.
            if (ahead < 1 || ahead > kSweepReach || std::abs(glm::dot(to, rig->transform().right())) > 4)
                continue;
        }
        ++crowd;
    }
    // readySince_ is kept while waiting, so the power is pressed as soon as the crowd is there,
    // with no second delay.
    if (crowd < kPowerMinEnemies) return false;
    StartClick(world, meter->spButtons[size_t(best)]->entity(), "power " + std::to_string(best + 1));
    return true;
}

bool Autopilot::Aim(eng::World& world) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !gm->IsInSuperPower()) return false;
    if (gm->currentSuperPower != SuperPowerState::Missile &&
        gm->currentSuperPower != SuperPowerState::WeightDrop)
        return false;
    const eng::Camera* camera = world.mainCamera();
    eng::Input& input = world.input();
    if (!camera) return false;
    // A finger still steering is lifted for one frame, so that the strike's touch is a new press
    // and not the end of a drag.
    if (dragging_) {
        input.SetButton(0, false);
        dragging_ = false;
        return true;
    }
    // The thickest group: the live enemy with the most others close by.
    const std::vector<Enemy_Base*>& enemies = scene_.LiveEnemies();
    const Enemy_Base* best = nullptr;
    // Starting at -1 lets a lone enemy win. Each enemy counts itself, and on a tie the earlier one
    // in the list stays.
    int bestCount = -1;
    for (const Enemy_Base* a : enemies) {
        const eng::Vec3 pa = a->transform().position();
        // An enemy behind the camera cannot be touched on screen, though it still counts as a
        // neighbour of others.
        if (camera->WorldToScreenPoint(pa).z <= 0) continue;
        int count = 0;
        for (const Enemy_Base* b : enemies)
            if (glm::distance(pa, b->transform().position()) < 4.0f) ++count;
        if (count > bestCount) {
            bestCount = count;
            best = a;
        }
    }
    eng::Vec3 target;
    if (best) {
        // The finger lands near the group, not on it.
        const eng::Vec2 off = rng_.InsideUnitCircle() * traits_.aimError;
        // The random point lies flat on the ground: its y goes into the world's z, and the height
        // stays the enemy's own.
        target = best->transform().position() + eng::Vec3(off.x, 0, off.y);
    } else if (const eng::Entity* rig = gm->mainPlayer.Get()) {
        // With no enemy in front of the camera the strike goes 12 units ahead of the rig, so the
        // power does not wait for ever.
        target = rig->transform().position() + RunDirectionOf(*rig) * 12.0f;
    } else {
        return false;
    }
    const eng::Vec3 screen = camera->WorldToScreenPoint(target);
    clickAt_ = eng::Vec2(screen.x, screen.y);
    input.SetPointer(clickAt_);
    input.SetButton(0, true);
    // Sharing clickPhase_ makes ClickStep release at clickAt_ next frame. clicks_ is not raised,
    // as it counts only page and meter buttons.
    clickPhase_ = 1;
    action_ = "aim";
    return true;
}

float Autopilot::WantedOffset(eng::World& world, const Slide& slide) {
    const eng::Transform& rig = slide.transform();
    const eng::Vec3 p = rig.position();
    const eng::Vec3 forward = slide.RunDirection();
    const eng::Vec3 right = rig.right();
    // The point where diff would be 0. The rig sits at centre minus diff times right, so a larger
    // diff lies further against the right axis.
    const eng::Vec3 centre = p + slide.diff * right;
    const float lo = std::min(slide.AxisLimit.x, slide.AxisLimit.y);
    const float hi = std::max(slide.AxisLimit.x, slide.AxisLimit.y);
    // How far ahead an object is, and the offset that puts the rig on its line.
    auto ahead = [&](const eng::Entity& e) { return glm::dot(e.transform().position() - p, forward); };
    // With diff 0.5 and an object 2 units to the right of the rig, centre is 0.5 to the right and
    // the result is 0.5 - 2 = -1.5.
    auto offsetOf = [&](const eng::Entity& e) { return glm::dot(centre - e.transform().position(), right); };
    // The slack of 1.5 admits objects whose middle lies just past the limits; the clamp at the end
    // brings the target back within reach.
    auto onTrack = [&](float offset) { return offset >= lo - 1.5f && offset <= hi + 1.5f; };

    GameData* data = GameData::instance.Get();
    const int n = data ? static_cast<int>(data->allPlayers.size()) : 1;
    float wanted = slide.diff;

    // The nearest row of gates decides, when there is one.
    struct Gate {
        float ahead, offset;
        long long after;
    };
    static thread_local std::vector<Gate> gates;
    // The vector keeps its storage between calls, so the gates of the last frame must be cleared
    // first.
    gates.clear();
    const double now = world.time().unscaledTime;
    // What the player has seen long enough to act on.
    auto known = [&](const SceneObjects::Thing& t) -> const eng::Entity* {
        // Requires a full reaction time since the first sighting. The component test also protects
        // the casts below, which dereference it.
        if (t.seenAt < 0 || now - t.seenAt < traits_.reactionSeconds || !t.component) return nullptr;
        const eng::Entity* e = t.entity.Get();
        return e && e->activeInHierarchy() ? e : nullptr;
    };
    for (const SceneObjects::Thing& t : scene_.things()) {
        if (t.kind != SceneObjects::Kind::Gate) continue;
        const eng::Entity* e = known(t);
        if (!e) continue;
        const float f = ahead(*e);
        const float d = offsetOf(*e);
        // Gates closer than half a unit are dropped, as it is too late to change over.
        if (f > 0.5f && f < traits_.lookAhead && onTrack(d))
            gates.push_back({f, d, SquadAfter(static_cast<const UpgradeGate&>(*t.component.Get()), n)});
    }
    if (!gates.empty()) {
        const float nearest = std::min_element(gates.begin(), gates.end(), [](const Gate& a, const Gate& b) {
                                  return a.ahead < b.ahead;
                              })->ahead;
        const Gate* best = nullptr;
        // Only the nearest row competes: with the nearest gate at 10, one at 12 belongs to it and
        // one at 12.5 does not. The nearest gate always qualifies, so best is not null afterwards.
        for (const Gate& g : gates)
            if (g.ahead - nearest < kGateRowDepth && (!best || g.after > best->after)) best = &g;
        // With n = 10, a row leaving 8 and 20 aims at the 20. A gate that leaves the size
        // unchanged is still taken; a row leaving 8 and 5 is avoided.
        if (best->after >= n) {
            wanted = best->offset;
        } else {
            // Every gate of the row shrinks the squad: pass where they are farthest.
            float bestGap = -1;
            // Tries nine evenly spaced offsets and keeps the one whose closest gate is farthest.
            // For limits -2 and 2 and gates at -1 and 1, the offsets -2, 0 and 2 all have a gap of
            // 1, and the first, -2, stays.
            for (int i = 0; i <= 8; ++i) {
                const float d = lo + (hi - lo) * float(i) / 8;
                float gap = std::numeric_limits<float>::max();
                for (const Gate& g : gates)
                    if (g.ahead - nearest < kGateRowDepth) gap = std::min(gap, std::abs(g.offset - d));
                if (gap > bestGap) {
                    bestGap = gap;
                    wanted = d;
                }
            }
        }
    } else {
        // Otherwise the nearest hostage or pickup ahead.
        float nearest = traits_.lookAhead;
        for (const SceneObjects::Thing& t : scene_.things()) {
            if (t.kind != SceneObjects::Kind::Hostage && t.kind != SceneObjects::Kind::Pickup) continue;
            const eng::Entity* e = known(t);
            if (!e) continue;
            if (t.kind == SceneObjects::Kind::Hostage &&
                !static_cast<const Hostage&>(*t.component.Get()).IsAlive())
                continue;
            const float f = ahead(*e);
            const float d = offsetOf(*e);
            // nearest shrinks with each hit, so the closest reachable target wins whatever the
            // order of the list.
            if (f > 0.5f && f < nearest && onTrack(d)) {
                nearest = f;
                wanted = d;
            }
        }
    }

    // Around traps on the way.
    for (const SceneObjects::Thing& t : scene_.things()) {
        if (t.kind != SceneObjects::Kind::Trap) continue;
        const eng::Entity* e = known(t);
        if (!e) continue;
        const float f = ahead(*e);
        const float d = offsetOf(*e);
        // A trap matters until it is half a unit behind the rig, and only if the wanted line
        // passes within the clearance.
        if (f < -0.5f || f > kTrapReach || std::abs(d - wanted) >= kTrapClearance) continue;
        const float passLeft = d - kTrapClearance, passRight = d + kTrapClearance;
        const bool leftFits = passLeft >= lo, rightFits = passRight <= hi;
        // Takes the smaller detour that stays within the limits. For wanted 0, a trap at 0.5 and
        // limits -2 and 2, the choices are -0.8 and 1.8, and -0.8 wins. If neither fits, wanted
        // stays. Later traps are tested against the shifted line.
        if (leftFits && (!rightFits || std::abs(passLeft - wanted) <= std::abs(passRight - wanted)))
            wanted = passLeft;
        else if (rightFits)
            wanted = passRight;
    }
    return std::clamp(wanted, lo, hi);
}

void Autopilot::Steer(eng::World& world, Slide& slide) {
    eng::Input& input = world.input();
    const eng::Vec2 screen = world.screenSize();
    // Counts down only when steering is reached, and keeps the button up meanwhile.
    if (regripFrames_ > 0) {
        --regripFrames_;
        input.SetButton(0, false);
        return;
    }
    const float wanted = WantedOffset(world, slide);
    const float gap = wanted - slide.diff;
    if (!dragging_) {
        if (std::abs(gap) < kDeadZone || slide.touchRate == 0) {
            input.SetButton(0, false);
            action_ = "run";
            return;
        }
        // A new touch, a little off the middle as a thumb would land.
        pointerX_ = screen.x * rng_.Range(0.4f, 0.6f);
        // The first frame only sets the finger down; movement starts from this point on the next
        // one.
        input.SetPointer(eng::Vec2(pointerX_, screen.y * 0.4f));
        input.SetButton(0, true);
        dragging_ = true;
        action_ = "steer";
        return;
    }
    // Converts the gap into pixels: on a screen 1000 wide with a touchRate of 10, a gap of 0.5
    // asks for 50 pixels. A swipePerFrame of 0.05 allows just that; a larger gap is spread over
    // several frames.
    float dx = gap * screen.x / slide.touchRate;
    const float step = traits_.swipePerFrame * screen.x;
    dx = std::clamp(dx, -step, step);
    // Within the dead zone the finger rests where it is and stays down, so the next correction
    // needs no new touch.
    if (std::abs(gap) < kDeadZone) dx = 0;
    const float next = pointerX_ + dx;
    if (next < 0.05f * screen.x || next > 0.95f * screen.x) {
        // The thumb reached the edge: lift it and start again from the middle.
        input.SetButton(0, false);
        dragging_ = false;
        // With this frame the button is up for three steering frames before the next touch.
        regripFrames_ = 2;
        return;
    }
    pointerX_ = next;
    input.SetPointer(eng::Vec2(pointerX_, screen.y * 0.4f));
    input.SetButton(0, true);
    action_ = "steer";
}

}  // namespace app
