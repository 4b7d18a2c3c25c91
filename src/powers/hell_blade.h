#pragma once
// The hell-blade strike: a blade that sweeps back along the track from ahead of the leader,
// striking every enemy it passes, with slow motion eased out after each hit.
#include <climits>

#include "platform/core/reflect.h"

namespace eng {
class Rigidbody;
}  // namespace eng

class HellBlade : public eng::Component {
  public:
    float speedFactor = 0;             // sweep speed, units per second
    float destroyTime = 20;            // game seconds left to live
    int deactivateSlowMoFrames = 60;   // what each hit sets the slow-motion countdown to
    int currentSlowMoFrame = INT_MAX;  // slow-motion countdown; INT_MAX is idle
    eng::Ref<eng::Rigidbody> rb;

    static void Describe(eng::TypeBuilder<HellBlade>& t);

    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
