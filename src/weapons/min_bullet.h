#pragma once
// A mine: thrown forward along a random height curve for `duration` seconds, then lies still
// until an enemy touches it, and throws the enemies around it.
#include "platform/base/curve.h"
#include "platform/core/reflect.h"
#include "weapons/bullet_base.h"

class Min_Bullet : public Bullet_Base {
  public:
    static constexpr float finalY = 0.5566452f;  // resting height

    eng::LayerMask DestructibleMask;
    float radius = 5;       // blast radius
    bool exploded = false;  // the blast copy was made
    eng::EntityRef explosionParticle;
    eng::Curve moveCurve;  // height profile of the throw
    float duration = 0;    // seconds of the throw
    float tn = 0;          // seconds thrown so far
    float m = 0;           // start height minus finalY
    float y0 = 0;          // start height
    bool stopMoving = false;

    static void Describe(eng::TypeBuilder<Min_Bullet>& t);

    void OnFirstFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Move() override;
    void OnObjectSpawn() override;

    // Shows the blast (its copy once per throw) and throws every enemy within radius.
    void Explode();

    bool StopMoving() const { return stopMoving; }
    bool Exploded() const { return exploded; }

  private:
    void StartThrow();
};
