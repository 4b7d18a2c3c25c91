#pragma once
// A trigger volume that plays its feedback set when a squad member enters, then removes itself.
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

class TriggerDynamicSpawn : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<TriggerDynamicSpawn>&) {}

    void OnTriggerEnter(eng::Collider& other) override;

  private:
    // The set lives on this object and would stop with it, so the removal waits for its end.
    eng::Routine RemoveWhenPlayed();

    bool fired = false;  // several members may enter in one step before the removal takes effect
};
