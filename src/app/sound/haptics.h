#pragma once
// What a phone's vibration says about the run: a short pulse for a gate passed (longer for a bad
// one), members lost and a strike launched. Cues close together make one pulse, the strongest of
// them, so a volley of losses is one buzz and not a rattle.
#include <cstdint>
#include <vector>

#include "ui/run_cues.h"

namespace app {

class Haptics {
  public:
    // The pulse in milliseconds for these cues at real time `now` (seconds), 0 for none. Cues that
    // come within the gap after a pulse are kept for the next one.
    int Take(const std::vector<Cue>& cues, double now);

    // The pulse a cue of that kind is felt as, 0 when it is not felt.
    static int PulseFor(CueKind kind);
    // The least time between two pulses.
    static constexpr double kGapSeconds = 0.15;

  private:
    int waiting_ = 0;  // the strongest pulse not yet given
    double last_ = -1e9;
};

}  // namespace app
