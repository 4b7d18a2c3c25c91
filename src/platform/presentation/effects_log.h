#pragma once
// What the headless engine would have shown and played: particle effects started and stopped,
// sounds played. Process-wide, in order, with game time and world position, so tests and the
// viewer can read them. Only the most recent `capacity()` events are kept; `sequence` keeps
// counting so a reader can pick up where it left off. Once full, recording reuses the oldest
// event's place.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/base/ring_queue.h"
#include "platform/base/types.h"

namespace eng {

enum class EffectEventKind { ParticlePlay, ParticleStop, SoundPlay, SoundStop };

struct EffectEvent {
    EffectEventKind kind;
    std::string name;  // the effect's or the clip's name
    Vec3 position{0};
    double time = 0;  // game seconds
    float volume = 1;
    bool loop = false;
    uint64_t sequence = 0;  // 1 for the first event since the process started
};

class EffectsLog {
  public:
    static void Record(EffectEvent event);
    static const RingQueue<EffectEvent>& Events();
    // Events with a sequence number above `after`, for readers that poll.
    static std::deque<EffectEvent> Since(uint64_t after);
    // Sequence number of the latest event (0 before any).
    static uint64_t LastSequence();
    // Counts the events of that kind and name still kept.
    static size_t Count(EffectEventKind kind, std::string_view name);
    static void Clear();  // forgets the kept events; numbering goes on
    static size_t capacity();
    static void SetCapacity(size_t events);
};

const char* EffectEventKindName(EffectEventKind kind);  // "particlePlay", ...

}  // namespace eng
