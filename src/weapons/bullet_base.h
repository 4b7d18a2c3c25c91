#pragma once
// The abstract bullet: flies along its own forward direction, damages the first enemy it
// touches and vanishes, or vanishes when its lifetime is used up.
#include <string>

#include "flow/i_pooled_object.h"
#include "platform/core/reflect.h"

class Bullet_Base : public eng::Component, public IPooledObject {
  public:
    inline static const std::string enemyTag = "Enemy";

    float speed = 0;  // units per second along its forward direction
    float MaxlifeTime = 15;
    float damageAmount = 1;
    float lifeTime = 0;     // seconds left for this shot
    bool isActive = false;  // from spawn until the lifetime runs out

    static void Describe(eng::TypeBuilder<Bullet_Base>& t);

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // One frame of flight.
    virtual void Move();
    // The pool's reset each time it hands this bullet out: a new shot.
    void OnObjectSpawn() override;

    float LifeTime() const { return lifeTime; }
    bool IsActive() const { return isActive; }
};
