// Rigid bodies: falling and resting, gravity and kinematic flags, locks, colliders riding
// a body at an offset, several colliders on one body.
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_test_helpers.h"

namespace eng {
namespace {

using testing::kFrame;

// The first component is w, so this is no turn at all.
constexpr Quat kIdentity{1, 0, 0, 0};

// The floor is 1 thick and centred at y = -0.5, so its top lies at y = 0 and the rest heights in
// the tests are measured from there. It reaches 10 units from the origin along x and z.
struct FloorScene {
    PhysicsWorld world;
    ColliderId floor;
    FloorScene() { floor = world.AddCollider(testing::BoxAt(Vec3(0, -0.5f, 0), Vec3(20, 1, 20))); }

    // Steps `frames` times and keeps every collision enter.
    std::vector<ContactEvent> Run(int frames) {
        std::vector<ContactEvent> hits;
        for (int i = 0; i < frames; ++i) {
            world.Step(kFrame);
            // Events are read after each step because they belong to that step; reading them once
            // after the loop would miss a landing halfway through. Only enters are kept, so a body
            // that lifts off and lands again is counted twice.
            for (const ContactEvent& e : world.Events()) {
                if (e.kind == ContactKind::CollisionEnter) hits.push_back(e);
            }
        }
        return hits;
    }
};

TEST(PhysicsBodies, AFallingBodyHitsTheFloorOnceAndComesToRest) {
    struct Drop {
        const char* name;
        ShapeDesc shape;
        float restHeight;
    };
    // The rest height is the distance from the centre to the lowest point: half the box, the
    // radius of the sphere, and for the capsule on its side its radius of 0.4, not half its
    // length.
    const Drop drops[] = {
        {"box", ShapeDesc::Box(Vec3(1)), 0.5f},
        {"sphere", ShapeDesc::Sphere(0.5f), 0.5f},
        {"capsule lying along x", ShapeDesc::Capsule(0.4f, 2.0f, 0), 0.4f},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.name);
        FloorScene scene;
        BodyDesc desc;
        desc.pose.position = Vec3(0, 3, 0);
        BodyId body = scene.world.AddBody(desc);
        ColliderDesc cd;
        cd.shape = d.shape;
        ColliderId c = scene.world.AddCollider(cd);
        scene.world.AttachCollider(body, c, Vec3(0), kIdentity);
        // Falling from 3 to 0.5 takes about 0.71 s, some 43 steps, so 240 steps leave over three
        // seconds to settle.
        std::vector<ContactEvent> hits = scene.Run(240);
        // Exactly one enter: the body must not bounce off or lose and regain contact while it
        // settles.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].a, scene.floor);
        EXPECT_EQ(hits[0].b, c);
        EXPECT_NEAR(hits[0].point.y, 0.0f, 0.05f);
        EXPECT_NEAR(hits[0].normal.y, -1.0f, 1e-3f) << "from b (the body) towards a (the floor)";
        Pose rest = scene.world.BodyPose(body);
        EXPECT_NEAR(rest.position.y, d.restHeight, 0.03f);
        EXPECT_NEAR(rest.position.x, 0.0f, 0.01f);
        // The right height alone could be caught in passing; the speed shows that the body has
        // stopped.
        EXPECT_LT(glm::length(scene.world.Velocity(body)), 0.05f);
    }
}

TEST(PhysicsBodies, FlagsDecideWhatMoves) {
    struct Case {
        const char* name;
        bool kinematic, gravity;
        Vec3 velocity;
        Vec3 after;  // position after one second
        float tolerance;
    };
    // Gravity gets a wide tolerance because stepping is not exact. If each step changes the speed
    // before the position, 60 steps fall 9.81 / 3600 * 1830 = 4.987 instead of 4.905, which is
    // 0.082 off and within 0.1. A kinematic body must not move at all, hence 0.
    const Case cases[] = {
        {"no gravity keeps its velocity", false, false, Vec3(1, 0, 2), Vec3(1, 10, 2), 1e-3f},
        {"gravity pulls down", false, true, Vec3(0), Vec3(0, 10 - 9.81f / 2, 0), 0.1f},
        {"kinematic ignores velocity", true, true, Vec3(5, 0, 0), Vec3(0, 10, 0), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        BodyDesc desc;
        desc.isKinematic = c.kinematic;
        desc.useGravity = c.gravity;
        desc.velocity = c.velocity;
        desc.pose.position = Vec3(0, 10, 0);
        BodyId body = world.AddBody(desc);
        world.AttachCollider(body, world.AddCollider(testing::SphereAt(Vec3(0), 0.5f)), Vec3(0), kIdentity);
        for (int i = 0; i < 60; ++i) world.Step(kFrame);
        Vec3 p = world.BodyPose(body).position;
        EXPECT_NEAR(p.x, c.after.x, c.tolerance);
        EXPECT_NEAR(p.y, c.after.y, c.tolerance);
        EXPECT_NEAR(p.z, c.after.z, c.tolerance);
        // A kinematic body is not listed as simulated, even with gravity and a velocity set.
        EXPECT_EQ(world.SimulatedBodies().size(), c.kinematic ? 0u : 1u);
    }
}

TEST(PhysicsBodies, LocksHoldRotationAndPosition) {
    PhysicsWorld world;
    BodyDesc desc;
    desc.pose.position = Vec3(0, 5, 0);
    // Unlocked, this spin of about 3.74 radians a second would bring |w| to roughly 0.30 after one
    // second, so the check on the rotation would notice it.
    desc.angularVelocity = Vec3(3, 2, 1);
    desc.velocity = Vec3(1, 0, 0);
    desc.freezeRotation[0] = desc.freezeRotation[1] = desc.freezeRotation[2] = true;
    desc.freezePosition[1] = true;
    BodyId body = world.AddBody(desc);
    world.AttachCollider(body, world.AddCollider(testing::BoxAt(Vec3(0), Vec3(1))), Vec3(0), kIdentity);
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    Pose p = world.BodyPose(body);
    EXPECT_NEAR(p.position.y, 5.0f, 1e-4f) << "y is locked, gravity or not";
    EXPECT_NEAR(p.position.x, 1.0f, 1e-3f);
    // A quaternion and its negative are the same rotation, so w may be 1 or -1.
    EXPECT_NEAR(std::abs(p.rotation.w), 1.0f, 1e-5f);
}

TEST(PhysicsBodies, ABodyMadeNonKinematicStartsToFall) {
    FloorScene scene;
    BodyId body = scene.world.AddBody(testing::KinematicAt(Vec3(0, 4, 0)));
    ColliderId piano = scene.world.AddCollider(testing::BoxAt(Vec3(0), Vec3(1)));
    scene.world.AttachCollider(body, piano, Vec3(0), kIdentity);
    EXPECT_TRUE(scene.Run(30).empty());
    // Compared exactly: a kinematic body must not drift even by rounding.
    EXPECT_EQ(scene.world.BodyPose(body).position.y, 4.0f);
    scene.world.SetKinematic(body, false);
    // The drop from 4 to 0.5 takes about 0.85 s, or 51 steps, so 120 are enough to land and
    // settle.
    std::vector<ContactEvent> hits = scene.Run(120);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].b, piano);
    EXPECT_NEAR(scene.world.BodyPose(body).position.y, 0.5f, 0.03f);
}

TEST(PhysicsBodies, CollidersRideTheBodyAtTheirOffset) {
    FloorScene scene;
    BodyDesc desc;
    desc.pose.position = Vec3(2, 6, 0);
    BodyId body = scene.world.AddBody(desc);
    // A box one unit above the body origin, its centre half a unit higher still.
    ColliderDesc box = testing::BoxAt(Vec3(0), Vec3(1));
    box.shape.center = Vec3(0, 0.5f, 0);
    ColliderId c = scene.world.AddCollider(box);
    scene.world.AttachCollider(body, c, Vec3(0, 1, 0), kIdentity);
    // A solid part here would reach the floor first and hold the box up. As a trigger it sinks
    // through, which the heights after the fall rely on.
    ColliderId sensor = scene.world.AddCollider(testing::SphereAt(Vec3(0), 0.25f, true));
    scene.world.AttachCollider(body, sensor, Vec3(0, -1, 0), kIdentity);
    EXPECT_EQ(scene.world.BodyPose(body).position, Vec3(2, 6, 0));
    // 6 for the body plus 1 for the attach offset. The shape's own centre, half a unit higher, is
    // not part of the collider pose, so this is 7 and not 7.5.
    EXPECT_NEAR(scene.world.ColliderPose(c).position.y, 7.0f, 1e-5f);
    scene.Run(240);
    // The box rests on the floor with its centre at 0.5: the body origin is 1.5 below.
    Pose rest = scene.world.BodyPose(body);
    EXPECT_NEAR(rest.position.y, -1.0f, 0.03f);
    EXPECT_NEAR(rest.position.x, 2.0f, 0.01f);
    // The body rests at -1 and the sensor hangs one lower, so it ends below the floor's top.
    EXPECT_NEAR(scene.world.ColliderPose(sensor).position.y, -2.0f, 0.03f) << "the trigger follows the body";
    scene.world.SetBodyPose(body, Vec3(5, 9, 1), kIdentity);
    // Holds at once, with no step in between.
    EXPECT_EQ(scene.world.BodyPose(body).position, Vec3(5, 9, 1));
}

TEST(PhysicsBodies, PosesSetTogetherEndAsPosesSetOneByOne) {
    // Kinematic and floating bodies, with no collider, one, or two at offsets; the list
    // names one body twice, so the later pose wins, and runs longer than the world looks ahead.
    struct Made {
        PhysicsWorld world;
        std::vector<BodyId> bodies;
        std::vector<ColliderId> colliders;
    };
    auto make = [](Made& m) {
        // Odd bodies are kinematic and even ones float. The remainder of i by 3 gives the number
        // of colliders, and the second one, at k = 1, is a trigger one unit up. Both worlds are
        // built by the same calls, so equal indexes mean matching bodies and colliders.
        for (int i = 0; i < 24; ++i) {
            const Vec3 at(float(i), 0, 0);
            BodyId b = m.world.AddBody(i % 2 ? testing::KinematicAt(at) : testing::FloatingAt(at));
            m.bodies.push_back(b);
            for (int k = 0; k < i % 3; ++k) {
                ColliderId c = m.world.AddCollider(testing::SphereAt(at, 0.3f, k == 1));
                m.world.AttachCollider(b, c, Vec3(0, float(k), 0), kIdentity);
                m.colliders.push_back(c);
            }
        }
    };
    Made apart, together;
    make(apart);
    make(together);
    std::vector<PhysicsWorld::BodyPoseChange> changes;
    for (size_t i = 0; i < apart.bodies.size(); ++i) {
        const Quat turn = glm::angleAxis(0.1f * float(i), Vec3(0, 1, 0));
        changes.push_back({together.bodies[i], Vec3(float(i), 0.5f * float(i), 3), turn});
    }
    // Body 5 has two colliders, so its sensor ends at (7, 4, 3). Body 7 is at (7, 3.5, 3) with a
    // sphere: the centres are 0.5 apart and the radii add up to 0.6, so they overlap.
    changes.push_back({together.bodies[5], Vec3(7, 3, 3), kIdentity});  // its sensor meets body 7
    for (const auto& c : changes) {
        // The changes hold ids of the other world, so each is turned into its index and then into
        // the body made at the same place here. Going through the list in order also applies the
        // later pose of body 5 last.
        const size_t i =
            size_t(std::find(together.bodies.begin(), together.bodies.end(), c.id) - together.bodies.begin());
        apart.world.SetBodyPose(apart.bodies[i], c.position, c.rotation);
    }
    together.world.SetBodyPoses(changes);
    for (size_t i = 0; i < apart.bodies.size(); ++i) {
        // Exact equality is meant: setting poses together may be faster but must not differ even
        // by rounding.
        EXPECT_EQ(apart.world.BodyPose(apart.bodies[i]).position,
                  together.world.BodyPose(together.bodies[i]).position);
        EXPECT_EQ(apart.world.BodyPose(apart.bodies[i]).rotation,
                  together.world.BodyPose(together.bodies[i]).rotation);
    }
    for (size_t i = 0; i < apart.colliders.size(); ++i) {
        EXPECT_EQ(apart.world.ColliderPose(apart.colliders[i]).position,
                  together.world.ColliderPose(together.colliders[i]).position);
    }
    // One step makes both worlds report their contacts, which shows whether the collision state
    // agrees as well as the poses.
    apart.world.Step(kFrame);
    together.world.Step(kFrame);
    EXPECT_EQ(testing::Describe(apart.world), testing::Describe(together.world));
    // Two empty descriptions would be equal too, so this makes sure there was a contact to
    // compare.
    EXPECT_FALSE(testing::Describe(together.world).empty());
}

TEST(PhysicsBodies, ATriggerOnAMovingBodyReportsWhatItSweeps) {
    PhysicsWorld world;
    ColliderId post = world.AddCollider(testing::BoxAt(Vec3(3, 0, 0), Vec3(0.5f)));
    BodyDesc desc = testing::FloatingAt(Vec3(0));
    desc.velocity = Vec3(6, 0, 0);
    BodyId missile = world.AddBody(desc);
    ColliderId head = world.AddCollider(testing::SphereAt(Vec3(0), 0.3f, true));
    world.AttachCollider(missile, head, Vec3(0), kIdentity);
    std::vector<int> enterFrames, exitFrames;
    for (int frame = 0; frame < 60; ++frame) {
        world.Step(kFrame);
        for (const ContactEvent& e : world.Events()) {
            EXPECT_EQ(e.a, post);
            EXPECT_EQ(e.b, head);
            if (e.kind == ContactKind::TriggerEnter) enterFrames.push_back(frame);
            if (e.kind == ContactKind::TriggerExit) exitFrames.push_back(frame);
        }
    }
    // It moves 0.1 a step; the head touches the post between x = 2.45 and 3.55.
    EXPECT_EQ(enterFrames, std::vector<int>{25});
    // Frames count from 0, and frame f starts with the head at x = 0.1 * f. The expected frames
    // fit that starting position: 2.5 at frame 25 is the first past 2.45, and 3.6 at frame 36 is
    // the first past 3.55.
    EXPECT_EQ(exitFrames, std::vector<int>{36});
}

TEST(PhysicsBodies, PartsOfOneBodyReportTheirOwnContacts) {
    FloorScene scene;
    // The other colliders and the floor are on layer 0, so only the box put on layer 7 stops
    // meeting the floor.
    scene.world.SetInteracts(0, 7, false);
    BodyDesc desc;
    desc.pose.position = Vec3(0, 1.5f, 0);
    BodyId bar = scene.world.AddBody(desc);
    ColliderId left = scene.world.AddCollider(testing::SphereAt(Vec3(0), 0.5f));
    ColliderId right = scene.world.AddCollider(testing::SphereAt(Vec3(0), 0.5f));
    ColliderId ghost = scene.world.AddCollider(testing::BoxAt(Vec3(0), Vec3(0.4f), false, 7));
    scene.world.AttachCollider(bar, left, Vec3(-1, 0, 0), kIdentity);
    scene.world.AttachCollider(bar, right, Vec3(1, 0, 0), kIdentity);
    // If it did meet the floor, its lower side, 1.2 + 0.2 below the body, would hold the body at
    // 1.4 instead of 0.5.
    scene.world.AttachCollider(bar, ghost, Vec3(0, -1.2f, 0),
                               kIdentity);  // hangs below, layer 7 passes the floor
    std::vector<ContactEvent> hits = scene.Run(240);
    // One enter for each sphere, not one for the whole body, with the part attached first reported
    // first.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].b, left);
    EXPECT_EQ(hits[1].b, right);
    EXPECT_NEAR(scene.world.BodyPose(bar).position.y, 0.5f, 0.03f) << "the ghost part must not hold it up";
    // Queries see each part on its own.
    RaycastHit hit;
    ASSERT_TRUE(scene.world.Raycast(Ray{Vec3(1, 5, 0), Vec3(0, -1, 0)}, &hit));
    EXPECT_EQ(hit.collider, right);
    std::vector<ColliderId> near;
    // This sphere reaches from x = -1.8 to -1.4 and the left part begins at -1.5, so they overlap.
    // It stays 0.3 above the floor and far from the other parts.
    scene.world.OverlapSphere(Vec3(-1.6f, 0.5f, 0), 0.2f, kAllLayers, near);
    EXPECT_EQ(near, std::vector<ColliderId>{left});
    // A part switched off drops out; the body falls onto its last part.
    scene.world.SetEnabled(left, false);
    scene.Run(120);
    // The part that is off no longer holds up its end, so it sinks below its rest height of 0.5.
    // It still rides the body, which is why its pose can show the tilt.
    EXPECT_LT(scene.world.ColliderPose(left).position.y, 0.4f);
}

// A body changed many times between steps (switched on, colliders attached one by one, moved, given
// a speed) goes back into the simulation once; what was set meanwhile must all hold, and queries
// in between must already see it where it was put.
TEST(PhysicsBodies, ABodyChangedManyTimesBetweenStepsKeepsEverySetting) {
    FloorScene scene;
    PhysicsWorld& w = scene.world;
    const BodyId body = w.AddBody(testing::FloatingAt(Vec3(0, 1, 0)));
    const ColliderId solid = w.AddCollider(testing::SphereAt(Vec3(0, 1, 0), 0.5f));
    const ColliderId extra = w.AddCollider(testing::BoxAt(Vec3(0, 1, 0), Vec3(0.2f)));
    w.AttachCollider(body, solid, Vec3(0), kIdentity);
    w.AttachCollider(body, extra, Vec3(0), kIdentity);
    // Detached while the body is still at x = 0, so the move that follows must not take it along.
    w.DetachCollider(extra);
    w.SetBodyPose(body, Vec3(5, 1, 0), kIdentity);
    w.SetVelocity(body, Vec3(0, 0, 6));
    EXPECT_EQ(w.BodyPose(body).position, Vec3(5, 1, 0));
    EXPECT_EQ(w.Velocity(body), Vec3(0, 0, 6));

    RaycastHit hit;
    // The ray starts at y = 10 and meets the top of the sphere, 1 + 0.5, after 8.5 units. No step
    // has run since the move, so the query itself must already see the new place.
    ASSERT_TRUE(w.Raycast(Ray{Vec3(5, 10, 0), Vec3(0, -1, 0)}, 20, kDefaultRaycastMask, &hit));
    EXPECT_EQ(hit.collider, solid);
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);

    w.Step(kFrame);
    // One step at speed 6 covers 6 / 60 = 0.1, so the velocity set before the step must have
    // survived the changes.
    EXPECT_NEAR(w.BodyPose(body).position.z, 6 * kFrame, 1e-4f);
    EXPECT_NEAR(w.ColliderPose(solid).position.x, 5, 1e-4f);
    EXPECT_NEAR(w.ColliderPose(extra).position.x, 0, 1e-4f) << "detached: stays where it was";
    // Removed while waiting to go back: nothing of it is left to step.
    w.AttachCollider(body, extra, Vec3(0), kIdentity);
    w.RemoveBody(body);
    w.Step(kFrame);
    EXPECT_TRUE(w.SimulatedBodies().empty());
}

}  // namespace
}  // namespace eng
