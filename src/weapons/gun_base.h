#pragma once
// The abstract gun: turns a shot request into a pooled bullet leaving the muzzle toward the
// target, and carries the fire-rate range its member draws shot intervals from.
#include <string>

#include "flow/game_enums.h"
#include "platform/core/reflect.h"
#include "platform/presentation/sound_clip.h"

namespace eng {
class Transform;
}

class Gun_Base : public eng::Component {
  public:
    eng::EntityRef muzzle;  // where bullets appear
    std::string bulletTag;  // pool tag of the bullets fired
    GunType gunType = GunType::Pistol;
    float minFireRate = 0.5f;  // seconds between shots, lower end
    float maxFireRate = 0.5f;  // upper end
    eng::SoundClip shootSound;
    eng::EntityRef defaultLookAtTarget;  // the gun's own object
    bool fireRateBoost = false;
    float fireRateBoostMultiplier = 2;  // divisor applied by the running boost
    float fireRateBoostTime = 0;        // seconds of boost left

    static void Describe(eng::TypeBuilder<Gun_Base>& t);

    void OnCreate() override;
    void OnFrame() override;

    // Fires one shot at lookAt.
    virtual void Shoot(eng::Transform& lookAt);

    // Shortens both fire-rate ends by multiplier for time seconds.
    void ActiveFireRateBoost(float time, float multiplier);
    // Ends a boost at once; restores the ends whether or not one was running.
    void DeactivateFireRateBoost();

    bool FireRateBoost() const { return fireRateBoost; }

  protected:
    // A bullet from the game's pool under bulletTag at the muzzle; null when there is none.
    eng::Entity* TakeBullet();
    eng::Vec3 MuzzlePosition() const;
};
