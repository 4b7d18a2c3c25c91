// The editor's own picking: a ray from the camera hits the nearest object's boxes and selects
// the file entry it belongs to; a drag meets the ground plane and snaps to the grid.
#include "app/editor/pick.h"

#include <gtest/gtest.h>

#include "app/editor/scene_editor.h"
#include "app/host/host.h"
#include "platform/core/world.h"

namespace app {
namespace {

TEST(Pick, RaysHitBoxesFromOutsideAndInsideAndMissOthers) {
    const PickBox box{{-1, 0, 4}, {1, 2, 6}};
    struct Case {
        eng::Ray ray;
        float at;  // negative: a miss
    };
    const Case cases[] = {
        {{{0, 1, 0}, {0, 0, 1}}, 4},    // straight at its near face
        {{{0, 1, 5}, {0, 0, 1}}, 0},    // from inside
        {{{0, 1, 10}, {0, 0, 1}}, -1},  // pointing away
        {{{3, 1, 0}, {0, 0, 1}}, -1},   // beside it, parallel
        {{{0, 5, 5}, {0, -1, 0}}, 3},   // from above
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RayHitsBox(c.ray, box), c.at) << c.ray.origin.x << " " << c.ray.origin.z;
}

TEST(Pick, TheGroundPointSnapsAndTheHitLiftsToItsEntry) {
    eng::Vec3 at;
    ASSERT_TRUE(RayOnPlane({{0, 10, 0}, glm::normalize(eng::Vec3(0, -1, 1))}, 0, at));
    EXPECT_NEAR(at.z, 10, 1e-4);
    EXPECT_FALSE(RayOnPlane({{0, 10, 0}, {0, 1, 0}}, 0, at)) << "away from the plane";
    EXPECT_EQ(SnapToGrid({1.13f, 2, -0.37f}, 0.25f), eng::Vec3(1.25f, 2, -0.25f));
    EXPECT_EQ(SnapToGrid({1.13f, 2, -0.37f}, 0.05f).x, 1.15f);

    // A gate's frame is hit from above; the gate's entry is what is picked.
    Host host;
    HostOptions o;
    o.contentDir = DefaultContentDir();
    o.temporarySave = true;
    std::string error;
    ASSERT_TRUE(host.Init(o, error) && host.StartScene("Level 1", error)) << error;
    eng::Entity* gate = host.loader().ids().at("gate1").Get();
    ASSERT_NE(gate, nullptr);
    const eng::Vec3 p = gate->transform().position();
    eng::Entity* picked = Pick(host.world(), host.loader(), {p + eng::Vec3(0, 20, 0), {0, -1, 0}});
    EXPECT_EQ(picked, gate) << (picked ? picked->name() : "nothing");
}

}  // namespace
}  // namespace app
