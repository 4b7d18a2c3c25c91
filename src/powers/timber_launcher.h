#pragma once
// Places a copy of the log template just ahead of the leader, facing back down the track.
#include "platform/core/reflect.h"

class Timber;

class TimberLauncher : public eng::Component {
  public:
    eng::Ref<Timber> timberPrefab;  // template of the log

    static void Describe(eng::TypeBuilder<TimberLauncher>& t);

    // A copy of the log 5 units ahead of the leader and 0.1 up, facing back; null without a
    // template or a leader.
    Timber* LaunchTimber();
};
