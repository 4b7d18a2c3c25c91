#include "powers/sweep_launch.h"

#include "platform/base/mathx.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "powers/strike_support.h"

namespace strikes {

eng::Entity* LaunchAhead(eng::World& world, const eng::Entity& source, float ahead, float raise) {
    const eng::Entity* leader = LeaderRig();
    if (!leader) return nullptr;
    const eng::Transform& t = leader->transform();
    const eng::Vec3 at = t.position() + t.forward() * ahead + eng::Vec3(0, raise, 0);
    return &world.Copy(source, at, eng::LookRotation(-t.forward()));
}

}  // namespace strikes
