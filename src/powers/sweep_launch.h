#pragma once
// Where a sweeping strike starts: ahead of the leader, facing back along the track.
#include "platform/base/types.h"

namespace eng {
class Entity;
class World;
}  // namespace eng

namespace strikes {

// A copy of `source` at the leader's position plus `ahead` times its running direction, raised by
// `raise`, facing back along it; null without a leader.
eng::Entity* LaunchAhead(eng::World& world, const eng::Entity& source, float ahead, float raise);

}  // namespace strikes
