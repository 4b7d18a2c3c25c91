#pragma once
// Runs one attempt at a level: places the rig and the leader, starts the run from the menu, looks
// for victory every frame and ends the run when the leader dies. It also carries the squad-wide
// commands, the super-power dispatch and the time-scale tween used for slow motion.
#include <string>

#include "flow/game_enums.h"
#include "platform/base/event.h"
#include "platform/base/types.h"
#include "platform/core/reflect.h"
#include "platform/core/tween.h"

class ObjectPooler;
class EnemySight;
class Player_Base;
class WeightDropLauncher;
class MissileLauncher;
class HellBladeLauncher;
class TimberLauncher;

class GameManager : public eng::Component {
  public:
    static eng::Ref<GameManager> instance;

    eng::EntityRef leaderPrefab;  // template of the main player rig
    eng::EntityRef enemyParent;   // where spawners put their enemies
    eng::EntityRef speedModifierCollider;
    eng::EntityRef targetModifierCollider;
    eng::Vec3 initSpawnPos{0};
    eng::LayerMask groundLayer;  // what the strike-aiming ray can hit
    eng::Event OnSpawnDynamic;
    eng::Event OnStart;  // raised when the run starts
    eng::Event OnEnd;    // raised by EndGame
    static float currentYangle;
    eng::Ref<ObjectPooler> objectPooler;
    // The strike launchers; an empty one makes its strike do nothing.
    eng::Ref<WeightDropLauncher> weightLauncher;
    eng::Ref<MissileLauncher> missileLauncher;
    eng::Ref<HellBladeLauncher> hellBladeLauncher;
    eng::Ref<TimberLauncher> timberLauncher;
    SuperPowerState currentSuperPower = SuperPowerState::None;  // the touch-aimed strike last armed
    eng::EntityRef mainPlayer;                                  // the rig made from leaderPrefab
    bool gameStarted = false;
    eng::Ref<EnemySight> enemySight;
    bool isFinalStage = false;  // the leader has reached the finish line

    static void Describe(eng::TypeBuilder<GameManager>& t);

    void OnCreate() override;
    void OnFrame() override;

    // --- the run ---
    void InitGame();
    void startgame();
    void EndGame();
    void IdleIt();
    // Tweens the time scale from its present value to endValue over duration seconds.
    void SetTimescale(float endValue, float duration);

    // --- squad-wide commands ---
    // Hands the mine gun to up to _amount members without one, adding bulletAmmo to each.
    void AddMin(int _amount, int bulletAmmo);
    void SetShield();
    // Multiplies both fire-rate ends of every member's held gun (below 1 fires faster).
    void SetFireRate(float _precenteage);
    // Points every member's held gun at another bullet pool.
    void SetBulletType(std::string bulletString);
    // Multiplies the followers; a lone leader or a multiplier of 1 gains one follower.
    void MultipleForces(int multiplier);
    void SwitchAllPlayersGun(GunType _gun);
    void SwitchGunsToBazooka();
    void SwitchBazookaToGun();

    // --- super powers ---
    void ActiveWeightDropSuperPower();
    void DeactiveWeightDropSuperPower();
    void LaunchWeightDrop(eng::Vec3 targetPos);
    void ActiveMissileSuperPower();
    void DeactiveMissileSuperPower();
    void LaunchMissile(eng::Vec3 targetPos);
    void ActiveHellBladeSuperPower();
    void DeactiveHellBladeSuperPower();
    void LaunchHellBlade();
    void ActiveTimberDropSuperPower();
    void DeactiveTimberDropSuperPower();
    void LaunchTimber();

    // Where a touch-aimed strike would land: the ground (groundLayer) under the pointer, seen from
    // the main camera within 1000 units, or the world origin when no ground is there.
    eng::Vec3 AimPoint();

    // A touch-aimed strike is armed and waits for the touch.
    bool IsInSuperPower() const { return isInSuperPower; }
    GunType TempPlayerGun() const { return tempPlayerGun; }
    // Strikes launched since the scene started (the run's cues feel each one).
    uint64_t StrikesLaunched() const { return strikesLaunched_; }

  private:
    // Looks up the strike launchers of the scene.
    void FindLaunchers();
    void CheckVictory();
    // While a touch-aimed strike is armed: the first held touch (or press) disarms, aims and launches it.
    void AimedStrikeStep();
    // Shows or hides the aiming hint on the heads-up display's meter.
    void SetMeterHint(SuperPowerState state, bool active);
    void LaunchWeightAt(eng::Vec3 target);
    void LaunchMissileAt(eng::Vec3 target);

    bool isInSuperPower = false;
    uint64_t armedFrame = 0;       // the frame in which the touch-aimed strike was armed
    eng::Ref<Player_Base> leader;  // never written nor read
    GunType tempPlayerGun = GunType::Pistol;
    bool winReported = false;  // a run reports its win to analytics once
    uint64_t strikesLaunched_ = 0;
    // The time scale's one tween: a new one replaces it, or an earlier, longer one would write last.
    eng::TweenHandle timeScaleTween_;
};
