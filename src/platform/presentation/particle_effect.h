#pragma once
// A particle effect on a scene object. Headless nothing is simulated: plays and stops are
// recorded in the effects log (with the object's world position and the game time) and the
// viewer shows them.
//
// Rules:
// - Play() starts the effect from the beginning (again, if it already plays). It does nothing
//   while the object is inactive in the hierarchy.
// - A non-looping effect stops by itself `duration` seconds of game time after its play.
// - `playOnAwake` plays it each time the object becomes active (a pooled effect replays).
//   Going inactive stops it.
// - Collisions of its particles are fed in from outside (ReportCollision). The events of the
//   latest frame that had any are kept in collisionEvents(); each report also tells the
//   ParticleCollisionHandler components of the effect's object (with the other object) and of
//   the other object (with the effect's object).
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace eng {

// One particle hitting something.
struct ParticleCollisionEvent {
    EntityRef other;  // the object hit
    Vec3 intersection{0};
    Vec3 normal{0, 1, 0};
    Vec3 velocity{0};

    static void Describe(TypeBuilder<ParticleCollisionEvent>& t);
};

// Implemented by components that react to particle hits (alongside Component).
class ParticleCollisionHandler {
  public:
    virtual ~ParticleCollisionHandler() = default;
    virtual void OnParticleCollision(Entity& other) = 0;
};

class ParticleEffect : public Component {
  public:
    std::string effectName;  // what the viewer shows; empty: the object's name
    float duration = 1;      // seconds
    bool looping = false;
    bool playOnAwake = true;

    static void Describe(TypeBuilder<ParticleEffect>& t);

    void Play();
    void Stop();
    bool isPlaying() const;
    // Game seconds since the last play; 0 when it never played.
    float time() const;
    const std::string& displayName() const;

    // Records a collision of one of its particles and tells the handlers.
    void ReportCollision(const ParticleCollisionEvent& event);
    const std::vector<ParticleCollisionEvent>& collisionEvents() const { return collisionEvents_; }
    // Appends the kept events with that object to out; returns how many.
    int GetCollisionEvents(const Entity& other, std::vector<ParticleCollisionEvent>& out) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    double Now() const;

    bool playing_ = false;
    double startTime_ = 0;
    bool everPlayed_ = false;
    uint64_t eventsFrame_ = 0;
    std::vector<ParticleCollisionEvent> collisionEvents_;
};

}  // namespace eng
