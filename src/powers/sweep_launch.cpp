#include "powers/sweep_launch.h"

#include "platform/base/mathx.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "powers/strike_support.h"
#include "squad/slide.h"

namespace strikes {

eng::Entity* LaunchAhead(eng::World& world, const eng::Entity& source, float ahead, float raise) {
    const eng::Entity* leader = LeaderRig();
    if (!leader) return nullptr;
    // Ahead is the way the squad runs, whichever way the rig itself faces.
    const eng::Vec3 run = RunDirectionOf(*leader);
    const eng::Vec3 at = leader->transform().position() + run * ahead + eng::Vec3(0, raise, 0);
    return &world.Copy(source, at, eng::LookRotation(-run));
}

}  // namespace strikes
