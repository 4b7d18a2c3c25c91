#include "platform/presentation/particle_effect.h"

#include "platform/core/world.h"
#include "platform/presentation/effects_log.h"

namespace eng {

void ParticleCollisionEvent::Describe(TypeBuilder<ParticleCollisionEvent>& t) {
    t.Field("other", &ParticleCollisionEvent::other)
        .Field("intersection", &ParticleCollisionEvent::intersection)
        .Field("normal", &ParticleCollisionEvent::normal)
        .Field("velocity", &ParticleCollisionEvent::velocity);
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("effectName", &ParticleEffect::effectName)
        .Field("duration", &ParticleEffect::duration, AtLeast(0))
        .Field("looping", &ParticleEffect::looping)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Property("isPlaying", &ParticleEffect::isPlaying)
        .Method("Play", &ParticleEffect::Play)
        .Method("Stop", &ParticleEffect::Stop);
}

double ParticleEffect::Now() const {
    return world().time().time;
}

const std::string& ParticleEffect::displayName() const {
    return effectName.empty() ? entity().name() : effectName;
}

void ParticleEffect::Play() {
    if (!entity().activeInHierarchy()) return;
    playing_ = true;
    everPlayed_ = true;
    startTime_ = Now();
    EffectsLog::Record(
        {EffectEventKind::ParticlePlay, displayName(), transform().position(), startTime_, 1, looping});
}

void ParticleEffect::Stop() {
    if (!isPlaying()) {
        playing_ = false;
        return;
    }
    playing_ = false;
    EffectsLog::Record(
        {EffectEventKind::ParticleStop, displayName(), transform().position(), Now(), 1, looping});
}

bool ParticleEffect::isPlaying() const {
    if (!playing_) return false;
    return looping || Now() - startTime_ < duration;
}

float ParticleEffect::time() const {
    return everPlayed_ ? static_cast<float>(Now() - startTime_) : 0.0f;
}

void ParticleEffect::ReportCollision(const ParticleCollisionEvent& event) {
    uint64_t frame = world().time().frameCount;
    if (frame != eventsFrame_) {
        collisionEvents_.clear();
        eventsFrame_ = frame;
    }
    collisionEvents_.push_back(event);

    Entity* other = event.other.Get();
    if (!other) return;
    EntityRef self = &entity();
    EntityRef otherRef = other;
    // Handlers may deactivate or destroy either object; resolve again before each call.
    auto tell = [](const EntityRef& owner, const EntityRef& about) {
        Entity* e = owner.Get();
        if (!e) return;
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
    if (otherRef.Get() != self.Get()) tell(otherRef, self);
}

int ParticleEffect::GetCollisionEvents(const Entity& other, std::vector<ParticleCollisionEvent>& out) const {
    int n = 0;
    for (const ParticleCollisionEvent& e : collisionEvents_) {
        if (e.other.Get() != &other) continue;
        out.push_back(e);
        ++n;
    }
    return n;
}

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    Stop();
}

}  // namespace eng
