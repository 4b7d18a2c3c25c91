#pragma once
// The box trigger under a squad member that keeps the live enemies inside it.
#include <vector>

#include "platform/core/reflect.h"
#include "platform/physics/collider.h"

class Enemy_Base;
class Player_Base;

class PlayerFireRangeObject : public eng::Component {
  public:
    eng::Ref<eng::BoxCollider> rangeCollider;
    // Enemies inside the volume; one enemy with two colliders inside is listed twice.
    std::vector<eng::Ref<Enemy_Base>> inSightEnemies;
    eng::Ref<Player_Base> player;

    static void Describe(eng::TypeBuilder<PlayerFireRangeObject>& t);

    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

    // The transform of the nearest listed enemy (the earlier one on a tie), or null.
    eng::Transform* GetClosestEnemy() const;

    int inSightCount() const { return static_cast<int>(inSightEnemies.size()); }

  private:
    void RemoveFirst(const Enemy_Base* enemy);
};
