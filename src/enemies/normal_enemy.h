#pragma once
// The ordinary pooled enemy: hurts a squad member that touches it, plays parkour moves and, on
// death, goes back to its pool once its death animation has played.
#include "enemies/enemy_base.h"
#include "platform/core/routine.h"

class Normal_Enemy : public Enemy_Base {
  public:
    static void Describe(eng::TypeBuilder<Normal_Enemy>& t) { t.Base<Enemy_Base>(); }

    // A squad member touching the enemy takes one point of damage; the enemy carries on. A
    // trigger volume reports the touch as an entry, a solid collider (which blasts and falling
    // weights need) as a collision; each touch is one or the other.
    void OnTriggerEnter(eng::Collider& other) override;
    void OnCollisionEnter(const eng::Collision& collision) override;

    void Parkour(ParkourObstacles parkour) override;
    void Die() override;
    // Waits out the death animation, then hides the blood and returns the enemy to its pool.
    eng::Routine DeactivateEnemy();

  private:
    void HurtOnContact(eng::Entity& other);
};
