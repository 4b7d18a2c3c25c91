#pragma once
// Fires a copy of the missile template from above the leader at the point the player touched.
#include "platform/base/types.h"
#include "platform/core/reflect.h"

class Missile;

class MissileLauncher : public eng::Component {
  public:
    eng::Ref<Missile> missilePrefab;  // template of the missile

    static void Describe(eng::TypeBuilder<MissileLauncher>& t);

    // A copy of the missile 10 units above the leader, facing targetPos; null without a template
    // or a leader.
    Missile* LaunchMissile(eng::Vec3 targetPos);
};
