#pragma once
// The abstract enemy: health scaled by the level factor, damage, the explosion throw, the run
// along its facing or towards the squad, and the death steps both kinds share.
#include "flow/game_enums.h"
#include "flow/i_pooled_object.h"
#include "platform/base/curve.h"
#include "platform/core/reflect.h"
#include "platform/core/tween.h"

class AnimationManager;
class SkinnedMeshRenderer;
namespace eng {
class Collider;
class ParticleEffect;
}  // namespace eng

class Enemy_Base : public eng::Component, public IPooledObject {
  public:
    // The per-frame step in use: Move, Explode or DoNothing (virtual, so overrides are used).
    using UpdateFCN = void (Enemy_Base::*)();

    float enemyTypeWeight = 1;  // multiplier of full health
    float enemySpeed = 0;       // current run speed, units per second
    float chaseSpeed = 0;       // kept for the scene; chasing uses enemySpeed
    float maxHealth = 0;        // base health before weight and level factor
    eng::Color dieColor{0, 0, 0, 1};
    eng::Ref<eng::ParticleEffect> bloodParticle;
    float explodeTime = 0;   // seconds a blast throw lasts
    float explodeSpeed = 0;  // horizontal speed of the throw
    eng::Ref<SkinnedMeshRenderer> skinnedMesh;

    float currentHealth = 0;  // 0 means dead
    bool isAlive = false;
    bool canMove = false;
    bool canChase = false;
    bool spawned = false;  // produced by a spawner; never set back
    bool isTitan = false;
    eng::Ref<AnimationManager> animationManager;
    eng::Curve explosionCurve;
    eng::Ref<eng::Collider> coll;
    UpdateFCN DoUpdate = nullptr;
    eng::Vec3 expJahat{0};     // horizontal unit direction of the throw
    eng::Vec3 initialVec3{0};  // position when the throw began
    eng::SequenceHandle speedTween;
    float expTime = 0;
    float initialY = 0;
    float currentLevelFactor = 1;
    float speedHolder = 0;  // the scene's speed, restored at every spawn

    static void Describe(eng::TypeBuilder<Enemy_Base>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    virtual void Move();
    virtual void Parkour(ParkourObstacles parkour) = 0;
    virtual void Die() = 0;
    // The pool's reset each time it hands this enemy out.
    void OnObjectSpawn() override;
    virtual void SetSkin(eng::Color color);
    virtual void TakeDamage(float amount);
    // Throws the enemy away from a blast at explosionPos.
    virtual void DoExplosionAim(eng::Vec3 explosionPos);

    // Full health: maxHealth x enemyTypeWeight x currentLevelFactor.
    float InitHealth() const;
    // Eases enemySpeed to _speed over _duration seconds, replacing a change still running.
    void LerpSpeed(float _speed, float _duration);
    void Explode();
    void DoNothing() {}

    // Read-only views for watches.
    float CurrentHealth() const { return currentHealth; }
    bool IsAlive() const { return isAlive; }
    bool CanChase() const { return canChase; }
    float CurrentLevelFactor() const { return currentLevelFactor; }
    bool Spawned() const { return spawned; }
    bool IsTitan() const { return isTitan; }

  protected:
    // Death steps shared by both kinds, after any detaching: leave the registry, stop, leave
    // the sight list, recolour, play the death animation and blood, credit the meter.
    void RunSharedDeathSteps();
};
