// The phone's vibration for the run: gates, losses and strikes are felt, the strongest of cues
// close together makes one pulse, and one within the gap after a pulse waits for the gap's end.
#include <gtest/gtest.h>

#include <vector>

#include "app/sound/haptics.h"

namespace app {
namespace {

std::vector<Cue> Cues(std::initializer_list<CueKind> kinds) {
    std::vector<Cue> out;
    for (CueKind k : kinds) {
        Cue c;
        c.kind = k;
        out.push_back(c);
    }
    return out;
}

TEST(Haptics, WhatIsFeltAndHowStrongly) {
    const struct {
        const char* what;
        std::vector<Cue> cues;
        int pulse;
    } rows[] = {
        {"a good gate", Cues({CueKind::GateGood}), Haptics::PulseFor(CueKind::GateGood)},
        {"a bad gate", Cues({CueKind::GateBad}), Haptics::PulseFor(CueKind::GateBad)},
        {"members lost", Cues({CueKind::Loss}), Haptics::PulseFor(CueKind::Loss)},
        {"a strike", Cues({CueKind::Strike}), Haptics::PulseFor(CueKind::Strike)},
        {"a gate and a loss at once: the loss", Cues({CueKind::GateGood, CueKind::Loss}),
         Haptics::PulseFor(CueKind::Loss)},
        {"kills, hits, pickups and the pages are not felt",
         Cues({CueKind::Kill, CueKind::EnemyHit, CueKind::MemberHit, CueKind::Pickup, CueKind::Win,
               CueKind::Lose}),
         0},
        {"nothing", {}, 0},
    };
    for (const auto& r : rows) {
        Haptics h;
        EXPECT_EQ(h.Take(r.cues, 10), r.pulse) << r.what;
    }
    EXPECT_GT(Haptics::PulseFor(CueKind::GateBad), Haptics::PulseFor(CueKind::GateGood))
        << "a bad gate is felt more";
    for (CueKind k : {CueKind::GateGood, CueKind::GateBad, CueKind::Loss, CueKind::Strike}) {
        EXPECT_GT(Haptics::PulseFor(k), 0);
        EXPECT_LE(Haptics::PulseFor(k), 100) << "a short pulse, not a buzz";
    }
}

TEST(Haptics, CuesCloseTogetherMakeOnePulseAndALateOneWaitsForTheGap) {
    Haptics h;
    const double gap = Haptics::kGapSeconds;
    EXPECT_EQ(h.Take(Cues({CueKind::GateGood}), 1.0), Haptics::PulseFor(CueKind::GateGood));
    // A volley of losses in the frames after it: held back, then one pulse at the gap's end.
    EXPECT_EQ(h.Take(Cues({CueKind::Loss}), 1.0 + gap * 0.3), 0);
    EXPECT_EQ(h.Take(Cues({CueKind::Loss, CueKind::Loss}), 1.0 + gap * 0.6), 0);
    EXPECT_EQ(h.Take({}, 1.0 + gap * 1.1), Haptics::PulseFor(CueKind::Loss)) << "given once the gap is over";
    EXPECT_EQ(h.Take({}, 1.0 + gap * 3), 0) << "and only once";
}

}  // namespace
}  // namespace app
