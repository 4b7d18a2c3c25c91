#pragma once
// One soldier of the running squad. The leader is a Follower with isLeader set; every member
// carries one instance of each gun kind, chases its formation point and copies the rig's heading.
#include <vector>

#include "flow/game_enums.h"
#include "flow/i_pooled_object.h"
#include "platform/base/types.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"
#include "platform/presentation/ik_rig.h"
#include "platform/presentation/particle_effect.h"

class AnimationManager;
class Gun_Base;

class Player_Base : public eng::Component, public IPooledObject {
  public:
    float maxHealth = 0;  // given on every spawn from the pool
    float moveSpeed = 0;  // chase gain: velocity = (point - position) x moveSpeed
    bool isLeader = false;
    bool hasShield = false;
    // Colours of the shield look's materials; only their alpha is faded.
    std::vector<eng::Color> shieldMats;
    eng::EntityRef gunAttachmentPlace;
    GunType acitveGun = GunType::Pistol;  // on the leader's template: the starting gun
    eng::Ref<Gun_Base> currentGun;
    eng::Ref<eng::ParticleEffect> bloodParticle;
    eng::Ref<eng::IKRig> rigBuilder;
    eng::EntityRef handTarget;
    eng::Ref<AnimationManager> animManager;
    eng::Ref<eng::Rigidbody> rb;
    eng::EntityRef moveTarget;  // the formation point this member chases
    float currentHealth = 0;
    float reloadTime = 0;  // seconds until the next shot attempt
    bool isAlive = false;
    std::vector<eng::Ref<Gun_Base>> allGuns;
    GunType previousGun = GunType::Pistol;  // active before the last SwitchGun

    static void Describe(eng::TypeBuilder<Player_Base>& t);

    GunType AcitveGun() const { return acitveGun; }

    void OnCreate() override;
    void OnEnable() override;

    virtual void Move();
    virtual void Shoot() = 0;
    virtual void Parkour(ParkourObstacles parkour);
    virtual void Die() = 0;
    virtual void TakeDamage(float amount);

    // Shows the instance of that kind and makes it current; no instance of it hides them all.
    void SwitchGun(GunType _gun);
    // Followers only: fades the shield look in or out and sets hasShield.
    void SetActiveShield(bool _state);
    // Waits delay seconds, then flips the hand IK rig's enabled flag.
    eng::Routine IKWithDelay(float delay);
    // The pool's reset on every hand-out.
    void OnObjectSpawn() override;

    // Read-only views for watches.
    bool HasShield() const { return hasShield; }
    float CurrentHealth() const { return currentHealth; }
    float ReloadTime() const { return reloadTime; }
    bool IsAlive() const { return isAlive; }
    GunType PreviousGun() const { return previousGun; }

  protected:
    // The leader: entry 0 of the registry, or null while there is none.
    static Player_Base* Leader();
    // The menu has started the run and not ended it.
    static bool GameRunning();

  private:
    void SetAcitveGun(GunType gun) { acitveGun = gun; }
    // The object a gun instance is shown and hidden by: the root of its template copy.
    eng::Entity& GunHolder(Gun_Base& gun) const;
};
