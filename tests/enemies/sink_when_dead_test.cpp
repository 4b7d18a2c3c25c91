// Killed enemies do not lie on the road: a moment after the death they sink under it, and one the
// pool hands out again stands on the road.
#include <gtest/gtest.h>

#include "../app/test_host.h"
#include "app/play/autopilot.h"
#include "enemies/enemy_base.h"
#include "platform/core/world.h"
#include "ui/run_cues.h"

namespace {

TEST(SinkWhenDead, AKilledEnemySinksUnderTheRoadAndStandsAgainWhenSpawned) {
    app::Host host;
    ASSERT_TRUE(test_host::Start(host, "Level 1"));
    app::Autopilot pilot(1);
    uint64_t seen = RunCues::LastSequence();
    eng::EntityRef victim;
    float diedAt = 0;
    int frameOfDeath = 0;
    for (int f = 1; f <= 2700; ++f) {  // before the win loads the next level
        host.world().input().BeginFrame();
        pilot.Drive(host.world());
        host.Step();
        for (const Cue& c : RunCues::Since(seen)) {
            seen = c.sequence;
            const eng::Entity* e = c.subject.Get();
            if (c.kind == CueKind::Kill && !victim.Get() && e && !e->Get<Enemy_Base>()->isTitan) {
                victim = c.subject;
                diedAt = e->transform().position().y;
                frameOfDeath = f;
            }
        }
        if (victim.Get() && f == frameOfDeath + 12) {
            EXPECT_NEAR(victim->transform().position().y, diedAt, 1e-4) << "it falls where it died first";
        }
        if (victim.Get() && f == frameOfDeath + 84) {  // 1.4 s on
            ASSERT_TRUE(victim->activeInHierarchy());
            EXPECT_LT(victim->transform().position().y, diedAt - 1.5f) << "under the road";
        }
        const Enemy_Base* enemy = victim.Get() ? victim->Get<Enemy_Base>() : nullptr;
        if (enemy && f > frameOfDeath + 84 && enemy->isAlive && victim->activeInHierarchy()) {
            EXPECT_GT(victim->transform().position().y, -0.5f) << "handed out again, it stands on the road";
            return;
        }
    }
    ASSERT_TRUE(victim.Get()) << "the autopilot kills an enemy";  // (the pool did not hand it out again)
}

}  // namespace
