#pragma once
// A shake of the drawn view when something hits hard nearby: explosions and the weight's impact
// kick it, a rolling log or a sweeping blade makes it rumble while it moves. It only moves the
// picture; the game's cameras are left as they are.
#include <cstdint>
#include <vector>

#include "platform/base/types.h"

namespace eng {
class World;
}

namespace app {

class FrameScan;

class ViewShake {
  public:
    // Takes in the effects started since the last call and the strikes on the track now.
    void Update(const eng::World& world, const FrameScan& scan);
    // 0 for none to 1 for the strongest.
    float Strength() const;
    // Offset along the camera's own axes (units) and turn (degrees) to apply now.
    eng::Vec3 Offset() const;
    eng::Vec3 Degrees() const;

  private:
    struct Kick {
        double time;
        float strength;
    };
    std::vector<Kick> kicks_;
    uint64_t seen_ = 0;
    float rumble_ = 0;
    double now_ = 0;
};

}  // namespace app
