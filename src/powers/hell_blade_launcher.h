#pragma once
// Places a copy of the blade template ahead of the leader, facing back down the track.
#include "platform/core/reflect.h"

class HellBlade;

class HellBladeLauncher : public eng::Component {
  public:
    eng::Ref<HellBlade> hellBladePrefab;  // template of the blade

    static void Describe(eng::TypeBuilder<HellBladeLauncher>& t);

    // A copy of the blade 10 units ahead of the leader, facing back; null without a template or
    // a leader.
    HellBlade* LaunchHellBlade();
};
