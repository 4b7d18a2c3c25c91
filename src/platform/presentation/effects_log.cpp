/*
 * Keeps one process-wide, bounded history of effect events. Record numbers each event and pushes
 * out the oldest ones when the history is full. Readers look at the kept events directly or poll
 * with Since, passing the last number they have seen.
 */
#include "platform/presentation/effects_log.h"

#include <string_view>

namespace eng {

namespace {

struct LogState {
    RingQueue<EffectEvent> events;
    uint64_t last = 0;
    size_t capacity = 4096;
    LogState() { events.reserve(capacity); }  // recording never allocates beyond the events' names
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void EffectsLog::Record(EffectEvent event) {
    LogState& s = State();
    // Overwrites whatever number the caller put in, so kept events stay consecutive, which Since
    // relies on.
    event.sequence = ++s.last;
    while (s.events.size() >= s.capacity) s.events.pop_front();  // first, so the buffer need not grow
    s.events.push_back(std::move(event));
}

const RingQueue<EffectEvent>& EffectsLog::Events() {
    return State().events;
}

std::deque<EffectEvent> EffectsLog::Since(uint64_t after) {
    const RingQueue<EffectEvent>& events = State().events;
    // Nothing is kept, or the reader is already up to date.
    if (events.empty() || after >= events.back().sequence) return {};
    // Kept events carry consecutive numbers.
    size_t skip =
        after < events.front().sequence ? 0 : static_cast<size_t>(after - events.front().sequence + 1);
    // With events 5 to 10 kept and after = 7, skip is 7 - 5 + 1 = 3 and the copy starts at event
    // 8. A reader that fell behind, say at 2, gets everything from 5.
    return std::deque<EffectEvent>(events.begin() + static_cast<std::ptrdiff_t>(skip), events.end());
}

uint64_t EffectsLog::LastSequence() {
    return State().last;
}

size_t EffectsLog::Count(EffectEventKind kind, std::string_view name) {
    size_t n = 0;
    for (const EffectEvent& e : State().events)
        if (e.kind == kind && e.name == name) ++n;
    return n;
}

void EffectsLog::Clear() {
    State().events.clear();
}

size_t EffectsLog::capacity() {
    return State().capacity;
}

void EffectsLog::SetCapacity(size_t events) {
    LogState& s = State();
    // At least one, because with a capacity of 0 the loop in Record would go on popping an empty
    // queue.
    s.capacity = events > 0 ? events : 1;
    while (s.events.size() > s.capacity) s.events.pop_front();
    s.events.reserve(s.capacity);
}

const char* EffectEventKindName(EffectEventKind kind) {
    switch (kind) {
        case EffectEventKind::ParticlePlay:
            return "particlePlay";
        case EffectEventKind::ParticleStop:
            return "particleStop";
        case EffectEventKind::SoundPlay:
            return "soundPlay";
        case EffectEventKind::SoundStop:
            return "soundStop";
    }
    return "?";
}

}  // namespace eng
