/*
 * Turns cues into vibration lengths, holding back what comes too soon after the last pulse.
 */
#include "app/sound/haptics.h"

#include <algorithm>

namespace app {

int Haptics::PulseFor(CueKind kind) {
    switch (kind) {
        case CueKind::GateGood:
            return 15;
        case CueKind::GateBad:
            return 35;
        case CueKind::Loss:
            return 50;
        case CueKind::Strike:
            return 70;
        case CueKind::Pickup:
        case CueKind::MemberHit:
        case CueKind::EnemyHit:
        case CueKind::Kill:
        case CueKind::Win:
        case CueKind::Lose:
            return 0;
    }
    return 0;
}

int Haptics::Take(const std::vector<Cue>& cues, double now) {
    for (const Cue& c : cues) waiting_ = std::max(waiting_, PulseFor(c.kind));
    // After a 15 at 1.00 s, a Loss at 1.05 waits and a call at 1.16 returns 50, so call this even
    // when there are no new cues.
    if (!waiting_ || now - last_ < kGapSeconds) return 0;
    int pulse = waiting_;
    waiting_ = 0;
    last_ = now;
    return pulse;
}

}  // namespace app
