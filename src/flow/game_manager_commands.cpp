// The game manager's squad-wide commands and the super-power dispatch.
#include <glm/geometric.hpp>

#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "powers/hell_blade_launcher.h"
#include "powers/missile_launcher.h"
#include "powers/super_power_slider.h"
#include "powers/timber_launcher.h"
#include "powers/weight_drop_launcher.h"
#include "squad/formation.h"
#include "squad/player_base.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"
#include "weapons/gun_base.h"
#include "weapons/min_gun.h"

namespace {

// The live squad, leader first; empty without a registry.
template <class Fn>
void ForEachMember(Fn&& fn) {
    // The starting size is taken once, and the current size is tested again on each round in case
    // fn shortens the list: with 5 members at the start and 2 removed midway, the loop ends at
    // index 3. Entries that resolve to null are skipped.
    GameData* data = GameData::instance.Get();
    if (!data) return;
    // By index: a command may make members join, and those wait for the next command.
    for (size_t i = 0, n = data->allPlayers.size(); i < n && i < data->allPlayers.size(); ++i)
        if (Player_Base* p = data->allPlayers[i].Get()) fn(*p);
}

}  // namespace

// Counts members switched, not members looked at: with _amount 2 and only the leader already on
// Min, the second and third members are switched. A member already on Min gets no ammo from this
// call.
void GameManager::AddMin(int _amount, int bulletAmmo) {
    if (_amount <= 0) return;
    int switched = 0;
    ForEachMember([&](Player_Base& p) {
        // Leaves the lambda only; the walk still runs to the end of the squad but changes nothing
        // once the quota is met.
        if (switched >= _amount || p.AcitveGun() == GunType::Min) return;
        p.SwitchGun(GunType::Min);
        // Read after SwitchGun, so the ammo goes to the gun now in hand, on top of what it holds.
        if (auto* mines = dynamic_cast<Min_Gun*>(p.currentGun.Get())) mines->ammo += bulletAmmo;
        ++switched;
    });
}

void GameManager::SetShield() {
    ForEachMember([](Player_Base& p) { p.SetActiveShield(true); });
}

// A plain factor applied to the current values, so calls compound: 0.5 twice leaves a quarter.
// Both limits take the same factor, which keeps their ratio, and a member without a gun is passed
// over.
void GameManager::SetFireRate(float _precenteage) {
    ForEachMember([&](Player_Base& p) {
        if (Gun_Base* gun = p.currentGun.Get()) {
            gun->maxFireRate *= _precenteage;
            gun->minFireRate *= _precenteage;
        }
    });
}

void GameManager::SetBulletType(std::string bulletString) {
    ForEachMember([&](Player_Base& p) {
        if (Gun_Base* gun = p.currentGun.Get()) gun->bulletTag = bulletString;
    });
}

// The leader is left out of the count: 5 members and a multiplier of 3 give (5 - 1) * (3 - 1) = 8
// new followers, so 4 followers become 12 unless the cap lowers the number.
void GameManager::MultipleForces(int multiplier) {
    const GameData* data = GameData::instance.Get();
    Formation* formation = Formation::instance.Get();
    const eng::Entity* rig = mainPlayer.Get();
    if (!data || !formation || !rig) return;
    // Wide arithmetic: a large multiplier on a large squad must not wrap round.
    long long n =
        (static_cast<long long>(data->allPlayers.size()) - 1) * (static_cast<long long>(multiplier) - 1);
    // A leader alone, or a multiplier of 1, makes the product zero; one follower is spawned then.
    if (n == 0) n = 1;
    n = Formation::CapFollowerSpawns(n, "[GameManager] MultipleForces(" + std::to_string(multiplier) + ")");
    for (long long i = 0; i < n; ++i)
        formation->SpawnFollower(rig->transform().position(), rig->transform().eulerAngles());
}

void GameManager::SwitchAllPlayersGun(GunType _gun) {
    ForEachMember([&](Player_Base& p) { p.SwitchGun(_gun); });
}

// Only the leader's gun is remembered, before the switch replaces it. SwitchBazookaToGun later
// hands that one type to the whole squad, so followers who held something else come back with the
// leader's gun.
void GameManager::SwitchGunsToBazooka() {
    const GameData* data = GameData::instance.Get();
    if (!data || data->allPlayers.empty()) return;
    if (const Player_Base* leaderNow = data->allPlayers.front().Get()) tempPlayerGun = leaderNow->AcitveGun();
    SwitchAllPlayersGun(GunType::Bazooka);
}

void GameManager::SwitchBazookaToGun() {
    SwitchAllPlayersGun(tempPlayerGun);
}

// --- super powers ---

void GameManager::SetMeterHint(SuperPowerState state, bool active) {
    // A missing manager, page or meter ends the call quietly, so a strike can be armed and
    // disarmed without a HUD.
    KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get();
    if (!ui) return;
    if (HUDPage* hud = ui->GetPageOfType<HUDPage>())
        if (SuperPower_Slider* meter = hud->superPowerManager.Get()) meter->SetUIActive(state, active);
}

// Arms the strike without launching anything: time drops to a fortieth of normal speed, and
// AimedStrikeStep waits for the touch that picks the target.
void GameManager::ActiveWeightDropSuperPower() {
    currentSuperPower = SuperPowerState::WeightDrop;
    SetTimescale(0.025f, 1);
    SetMeterHint(SuperPowerState::WeightDrop, true);
    isInSuperPower = true;
    armedFrame = world().time().frameCount;
}

// Clears the armed flag but leaves currentSuperPower as it was; the flag alone tells
// AimedStrikeStep whether a strike is waiting.
void GameManager::DeactiveWeightDropSuperPower() {
    SetTimescale(1, 2);
    isInSuperPower = false;
    SetMeterHint(SuperPowerState::WeightDrop, false);
}

void GameManager::LaunchWeightDrop(eng::Vec3 targetPos) {
    LaunchWeightAt(targetPos);
}

void GameManager::ActiveMissileSuperPower() {
    currentSuperPower = SuperPowerState::Missile;
    SetTimescale(0.025f, 1);
    SetMeterHint(SuperPowerState::Missile, true);
    isInSuperPower = true;
    armedFrame = world().time().frameCount;
}

void GameManager::DeactiveMissileSuperPower() {
    SetTimescale(1, 2);
    isInSuperPower = false;
    SetMeterHint(SuperPowerState::Missile, false);
}

void GameManager::LaunchMissile(eng::Vec3 targetPos) {
    LaunchMissileAt(targetPos);
}

// Needs no target, so it launches at once and never sets isInSuperPower; AimedStrikeStep plays no
// part in it.
void GameManager::ActiveHellBladeSuperPower() {
    LaunchHellBlade();
    SetTimescale(0.05f, 1);
}

void GameManager::DeactiveHellBladeSuperPower() {
    SetTimescale(1, 0.25f);
}

void GameManager::ActiveTimberDropSuperPower() {
    LaunchTimber();
}

void GameManager::DeactiveTimberDropSuperPower() {
    SetTimescale(1, 0.25f);
}

// Does nothing until a strike is armed. The first accepted touch then restores the time scale and
// the meter, finds the ground point under the pointer and launches the armed kind there.
void GameManager::AimedStrikeStep() {
    if (!isInSuperPower) return;
    // A quick click can go down and up between two frames: its press counts as a touch too, unless
    // it is the click on the meter button that armed the strike in this very frame.
    const eng::Input& input = world().input();
    const bool freshPress = input.ButtonPressed(0) && world().time().frameCount != armedFrame;
    if (!input.ButtonHeld(0) && !freshPress) return;
    // Disarming first clears the armed flag, so a touch held over several frames fires once.
    const SuperPowerState strike = currentSuperPower;
    if (strike == SuperPowerState::Missile)
        DeactiveMissileSuperPower();
    else if (strike == SuperPowerState::WeightDrop)
        DeactiveWeightDropSuperPower();
    const eng::Vec3 target = AimPoint();
    if (strike == SuperPowerState::Missile)
        LaunchMissileAt(target);
    else if (strike == SuperPowerState::WeightDrop)
        LaunchWeightAt(target);
}

eng::Vec3 GameManager::AimPoint() {
    const eng::Camera* camera = world().mainCamera();
    if (!camera) return eng::Vec3(0);
    const eng::Vec2 pointer = world().input().PointerPosition();
    // The depth of 10 serves only to get a second point on the line of sight; normalising drops
    // the distance. It must not be zero, as a point on the camera itself would leave no direction.
    const eng::Vec3 through = camera->ScreenToWorldPoint(eng::Vec3(pointer.x, pointer.y, 10));
    const eng::Vec3 origin = camera->transform().position();
    eng::Ray ray;
    ray.origin = origin;
    ray.direction = glm::normalize(through - origin);
    eng::Hit hit;
    // Only groundLayer within 1000 units can be hit. A miss, like a missing camera, gives the
    // world origin, which the caller uses as the target like any other point.
    if (eng::Raycast(world(), ray, 1000, groundLayer, hit)) return hit.point;
    return eng::Vec3(0);
}

// The count rises only when a launcher exists and reports a launch, a rule the other launch
// helpers share.
void GameManager::LaunchWeightAt(eng::Vec3 target) {
    if (WeightDropLauncher* launcher = weightLauncher.Get(); launcher && launcher->LaunchWeight(target))
        ++strikesLaunched_;
}

void GameManager::LaunchMissileAt(eng::Vec3 target) {
    if (MissileLauncher* launcher = missileLauncher.Get(); launcher && launcher->LaunchMissile(target))
        ++strikesLaunched_;
}

void GameManager::LaunchHellBlade() {
    if (HellBladeLauncher* launcher = hellBladeLauncher.Get(); launcher && launcher->LaunchHellBlade())
        ++strikesLaunched_;
}

void GameManager::LaunchTimber() {
    if (TimberLauncher* launcher = timberLauncher.Get(); launcher && launcher->LaunchTimber())
        ++strikesLaunched_;
}
