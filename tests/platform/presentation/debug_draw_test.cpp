/*
 * Checks how drawn shapes pass from the pending list to the shown one: a finished frame shows what
 * was drawn since the previous one ended, and then gives way to the next. One shape is drawn
 * between frames and the other from a component during them.
 */
#include "platform/presentation/debug_draw.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/world.h"

namespace eng {
namespace {

// Draws a ray while its counter lasts.
class Drawer : public Component {
  public:
    int frames = 0;
    void OnFrame() override {
        if (frames-- > 0) DebugDraw::Ray({0, 1, 0}, {0, 0, 2}, {1, 0, 0, 1});
    }
};

TEST(DebugDraw, ShowsExactlyTheLastFinishedFrame) {
    // The shape lists are static, so leftovers from another test would spoil the counts.
    DebugDraw::Clear();
    World world;
    world.AddSystem(std::make_unique<DebugDrawSystem>());
    auto& drawer = world.Create("Turner").Add<Drawer>();
    drawer.frames = 2;
    DebugDraw::Sphere({1, 2, 3}, 0.16f, {1, 0, 0, 1});  // between frames: part of the next one
    world.Frame(0.1);
    // Sphere first, then the ray: shapes keep the order in which they were drawn.
    ASSERT_EQ(DebugDraw::Shapes().size(), 2u);
    EXPECT_EQ(DebugDraw::Shapes()[0].kind, DebugShapeKind::Sphere);
    EXPECT_EQ(DebugDraw::Shapes()[0].radius, 0.16f);
    world.Frame(0.1);
    ASSERT_EQ(DebugDraw::Shapes().size(), 1u) << "the sphere lasted one frame";
    const DebugShape& ray = DebugDraw::Shapes()[0];
    EXPECT_EQ(ray.kind, DebugShapeKind::Line);
    EXPECT_EQ(ray.a, Vec3(0, 1, 0));
    EXPECT_EQ(ray.b, Vec3(0, 1, 2)) << "a ray ends at origin + direction";
    world.Frame(0.1);
    EXPECT_TRUE(DebugDraw::Shapes().empty()) << "nothing drawn, nothing shown";
    EXPECT_TRUE(DebugDraw::Pending().empty());
}

}  // namespace
}  // namespace eng
