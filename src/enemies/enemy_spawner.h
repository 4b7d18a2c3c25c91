#pragma once
// A spawner as it stands.
#include "enemies/spawner_base.h"

class Enemy_Spawner : public Spawner_Base {
  public:
    static void Describe(eng::TypeBuilder<Enemy_Spawner>& t) { t.Base<Spawner_Base>(); }
};
