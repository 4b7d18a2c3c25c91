#pragma once
// The timber strike: a log that sweeps back along the track from just ahead of the leader,
// striking up to a fixed number of enemies, with slow motion around its hits.
#include <climits>

#include "platform/core/reflect.h"

namespace eng {
class Rigidbody;
}  // namespace eng

class Timber : public eng::Component {
  public:
    eng::EntityRef mesh;               // the visible log; not read
    float speedFactor = 0;             // sweep speed, units per second
    float destroyTime = 20;            // game seconds left to live
    int deactivateSlowMoFrames = 60;   // what each kill sets the slow-motion countdown to
    int currentSlowMoFrame = INT_MAX;  // slow-motion countdown; INT_MAX is idle
    int killAmount = 40;               // kill limit: contacts after killCount passes it end the log
    int killCount = 0;                 // enemies hit so far
    eng::Ref<eng::Rigidbody> rb;
    bool slowMotionStart = true;  // the first kill has not started slow motion yet

    static void Describe(eng::TypeBuilder<Timber>& t);

    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
