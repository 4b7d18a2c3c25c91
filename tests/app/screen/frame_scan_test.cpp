// The viewer's one walk over the world finds what the painters used to find with a walk each:
// the main camera and the components of each kind in World::FindAll's order, through a run in
// which objects come from pools, go back and die, on a runner level, a track with a titan and
// the sandbox (its building placement).
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../test_host.h"
#include "app/play/autopilot.h"
#include "app/screen/frame_scan.h"
#include "enemies/titan_enemy.h"
#include "platform/core/world.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text_label.h"
#include "powers/hell_blade.h"
#include "powers/timber.h"
#include "sandbox/building_placement.h"

namespace {

template <class T>
std::vector<T*> All(const eng::World& world) {
    std::vector<T*> out;
    world.FindAll(out);
    return out;
}

void ExpectAlike(const eng::World& world, const app::FrameScan& scan, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(scan.camera(), world.mainCamera());
    EXPECT_EQ(scan.effects(), All<eng::ParticleEffect>(world));
    EXPECT_EQ(scan.labels(), All<eng::TextLabel>(world));
    EXPECT_EQ(scan.sliders(), All<eng::Slider>(world));
    EXPECT_EQ(scan.titans(), All<Titan_Enemy>(world));
    EXPECT_EQ(scan.placer(), world.FindFirst<BuildingPlacement>());
    EXPECT_EQ(scan.sweeping(), world.FindFirst<Timber>() || world.FindFirst<HellBlade>());
}

TEST(FrameScan, FindsWhatTheLookUpsByTypeFindThroughARun) {
    const struct {
        const char* scene;
        int frames;
    } kRuns[] = {{"Level 5", 1500}, {"Test Track 1", 1200}, {"Sandbox", 300}};
    for (const auto& run : kRuns) {
        app::Host host;
        ASSERT_TRUE(test_host::Start(host, run.scene));
        app::Autopilot pilot(1);
        app::FrameScan scan;  // one scan object through the run, as the painter keeps it
        size_t seenEffects = 0, seenLabels = 0;
        for (int f = 1; f <= run.frames; ++f) {
            host.world().input().BeginFrame();
            pilot.Drive(host.world());
            host.Step();
            if (f % 50 != 0) continue;
            scan.Scan(host.world());
            ExpectAlike(host.world(), scan, std::string(run.scene) + " frame " + std::to_string(f));
            seenEffects = std::max(seenEffects, scan.effects().size());
            seenLabels = std::max(seenLabels, scan.labels().size());
        }
        // The runs show something of what is compared, or the comparison says little.
        EXPECT_NE(scan.camera(), nullptr) << run.scene;
        if (std::string(run.scene) != "Sandbox") {
            EXPECT_GT(seenEffects, 0u) << run.scene;
            EXPECT_GT(seenLabels, 0u) << run.scene;
        }
    }
}

}  // namespace
