#include "flow/game_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/camera_manager.h"
#include "enemies/enemy_base.h"
#include "enemies/enemy_sight.h"
#include "flow/game_data.h"
#include "flow/object_pooler.h"
#include "flow/save_or_load_manager.h"
#include "platform/base/log.h"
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

// The stored level as the analytics reports write it; null without a save store.
std::optional<std::string> LevelText() {
    const SaveOrLoadManager* store = SaveOrLoadManager::instance.Get();
    if (!store) {
        eng::Log::Error("[GameManager] the scene has no SaveOrLoadManager");
        return std::nullopt;
    }
    return std::to_string(store->CurrentLevel());
}

// The first T of the scene as it is authored: during the scene's creation, objects later in the file
// are not live yet, but they count as long as they and their parents are set active.
template <class T>
T* FindInScene(const eng::World& world) {
    std::vector<T*> all;
    world.FindAll<T>(all, /*includeInactive=*/true);
    for (T* t : all) {
        bool active = true;
        for (const eng::Entity* e = &t->entity(); e && active; e = e->parent()) active = e->activeSelf();
        if (active) return t;
    }
    return nullptr;
}

}  // namespace

void GameManager::Describe(eng::TypeBuilder<GameManager>& t) {
    t.Field("leaderPrefab", &GameManager::leaderPrefab);
    t.Field("enemyParent", &GameManager::enemyParent);
    t.Field("speedModifierCollider", &GameManager::speedModifierCollider);
    t.Field("targetModifierCollider", &GameManager::targetModifierCollider);
    t.Field("initSpawnPos", &GameManager::initSpawnPos);
    t.Field("groundLayer", &GameManager::groundLayer);
    t.Field("currentSuperPower", &GameManager::currentSuperPower);
    t.Field("mainPlayer", &GameManager::mainPlayer);
    t.Field("gameStarted", &GameManager::gameStarted);
    t.Field("isFinalStage", &GameManager::isFinalStage);
    t.Property("isInSuperPower", &GameManager::IsInSuperPower);
    t.Property("tempPlayerGun", &GameManager::TempPlayerGun);

    t.Method("InitGame", &GameManager::InitGame);
    t.Method("startgame", &GameManager::startgame);
    t.Method("EndGame", &GameManager::EndGame);
    t.Method("IdleIt", &GameManager::IdleIt);
    t.Method("SetTimescale", &GameManager::SetTimescale);

    t.Method("AddMin", &GameManager::AddMin);
    t.Method("SetShield", &GameManager::SetShield);
    t.Method("SetFireRate", &GameManager::SetFireRate);
    t.Method("SetBulletType", &GameManager::SetBulletType);
    t.Method("MultipleForces", &GameManager::MultipleForces);
    t.Method("SwitchAllPlayersGun", &GameManager::SwitchAllPlayersGun);
    t.Method("SwitchGunsToBazooka", &GameManager::SwitchGunsToBazooka);
    t.Method("SwitchBazookaToGun", &GameManager::SwitchBazookaToGun);

    t.Method("ActiveWeightDropSuperPower", &GameManager::ActiveWeightDropSuperPower);
    t.Method("DeactiveWeightDropSuperPower", &GameManager::DeactiveWeightDropSuperPower);
    t.Method("LaunchWeightDrop", &GameManager::LaunchWeightDrop);
    t.Method("ActiveMissileSuperPower", &GameManager::ActiveMissileSuperPower);
    t.Method("DeactiveMissileSuperPower", &GameManager::DeactiveMissileSuperPower);
    t.Method("LaunchMissile", &GameManager::LaunchMissile);
    t.Method("ActiveHellBladeSuperPower", &GameManager::ActiveHellBladeSuperPower);
    t.Method("DeactiveHellBladeSuperPower", &GameManager::DeactiveHellBladeSuperPower);
    t.Method("LaunchHellBlade", &GameManager::LaunchHellBlade);
    t.Method("ActiveTimberDropSuperPower", &GameManager::ActiveTimberDropSuperPower);
    t.Method("DeactiveTimberDropSuperPower", &GameManager::DeactiveTimberDropSuperPower);
    t.Method("LaunchTimber", &GameManager::LaunchTimber);
}

void GameManager::OnCreate() {
    instance = this;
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
    if (!prefab) {
        eng::Log::Error("[GameManager] leaderPrefab is not set");
        return;
    }
    // The rig keeps its template's rotation wherever it is placed.
    eng::Entity& rig = world().Copy(*prefab, initSpawnPos, prefab->transform().rotation());
    mainPlayer = &rig;
    if (Formation* formation = Formation::instance.Get()) {
        formation->leaderParent = &rig;
        formation->SpawnLeader(rig.transform().position(), eng::Vec3(0));
    } else {
        eng::Log::Error("[GameManager] the formation must be created before the game manager");
    }
    if (eng::VirtualCamera* vcam = rig.GetInChildren<eng::VirtualCamera>()) {
        if (CameraManager* cameras = CameraManager::instance.Get())
            cameras->SubscribePlayerVcam(vcam);
        else
            eng::Log::Error("[GameManager] the camera manager must be created before the game manager");
    }
}

void GameManager::startgame() {
    OnStart.Raise();
    gameStarted = true;
    if (std::optional<std::string> level = LevelText()) eng::DefaultAnalytics().GameStarted(*level);
}

void GameManager::EndGame() {
    OnEnd.Raise();
    gameStarted = false;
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
    // Reachable from scripts and scene events: time must never run backwards or become NaN.
    if (!(endValue >= 0) || !std::isfinite(endValue) || !(duration >= 0) || !std::isfinite(duration)) {
        eng::Log::Warning("[GameManager] SetTimescale(" + std::to_string(endValue) + ", " +
                          std::to_string(duration) +
                          ") refused: the time scale and the duration must be 0 or more");
        return;
    }
    eng::World& w = world();
    // Real time: on the game clock the tween would advance by the very scale it writes, so a slow
    // motion would take many times its duration to wear off (and from 0 never would).
    w.tweens()
        .To([&w] { return w.time().timeScale; }, [&w](float scale) { w.time().timeScale = scale; }, endValue,
            duration)
        .SetClock(eng::TweenClock::Real);
}

void GameManager::OnFrame() {
    CheckVictory();
    AimedStrikeStep();
}

void GameManager::CheckVictory() {
    const GameData* data = GameData::instance.Get();
    if (!data || !isFinalStage) return;
    const bool enemyLeft = std::any_of(data->allEnemies.begin(), data->allEnemies.end(),
                                       [](const eng::Ref<Enemy_Base>& e) { return e.Get() != nullptr; });
    if (enemyLeft) return;
    // The win page re-opens every frame while won, but analytics hears of the win once.
    if (!winReported) {
        eng::DefaultAnalytics().GameFinished(true, 1);
        winReported = true;
    }
    if (KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get())
        ui->OpenPage(ui->GetPageOfType<WinPage>());
}
