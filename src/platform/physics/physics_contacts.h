#pragma once
// Turns the collider pairs touching in one step into enter, stay and leave events by
// comparing them with the pairs of the step before. Pairs are keyed by the two colliders'
// creation indices (earlier one first), and events come out sorted by that key, so the
// order depends only on which colliders were created first, never on Bullet's internals.
#include <cstdint>
#include <vector>

#include "platform/physics/physics_types.h"

namespace eng::physics {

struct PairContact {
    uint64_t key = 0;  // creation index of a << 32 | creation index of b
    ColliderId a, b;   // a was created before b
    uint32_t epochA = 0, epochB = 0;
    bool trigger = false;
    bool stay = true;      // trigger pairs: report stay events
    uint32_t contact = 0;  // solid pairs, this step: index into the tracker's contact points
};

// Where a solid pair touches: the deepest point, and the normal from b towards a.
struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};
};

inline uint64_t PairKey(uint32_t creationA, uint32_t creationB) {
    return (static_cast<uint64_t>(creationA) << 32) | creationB;
}

// What the tracker asks of the world about pairs of the step before.
class PairJudge {
  public:
    // The collider exists and its epoch (bumped each time it is disabled, made inactive or
    // changes kind) is the one given: it still takes part as it did.
    virtual bool Unchanged(ColliderId id, uint32_t epoch) const = 0;
    // A solid pair Bullet stopped reporting is still touching all the same (Bullet culls a
    // compound body's parts by their exact bounds, so a resting part flickers).
    virtual bool StillTouching(const PairContact& pair) const = 0;

  protected:
    ~PairJudge() = default;
};

class ContactTracker {
  public:
    // Starts collecting this step's pairs; Add them in any order.
    void Begin() {
        current_.clear();
        points_.clear();
    }
    void Add(const PairContact& pair) { current_.push_back(pair); }
    void AddSolid(PairContact pair, const ContactPoint& at) {
        pair.contact = static_cast<uint32_t>(points_.size());
        points_.push_back(at);
        current_.push_back(pair);
    }

    // Appends the step's events to `out`: enter for a pair new this step (or whose
    // collider came back since), stay for a trigger pair seen before (that reports stays), leave for a
    // trigger pair gone whose colliders are unchanged. A pair whose collider went away or was disabled just
    // drops out. Solid pairs only ever give an enter.
    void Finish(std::vector<ContactEvent>& out, const PairJudge& judge);

    // Forgets every pair: the next step sees all as new.
    void Clear();

    // The pairs touching after the last Finish, sorted by key.
    const std::vector<PairContact>& Touching() const { return previous_; }

  private:
    void SortCurrent();

    std::vector<PairContact> current_;
    std::vector<PairContact> previous_;
    std::vector<PairContact> scratch_;
    std::vector<PairContact> carried_;  // solid pairs kept though not reported
    std::vector<ContactPoint> points_;
};

}  // namespace eng::physics
