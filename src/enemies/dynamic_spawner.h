#pragma once
// A spawner under a dynamic spawn point; behaves as any spawner. Its two extra fields are kept
// for the scene.
#include "enemies/spawner_base.h"

class Dynamic_Spawner : public Spawner_Base {
  public:
    eng::Vec2 limitRangeForSpawn{0, 0};
    float otherLimitSpawn = 0;

    static void Describe(eng::TypeBuilder<Dynamic_Spawner>& t);
};
