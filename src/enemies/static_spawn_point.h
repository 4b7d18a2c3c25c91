#pragma once
// A trigger volume that switches its spawners on when a squad member enters; never off.
#include <vector>

#include "enemies/spawner_base.h"
#include "platform/core/reflect.h"

class StaticSpawnPoint : public eng::Component {
  public:
    std::vector<eng::Ref<Spawner_Base>> spawners;

    static void Describe(eng::TypeBuilder<StaticSpawnPoint>& t);

    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
