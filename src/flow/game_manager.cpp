/*
 * Sets up an attempt at a level, starts and ends it, and watches for the win. Creation copies the
 * rig, lets the formation place the leader on it, hands the rig's camera to the camera manager and
 * then looks up the pooler, launchers and enemy sight; the formation and camera manager must
 * therefore exist already. After that, each frame first checks for victory and then handles an
 * armed strike. Start, loss and win are reported to analytics from three separate places.
 */
#include "flow/game_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/camera_manager.h"
#include "enemies/enemy_base.h"
#include "enemies/enemy_sight.h"
#include "flow/game_data.h"
#include "flow/level_manager.h"
#include "flow/object_pooler.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/persist/default_save.h"
#include "platform/presentation/virtual_camera.h"
#include "powers/hell_blade_launcher.h"
#include "powers/missile_launcher.h"
#include "powers/timber_launcher.h"
#include "powers/weight_drop_launcher.h"
#include "squad/animation_manager.h"
#include "squad/formation.h"
#include "squad/player_base.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

eng::Ref<GameManager> GameManager::instance;
float GameManager::currentYangle = 0;

namespace {

// Mines one call may hand each member: a mine count is summed into an int, which must not wrap.
constexpr int kMostMinesPerCall = 1000000;

// The stored level as the analytics reports write it; null without a save store.
std::optional<std::string> LevelText() {
    const SaveOrLoadManager* store = SaveOrLoadManager::instance.Get();
    if (!store) {
        eng::Log::Error("[GameManager] the scene has no SaveOrLoadManager");
        // Callers treat the missing level differently: startgame skips its report, while EndGame
        // still sends one without a level.
        return std::nullopt;
    }
    return std::to_string(store->CurrentLevel());
}

// The first T of the scene as it is authored: during the scene's creation, objects later in the file
// are not live yet, but they count as long as they and their parents are set active.
template <class T>
T* FindInScene(const eng::World& world) {
    std::vector<T*> all;
    // Inactive objects are asked for as well, since those not live yet would otherwise be left
    // out; the loop below then drops the ones switched off by their own setting.
    world.FindAll<T>(all, /*includeInactive=*/true);
    for (T* t : all) {
        bool active = true;
        // Climbs from the object to its root and stops at the first one set inactive. A launcher
        // that is active itself but sits under a disabled parent is passed over, and the search
        // moves on to the next match.
        for (const eng::Entity* e = &t->entity(); e && active; e = e->parent()) active = e->activeSelf();
        if (active) return t;
    }
    return nullptr;
}

}  // namespace

void GameManager::Describe(eng::TypeBuilder<GameManager>& t) {
    t.Field("leaderPrefab", &GameManager::leaderPrefab).Doc("template of the main player rig");
    t.Field("enemyParent", &GameManager::enemyParent).Doc("object spawners put their enemies under");
    t.Field("speedModifierCollider", &GameManager::speedModifierCollider).Doc("kept for the scene");
    t.Field("targetModifierCollider", &GameManager::targetModifierCollider).Doc("kept for the scene");
    t.Field("initSpawnPos", &GameManager::initSpawnPos)
        .Doc("where the main player rig is placed at the start");
    t.Field("groundLayer", &GameManager::groundLayer).Doc("layers the strike-aiming ray counts as ground");
    t.Field("currentSuperPower", &GameManager::currentSuperPower).Doc("touch-aimed strike armed last");
    t.Field("mainPlayer", &GameManager::mainPlayer).Doc("the rig made from the leader template");
    t.Field("gameStarted", &GameManager::gameStarted).Doc("true from the start of the run to its end");
    t.Field("isFinalStage", &GameManager::isFinalStage)
        .Doc("true once the leader has reached the finish line");
    t.Property("isInSuperPower", &GameManager::IsInSuperPower)
        .Doc("true while a touch-aimed strike waits for its touch");
    t.Property("tempPlayerGun", &GameManager::TempPlayerGun)
        .Doc("leader's gun kind before the bazooka period, given back after it");

    t.Method("InitGame", &GameManager::InitGame).Doc("places the main player rig and the leader");
    t.Method("startgame", &GameManager::startgame).Doc("starts the run");
    t.Method("EndGame", &GameManager::EndGame).Doc("ends the run");
    t.Method("IdleIt", &GameManager::IdleIt).Doc("puts every squad member in its idle pose");
    t.Method("SetTimescale", &GameManager::SetTimescale, eng::AtLeast(0), eng::AtLeast(0))
        .Doc("eases the time scale to the given value over the given seconds");

    t.Method("AddMin", &GameManager::AddMin, eng::AtLeast(0), eng::Between(0, kMostMinesPerCall))
        .Doc("hands the mine gun to up to the given number of members, with the given mines each");
    t.Method("SetShield", &GameManager::SetShield).Doc("gives every squad member a shield");
    // Zero is excluded because the factor multiplies the time between shots: 0.5 halves it, but 0
    // would leave none.
    t.Method("SetFireRate", &GameManager::SetFireRate, eng::Above(0))
        .Doc("multiplies the times between shots of every member's gun (below 1 fires faster)");
    t.Method("SetBulletType", &GameManager::SetBulletType)
        .Doc("makes every member's gun fire bullets from the given pool");
    t.Method("MultipleForces", &GameManager::MultipleForces)
        .Doc("multiplies the followers by the given factor");
    t.Method("SwitchAllPlayersGun", &GameManager::SwitchAllPlayersGun)
        .Doc("gives every squad member the gun of the given kind");
    t.Method("SwitchGunsToBazooka", &GameManager::SwitchGunsToBazooka)
        .Doc("gives every member the bazooka, keeping the leader's gun kind");
    t.Method("SwitchBazookaToGun", &GameManager::SwitchBazookaToGun)
        .Doc("gives every member back the gun kept before the bazooka");

    t.Method("ActiveWeightDropSuperPower", &GameManager::ActiveWeightDropSuperPower)
        .Doc("arms the weight drop: slows time and waits for a touch");
    t.Method("DeactiveWeightDropSuperPower", &GameManager::DeactiveWeightDropSuperPower)
        .Doc("disarms the weight drop and brings time back to normal");
    t.Method("LaunchWeightDrop", &GameManager::LaunchWeightDrop).Doc("drops a weight over the given point");
    t.Method("ActiveMissileSuperPower", &GameManager::ActiveMissileSuperPower)
        .Doc("arms the missile: slows time and waits for a touch");
    t.Method("DeactiveMissileSuperPower", &GameManager::DeactiveMissileSuperPower)
        .Doc("disarms the missile and brings time back to normal");
    t.Method("LaunchMissile", &GameManager::LaunchMissile).Doc("fires a missile at the given point");
    t.Method("ActiveHellBladeSuperPower", &GameManager::ActiveHellBladeSuperPower)
        .Doc("launches the hell blade and slows time");
    t.Method("DeactiveHellBladeSuperPower", &GameManager::DeactiveHellBladeSuperPower)
        .Doc("brings time back to normal after the hell blade");
    t.Method("LaunchHellBlade", &GameManager::LaunchHellBlade).Doc("places a hell blade ahead of the leader");
    t.Method("ActiveTimberDropSuperPower", &GameManager::ActiveTimberDropSuperPower)
        .Doc("launches the timber log");
    t.Method("DeactiveTimberDropSuperPower", &GameManager::DeactiveTimberDropSuperPower)
        .Doc("brings time back to normal after the timber log");
    t.Method("LaunchTimber", &GameManager::LaunchTimber).Doc("places a timber log ahead of the leader");
}

void GameManager::OnCreate() {
    // Published before InitGame, so code reached from there can already find the manager. The
    // pooler, launchers and enemy sight are looked up only afterwards and are still empty during
    // that call.
    instance = this;
    // The angle is static and would otherwise carry over from an earlier manager.
    currentYangle = 180;
    InitGame();
    objectPooler = FindInScene<ObjectPooler>(world());
    FindLaunchers();
    enemySight = FindInScene<EnemySight>(world());
}

void GameManager::FindLaunchers() {
    weightLauncher = FindInScene<WeightDropLauncher>(world());
    missileLauncher = FindInScene<MissileLauncher>(world());
    hellBladeLauncher = FindInScene<HellBladeLauncher>(world());
    timberLauncher = FindInScene<TimberLauncher>(world());
}

void GameManager::InitGame() {
    const eng::Entity* prefab = leaderPrefab.Get();
    // Without a template there is no rig, leader or camera, but OnCreate still goes on to its
    // lookups.
    if (!prefab) {
        eng::Log::Error("[GameManager] leaderPrefab is not set");
        return;
    }
    // The rig keeps its template's rotation wherever it is placed.
    eng::Entity& rig = world().Copy(*prefab, initSpawnPos, prefab->transform().rotation());
    mainPlayer = &rig;
    if (Formation* formation = Formation::instance.Get()) {
        // Set before SpawnLeader, so the formation already knows the rig when it makes the leader.
        formation->leaderParent = &rig;
        formation->SpawnLeader(rig.transform().position(), eng::Vec3(0));
    } else {
        eng::Log::Error("[GameManager] the formation must be created before the game manager");
    }
    // A rig without a virtual camera is accepted silently; the error below is only for a camera
    // that has no manager to go to.
    if (eng::VirtualCamera* vcam = rig.GetInChildren<eng::VirtualCamera>()) {
        if (CameraManager* cameras = CameraManager::instance.Get())
            cameras->SubscribePlayerVcam(vcam);
        else
            eng::Log::Error("[GameManager] the camera manager must be created before the game manager");
    }
}

void GameManager::startgame() {
    // Listeners run before the flag changes, so during OnStart they still read gameStarted as
    // false.
    OnStart.Raise();
    gameStarted = true;
    if (std::optional<std::string> level = LevelText()) eng::DefaultAnalytics().GameStarted(*level);
}

void GameManager::EndGame() {
    // As in startgame, the event comes first: OnEnd listeners still see gameStarted as true.
    OnEnd.Raise();
    gameStarted = false;
    // The false marks a run that was not won; a win is reported from CheckVictory with true.
    eng::DefaultAnalytics().GameFinished(false, 1, LevelText());
}

void GameManager::IdleIt() {
    GameData* data = GameData::instance.Get();
    if (!data) return;
    for (const eng::Ref<Player_Base>& member : data->allPlayers)
        if (Player_Base* p = member.Get())
            if (AnimationManager* anim = p->animManager.Get()) anim->TriggerIdle();
}

void GameManager::SetTimescale(float endValue, float duration) {
    // Scripts and scene events reach this through the ranges declared in Describe; the game's own
    // calls pass constants. Time must never run backwards or become NaN.
    ENG_ASSERT(endValue >= 0 && std::isfinite(endValue) && duration >= 0 && std::isfinite(duration),
               "a time scale and its duration are finite and 0 or more");
    // The tween's functions hold the world rather than this manager, so they need only the world
    // to outlive them.
    eng::World& w = world();
    // The old tween stops wherever it has got to, and the new one carries on from there: replaced
    // at a scale of 0.5 on the way down, it starts from 0.5, not from 1.
    timeScaleTween_.Kill();
    // Real time: on the game clock the tween would advance by the very scale it writes, so a slow
    // motion would take many times its duration to wear off (and from 0 never would).
    timeScaleTween_ = w.tweens()
                          .To([&w] { return w.time().timeScale; },
                              [&w](float scale) { w.time().timeScale = scale; }, endValue, duration)
                          .SetClock(eng::TweenClock::Real);
}

void GameManager::OnFrame() {
    // Checked ahead of the strike step, so enemies killed by a strike launched in this frame can
    // count towards the win in the next frame at the earliest.
    CheckVictory();
    AimedStrikeStep();
}

void GameManager::CheckVictory() {
    const GameData* data = GameData::instance.Get();
    // Clearing the level before the leader reaches the finish line is not yet a win.
    if (!data || !isFinalStage) return;
    // Only references that still resolve count, so a list of three entries whose enemies are all
    // gone is as good as an empty one. With no enemy left on reaching the finish, the win comes at
    // once.
    const bool enemyLeft = std::any_of(data->allEnemies.begin(), data->allEnemies.end(),
                                       [](const eng::Ref<Enemy_Base>& e) { return e.Get() != nullptr; });
    if (enemyLeft) return;
    // The win page re-opens every frame while won, but analytics hears of the win once.
    if (!winReported) {
        eng::DefaultAnalytics().GameFinished(true, 1);
        winReported = true;
        // Kept inside the once-only block, or the next level would be stored again on every frame
        // the win lasts. The flag is set even without a level manager, so storing is not tried
        // again later.
        if (LevelManager* levels = LevelManager::instance.Get()) levels->StoreNextLevel();
    }
    // Without a UI manager no page opens, but the win has already been reported and stored above.
    if (KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get())
        ui->OpenPage(ui->GetPageOfType<WinPage>());
}
