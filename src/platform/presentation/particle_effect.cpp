/*
 * Keeps the play state of a particle effect as a flag and a start time, and logs plays and stops
 * instead of simulating particles. Whether it runs is worked out from the clock when asked, so
 * nothing updates per frame. Hits come in through ReportCollision, which stores them for
 * GetCollisionEvents and then tells handlers on both objects.
 */
#include "platform/presentation/particle_effect.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/effects_log.h"

namespace eng {

void ParticleCollisionEvent::Describe(TypeBuilder<ParticleCollisionEvent>& t) {
    t.Field("other", &ParticleCollisionEvent::other)
        .Doc("the object a particle hit")
        .Field("intersection", &ParticleCollisionEvent::intersection)
        .Doc("where the particle hit, in world units")
        .Field("normal", &ParticleCollisionEvent::normal)
        .Doc("surface direction at the hit")
        .Field("velocity", &ParticleCollisionEvent::velocity)
        .Doc("particle velocity at the hit, in units per second");
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("effectName", &ParticleEffect::effectName)
        .Doc("name the viewer shows; empty: the object's name")
        .Field("duration", &ParticleEffect::duration, AtLeast(0))
        .Doc("length of one play, in seconds")
        .Field("looping", &ParticleEffect::looping)
        .Doc("true: plays until stopped")
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Doc("starts playing when the object is created")
        .Property("isPlaying", &ParticleEffect::isPlaying)
        .Doc("true while the effect runs")
        .Method("Play", &ParticleEffect::Play)
        .Doc("starts the effect from the beginning")
        .Method("Stop", &ParticleEffect::Stop)
        .Doc("stops the effect");
}

double ParticleEffect::Now() const {
    return world().time().time;
}

const std::string& ParticleEffect::displayName() const {
    return effectName.empty() ? entity().name() : effectName;
}

// Does nothing on an inactive object. Playing again while running restarts the clock and logs
// another play without a stop.
void ParticleEffect::Play() {
    if (!entity().activeInHierarchy()) return;
    playing_ = true;
    everPlayed_ = true;
    startTime_ = Now();
    EffectsLog::Record(
        {EffectEventKind::ParticlePlay, displayName(), transform().position(), startTime_, 1, looping});
}

// An effect that has already run out only has its flag cleared, so no stop is logged for it.
void ParticleEffect::Stop() {
    if (!isPlaying()) {
        playing_ = false;
        return;
    }
    playing_ = false;
    EffectsLog::Record(
        {EffectEventKind::ParticleStop, displayName(), transform().position(), Now(), 1, looping});
}

// A play that is not looping ends by the clock while playing_ stays set: started at 10 with
// duration 2, it is true at 11.9 and false at 12.
bool ParticleEffect::isPlaying() const {
    if (!playing_) return false;
    return looping || Now() - startTime_ < duration;
}

// Counts from the last Play and keeps growing after the effect ends or is stopped; 0 before the
// first play.
float ParticleEffect::time() const {
    return everPlayed_ ? static_cast<float>(Now() - startTime_) : 0.0f;
}

void ParticleEffect::ReportCollision(const ParticleCollisionEvent& event) {
    uint64_t frame = world().time().frameCount;
    // The first hit in a new frame drops the older ones, so the list holds hits of a single frame.
    // Until such a hit comes, the earlier ones stay readable.
    if (frame != eventsFrame_) {
        collisionEvents_.clear();
        eventsFrame_ = frame;
    }
    // Stored before any handler runs, so a handler can already find this hit through
    // GetCollisionEvents.
    collisionEvents_.push_back(event);

    Entity* other = event.other.Get();
    if (!other) return;
    EntityRef self = &entity();
    EntityRef otherRef = other;
    // Handlers may deactivate or destroy either object; resolve again before each call.
    auto tell = [](const EntityRef& owner, const EntityRef& about) {
        Entity* e = owner.Get();
        if (!e) return;
        // Goes by index and reads the size each time, because a handler may add or remove
        // components during the loop.
        for (size_t i = 0; i < e->components().size(); ++i) {
            Component* c = e->components()[i].get();
            if (!c->IsLive()) continue;
            if (auto* h = dynamic_cast<ParticleCollisionHandler*>(c)) {
                Entity* target = about.Get();
                if (!target || !owner.Get()) return;
                h->OnParticleCollision(*target);
            }
        }
    };
    tell(self, otherRef);
    // An effect that hits its own object tells it only once.
    if (otherRef.Get() != self.Get()) tell(otherRef, self);
}

// Appends to `out` without clearing it and returns only the number added: three matches on a list
// of two return 3 and leave five.
int ParticleEffect::GetCollisionEvents(const Entity& other, std::vector<ParticleCollisionEvent>& out) const {
    int n = 0;
    for (const ParticleCollisionEvent& e : collisionEvents_) {
        if (e.other.Get() != &other) continue;
        out.push_back(e);
        ++n;
    }
    return n;
}

// Runs at each enabling, so with playOnAwake set the effect starts over whenever it is enabled
// again.
void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    Stop();
}

}  // namespace eng
