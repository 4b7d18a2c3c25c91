// Ray casts, overlap spheres and check spheres.
#include <gtest/gtest.h>

#include "physics_test_helpers.h"

namespace eng {
namespace {

constexpr Quat kIdentity{1, 0, 0, 0};

// Unit boxes straight ahead at z = 5, 10 and 15 (layers 0, 8, 9).
struct Lane {
    PhysicsWorld world;
    ColliderId near, middle, far;
    // Each box reaches 0.5 either side of its centre, so a ray from the origin along z meets the
    // front faces at 4.5, 9.5 and 14.5.
    Lane() {
        near = world.AddCollider(testing::BoxAt(Vec3(0, 0, 5), Vec3(1), false, 0));
        middle = world.AddCollider(testing::BoxAt(Vec3(0, 0, 10), Vec3(1), false, 8));
        far = world.AddCollider(testing::BoxAt(Vec3(0, 0, 15), Vec3(1), false, 9));
    }
};

TEST(PhysicsRaycast, FindsTheNearestHitWithinMaskAndDistance) {
    struct Case {
        const char* name;
        Ray ray;
        float maxDistance;
        uint32_t mask;
        int expected;  // 0 near, 1 middle, 2 far, -1 miss
        float distance;
    };
    const Ray ahead{Vec3(0), Vec3(0, 0, 1)};
    // The limits 4.4 and 4.6 lie on either side of the first face at 4.5. From z = 30 the first
    // box met is the far one, whose back face is at 15.5, and 30 - 15.5 is 14.5. The direction of
    // length 3 still gives 4.5, so distances are in world units and not in multiples of the
    // direction.
    const Case cases[] = {
        {"nearest of several", ahead, 100, kAllLayers, 0, 4.5f},
        {"mask skips the nearest", ahead, 100, (1u << 8) | (1u << 9), 1, 9.5f},
        {"mask keeps only the far one", ahead, 100, 1u << 9, 2, 14.5f},
        {"too short", ahead, 4.4f, kAllLayers, -1, 0},
        {"just long enough", ahead, 4.6f, kAllLayers, 0, 4.5f},
        {"unlimited", ahead, std::numeric_limits<float>::infinity(), 1u << 9, 2, 14.5f},
        {"pointing away", Ray{Vec3(0), Vec3(0, 0, -1)}, 100, kAllLayers, -1, 0},
        {"passing beside", Ray{Vec3(2, 0, 0), Vec3(0, 0, 1)}, 100, kAllLayers, -1, 0},
        {"from behind", Ray{Vec3(0, 0, 30), Vec3(0, 0, -1)}, 100, kAllLayers, 2, 14.5f},
        {"unnormalised direction", Ray{Vec3(0), Vec3(0, 0, 3)}, 100, kAllLayers, 0, 4.5f},
        {"no layers", ahead, 100, 0, -1, 0},
    };
    Lane lane;
    const ColliderId boxes[] = {lane.near, lane.middle, lane.far};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = lane.world.Raycast(c.ray, c.maxDistance, c.mask, &hit);
        ASSERT_EQ(got, c.expected >= 0);
        // A miss has to stop here: expected is then -1, which would index before the start of
        // boxes, and there is no hit to check.
        if (!got) continue;
        EXPECT_EQ(hit.collider, boxes[c.expected]);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        Vec3 dir = glm::normalize(c.ray.direction);
        EXPECT_NEAR(glm::distance(hit.point, c.ray.origin + dir * c.distance), 0.0f, 1e-3f);
        // The hits in the table meet a face head on, so a unit normal points exactly against the
        // ray and the dot product is 1.
        EXPECT_NEAR(glm::dot(hit.normal, -dir), 1.0f, 1e-3f) << "normal faces the ray";
    }
}

TEST(PhysicsRaycast, SeesTriggersSkipsDisabledAndIgnoreRaycastByDefault) {
    Lane lane;
    ColliderId veil = lane.world.AddCollider(testing::SphereAt(Vec3(0, 0, 2), 0.5f, true));
    ColliderId hidden =
        lane.world.AddCollider(testing::BoxAt(Vec3(0, 0, 1), Vec3(0.5f), false, kIgnoreRaycastLayer));
    const Ray ahead{Vec3(0), Vec3(0, 0, 1)};
    RaycastHit hit;
    ASSERT_TRUE(lane.world.Raycast(ahead, &hit));
    EXPECT_EQ(hit.collider, veil) << "the default mask leaves out layer 2, triggers are seen";
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    // The hidden box's front face is at 1 - 0.25 = 0.75, nearer than the trigger's 1.5, so it wins
    // as soon as the mask lets its layer in.
    ASSERT_TRUE(lane.world.Raycast(ahead, 100, kAllLayers, &hit));
    EXPECT_EQ(hit.collider, hidden);
    lane.world.SetEnabled(veil, false);
    ASSERT_TRUE(lane.world.Raycast(ahead, &hit));
    // No step has run since SetEnabled, so a query has to see the change at once.
    EXPECT_EQ(hit.collider, lane.near);
    lane.world.SetEnabled(veil, true);
    ASSERT_TRUE(lane.world.Raycast(ahead, &hit));
    EXPECT_EQ(hit.collider, veil);
}

TEST(PhysicsRaycast, SeesPosesSetSinceTheLastStepAndBreaksTiesByCreation) {
    Lane lane;
    ColliderId twin = lane.world.AddCollider(testing::BoxAt(Vec3(0, 0, 5), Vec3(1)));
    RaycastHit hit;
    ASSERT_TRUE(lane.world.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, &hit));
    EXPECT_EQ(hit.collider, lane.near) << "same distance: the collider created first";
    lane.world.SetPose(twin, Vec3(0, 0, 3), kIdentity, Vec3(1));
    ASSERT_TRUE(lane.world.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, &hit));
    EXPECT_EQ(hit.collider, twin);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // The scale of the pose reaches the shape.
    lane.world.SetPose(twin, Vec3(0, 0, 3), kIdentity, Vec3(1, 1, 3));
    ASSERT_TRUE(lane.world.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, &hit));
    // Scaled by 3 along z, the box reaches 1.5 from its centre at 3, so its face moves from 2.5 to
    // 1.5.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
}

TEST(PhysicsOverlap, SphereFindsTouchingCollidersInCreationOrder) {
    PhysicsWorld world;
    std::vector<ColliderId> c;
    c.push_back(world.AddCollider(testing::BoxAt(Vec3(2, 0, 0), Vec3(1))));            // 0: face at 1.5
    c.push_back(world.AddCollider(testing::SphereAt(Vec3(-1.5f, 0, 0), 0.5f, true)));  // 1: trigger
    c.push_back(world.AddCollider(testing::BoxAt(Vec3(1.3f, 1.3f, 0), Vec3(1))));      // 2: edge 0.8,0.8
    ColliderDesc capsule;
    capsule.shape = ShapeDesc::Capsule(0.25f, 3.0f, 2);
    capsule.pose.position = Vec3(0, -1.2f, 0);
    c.push_back(world.AddCollider(capsule));                                               // 3: along z
    c.push_back(world.AddCollider(testing::SphereAt(Vec3(0, 0, 0.5f), 0.2f, false, 12)));  // 4: layer 12
    c.push_back(world.AddCollider(testing::SphereAt(Vec3(0, 3, 0), 0.5f)));                // 5: far
    ColliderDesc off = testing::SphereAt(Vec3(0), 0.5f);
    // The sphere surrounds the query centre, so if disabled colliders counted, 6 would turn up in
    // the results on its layer.
    off.enabled = false;
    c.push_back(world.AddCollider(off));  // 6: disabled
    // 7: a kinematic body's collider, a tall box that its body lays along z, from z = -4.5
    // to -0.5.
    ColliderId turned = world.AddCollider(testing::BoxAt(Vec3(0), Vec3(0.2f, 4, 0.2f)));
    BodyId body = world.AddBody(testing::KinematicAt(Vec3(0, 0, -1.2f)));
    world.AttachCollider(body, turned, Vec3(0), kIdentity);
    // The pose is set after attaching and no step follows, so the query must use the body's
    // present pose. Unturned, the box would be 2.4 away and appear only at radius 2.6.
    world.SetBodyPose(body, Vec3(0, 0, -2.5f), glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)));

    struct Case {
        const char* name;
        float radius;
        uint32_t mask;
        std::vector<int> expected;
    };
    // Distances from the origin decide the rows: 0.3 to collider 4, 0.5 to 7, 0.95 to 3, 1.0 to 1,
    // 1.131 to 2, 1.5 to 0 and 2.5 to 5. Touching counts, as 0.5 and 1.0 show. The last row
    // reaches every enabled collider, but its mask leaves out 4 on layer 12.
    const Case cases[] = {
        {"small", 0.4f, kAllLayers, {4}},
        {"the turned box", 0.5f, kAllLayers, {4, 7}},
        {"just touching the trigger, and the capsule", 1.0f, kAllLayers, {1, 3, 4, 7}},
        {"not yet the box edge", 1.12f, kAllLayers, {1, 3, 4, 7}},  // edge is 1.131 away
        {"box edge and face", 1.51f, kAllLayers, {0, 1, 2, 3, 4, 7}},
        {"mask", 1.51f, ~(1u << 12), {0, 1, 2, 3, 7}},
        {"large, one layer", 2.6f, 1u << 0, {0, 1, 2, 3, 5, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<ColliderId> found{ColliderId{}};  // replaced, not appended to
        world.OverlapSphere(Vec3(0), k.radius, k.mask, found);
        std::vector<ColliderId> want;
        // The turned box has its own variable and is not in c, which ends at index 6.
        for (int i : k.expected) want.push_back(i == 7 ? turned : c[i]);
        EXPECT_EQ(found, want);
        EXPECT_EQ(world.CheckSphere(Vec3(0), k.radius, k.mask), !want.empty());
    }
    // Each row above finds something, so the false answer is tried here: the nearest collider ends
    // at y = 3.5, which is 6.5 away.
    EXPECT_FALSE(world.CheckSphere(Vec3(0, 10, 0), 1.0f));
}

}  // namespace
}  // namespace eng
