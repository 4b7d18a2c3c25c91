#pragma once
// A trigger volume that, when the player enters, starts all its spawners at once (each spawns
// one enemy) and removes itself.
#include <vector>

#include "enemies/spawner_base.h"
#include "platform/base/event.h"
#include "platform/core/reflect.h"

class InvationData : public eng::Component {
  public:
    std::vector<eng::Ref<Spawner_Base>> spawners;
    eng::Event OnEnter;  // each spawner's StartSpawning, in list order

    static void Describe(eng::TypeBuilder<InvationData>& t);

    void OnFirstFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;

  private:
    bool fired = false;  // several members may enter in one step before the removal takes effect
};
