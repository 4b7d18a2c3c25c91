// Trigger enter, stay and leave over moves; colliders going away and coming back; the
// order events come in; runs repeating exactly.
#include <cstring>

#include <gtest/gtest.h>

#include "physics_test_helpers.h"

namespace eng {
namespace {

using testing::Lines;
using testing::StepAndDescribe;

// A static unit box at the origin (collider 0) and a kinematic sphere trigger (collider 1).
struct BoxAndProbe {
    // The box is solid and has no body. The probe is a trigger carried by a kinematic body, so
    // exactly one of the two can move and the pair can give trigger events.
    PhysicsWorld world;
    ColliderId box;
    ColliderId probe;
    BodyId probeBody;

    // The box is added first, so its creation index is 0 and the probe's is 1; the expected lines
    // such as "enter 0 1" rest on this order. The probe hangs on its body with no offset, so the
    // body's position is the sphere's centre.
    explicit BoxAndProbe(Vec3 probeAt) {
        box = world.AddCollider(testing::BoxAt(Vec3(0), Vec3(1)));
        probe = world.AddCollider(testing::SphereAt(probeAt, 0.5f, true));
        probeBody = world.AddBody(testing::KinematicAt(probeAt));
        world.AttachCollider(probeBody, probe, Vec3(0), Quat(1, 0, 0, 0));
    }
    // Moves the body and not the collider, then steps once. The returned lines are the events of
    // that single step, so each call stands for one frame.
    Lines MoveAndStep(Vec3 to) {
        world.SetBodyPose(probeBody, to, Quat(1, 0, 0, 0));
        return StepAndDescribe(world);
    }
};

TEST(PhysicsEvents, EnterStayAndLeaveFollowTheMoves) {
    struct Move {
        float x;
        Lines expected;
    };
    // The sphere's radius is 0.5 and the box reaches 0.5 from its centre, so along x they touch up
    // to a distance of 1.0: 0.9 is inside, 1.2 is outside. A leave comes once, on the first step
    // apart, and the next step outside is silent. Standing still at 0.0 still gives a stay, since
    // that depends on the overlap and not on motion.
    const Move moves[] = {
        {-3.0f, {}},
        {-0.9f, {"enter 0 1"}},
        {-0.5f, {"stay 0 1"}},
        {0.0f, {"stay 0 1"}},
        {0.9f, {"stay 0 1"}},
        {1.2f, {"exit 0 1"}},
        {3.0f, {}},
        {0.0f, {"enter 0 1"}},
        {0.0f, {"stay 0 1"}},
        {-5.0f, {"exit 0 1"}},
        {-5.0f, {}},
    };
    BoxAndProbe scene(Vec3(-3, 0, 0));
    for (const Move& m : moves) {
        EXPECT_EQ(scene.MoveAndStep(Vec3(m.x, 0, 0)), m.expected) << "probe at x = " << m.x;
    }
}

TEST(PhysicsEvents, OverlapMeansTheShapesNotTheirBounds) {
    // Beside the box's edge the bounds overlap long before the sphere touches.
    struct Place {
        Vec3 at;
        Lines expected;
    };
    // At (0.9, 0.9) the sphere's bounds start at 0.4 on both axes, inside the box's 0.5, so a test
    // of bounds alone would report an enter. The shapes are apart there: 0.4 on each axis makes
    // 0.566 along the diagonal. The places are visited in order, and each expected line depends on
    // the one before.
    const Place places[] = {
        {Vec3(0.9f, 0.9f, 0), {}},             // 0.566 from the edge, radius 0.5
        {Vec3(0.8f, 0.8f, 0), {"enter 0 1"}},  // 0.424 from the edge
        {Vec3(0.95f, 0.0f, 0), {"stay 0 1"}},  // 0.45 from the face
        {Vec3(1.05f, 0.0f, 0), {"exit 0 1"}},  // 0.55 from the face
    };
    BoxAndProbe scene(Vec3(3, 3, 0));
    for (const Place& p : places) {
        EXPECT_EQ(scene.MoveAndStep(p.at), p.expected) << "probe at " << p.at.x << ", " << p.at.y;
    }
}

TEST(PhysicsEvents, GoingAwayInsideAVolumeSendsNoLeaveAndComingBackIsANewEnter) {
    enum class Away { DisableProbe, DisableBox, DisableBoth };
    for (Away away : {Away::DisableProbe, Away::DisableBox, Away::DisableBoth}) {
        SCOPED_TRACE(static_cast<int>(away));
        BoxAndProbe scene(Vec3(0.5f, 0, 0));
        // Switches whichever colliders this round is about: the probe unless only the box goes,
        // the box unless only the probe goes, so DisableBoth switches the two together.
        auto set = [&](bool on) {
            if (away != Away::DisableBox) scene.world.SetEnabled(scene.probe, on);
            if (away != Away::DisableProbe) scene.world.SetEnabled(scene.box, on);
        };
        // The probe starts inside the box, and the first step counts that as an enter although
        // nothing moved.
        EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
        set(false);
        EXPECT_EQ(StepAndDescribe(scene.world), Lines{}) << "no leave for a disabled collider";
        EXPECT_EQ(StepAndDescribe(scene.world), Lines{});
        set(true);
        EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
        EXPECT_EQ(StepAndDescribe(scene.world), Lines{"stay 0 1"});
        // Off and on again between two steps is still a new enter.
        set(false);
        set(true);
        // This step finds both colliders enabled and overlapping, just as the last one did.
        // Comparing the states at the two steps would therefore give a stay; the switching itself
        // has to make the world forget the pair.
        EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
    }
}

TEST(PhysicsEvents, ComingBackOutsideIsNothingAndMovingInIsAnEnter) {
    BoxAndProbe scene(Vec3(0.5f, 0, 0));
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
    scene.world.SetEnabled(scene.probe, false);
    // The body can still be moved while its collider is off. The move out of the box sends no
    // leave, because the pair ended when the probe was disabled.
    EXPECT_EQ(scene.MoveAndStep(Vec3(4, 0, 0)), Lines{});
    scene.world.SetEnabled(scene.probe, true);
    // Back on at x = 4, far beyond the touching distance of 1.0. An old pair still remembered here
    // would show up as a late exit.
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{});
    EXPECT_EQ(scene.MoveAndStep(Vec3(0.5f, 0, 0)), Lines{"enter 0 1"});
}

TEST(PhysicsEvents, RemovingAColliderSendsNoLeave) {
    BoxAndProbe scene(Vec3(0.5f, 0, 0));
    // Collider 2 sits inside the box as well as the probe, yet only its pair with the probe is
    // expected: neither it nor the box has a body, and both are solid.
    ColliderId extra = scene.world.AddCollider(testing::SphereAt(Vec3(0.5f, 0, 0), 0.2f));
    EXPECT_EQ(StepAndDescribe(scene.world), (Lines{"enter 0 1", "enter 1 2"}));
    scene.world.RemoveCollider(scene.box);
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"stay 1 2"});
    // Unlike removing a collider, this leaves both colliders of the pair in the world. The pair
    // merely stops counting, as neither has a body now, so the next step sends an exit.
    scene.world.RemoveBody(scene.probeBody);  // the probe stays, body-less: no pair left
    EXPECT_FALSE(scene.world.Contains(scene.box));
    EXPECT_TRUE(scene.world.Contains(extra));
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"exit 1 2"});
}

TEST(PhysicsEvents, LayerChangesStartAndEndPairs) {
    BoxAndProbe scene(Vec3(0.5f, 0, 0));
    scene.world.SetInteracts(0, 12, false);
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
    // The shapes have not moved and both colliders are still enabled. A pair that ends because its
    // layers no longer interact gets an exit, where disabling a collider gives none.
    scene.world.SetLayer(scene.box, 12);
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"exit 0 1"});
    scene.world.SetLayer(scene.box, 0);
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
    // A layer can be told apart from itself. Both colliders are on layer 0 here, so this one call
    // ends their pair.
    scene.world.SetInteracts(0, 0, false);
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"exit 0 1"});
}

TEST(PhysicsEvents, EventsComeSortedByCreationOfBothColliders) {
    PhysicsWorld world;
    // Three overlapping triggers on kinematic bodies and two static boxes, made in an
    // order unrelated to where they stand.
    std::vector<ColliderId> made;
    // All five are spheres of radius 0.5, so two touch when their centres are at most 1.0 apart.
    // Colliders 0 and 2 stand together near x = 10, and 1, 3 and 4 near x = 0.
    const Vec3 places[] = {Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(10.4f, 0, 0), Vec3(0.4f, 0, 0),
                           Vec3(0.2f, 0, 0)};
    for (int i = 0; i < 5; ++i) {
        bool trigger = i != 1 && i != 3;
        ColliderId c = world.AddCollider(testing::SphereAt(places[i], 0.5f, trigger));
        if (trigger)
            world.AttachCollider(world.AddBody(testing::KinematicAt(places[i])), c, Vec3(0),
                                 Quat(1, 0, 0, 0));
        made.push_back(c);
    }
    // Colliders 1 and 3 overlap too, but are both solid and without a body, so they give no line.
    EXPECT_EQ(StepAndDescribe(world), (Lines{"enter 0 2", "enter 1 4", "enter 3 4"}));
    // Collider 2 leaves for x = 20 and 0 joins the group near x = 0, touching 1, 3 and 4 at once.
    // The bodies are moved in the order 2, 0, while the events must still come by first index and
    // then second, with the exit of 0 and 2 standing between the enters.
    world.SetBodyPose(world.BodyOf(made[2]), Vec3(20, 0, 0), Quat(1, 0, 0, 0));
    world.SetBodyPose(world.BodyOf(made[0]), Vec3(0.1f, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(StepAndDescribe(world),
              (Lines{"enter 0 1", "exit 0 2", "enter 0 3", "enter 0 4", "stay 1 4", "stay 3 4"}));
}

TEST(PhysicsEvents, NothingHappensOnAZeroStep) {
    BoxAndProbe scene(Vec3(0.5f, 0, 0));
    EXPECT_EQ(StepAndDescribe(scene.world, 0.0f), Lines{});
    EXPECT_EQ(StepAndDescribe(scene.world, -1.0f), Lines{});
    // An enter and not a stay: the zero and negative steps must leave no record of the overlapping
    // pair.
    EXPECT_EQ(StepAndDescribe(scene.world), Lines{"enter 0 1"});
}

// A busy scene: static boxes, kinematic triggers sweeping through, bodies falling and
// knocking into each other. Everything a run produces, as exact text.
std::vector<std::string> RunBusyScene() {
    PhysicsWorld world;
    std::vector<std::string> log;
    // The slab is 1 thick and centred at y = -0.5, so its top is the ground at y = 0.
    world.AddCollider(testing::BoxAt(Vec3(0, -0.5f, 0), Vec3(40, 1, 40)));
    for (int i = 0; i < 12; ++i)
        world.AddCollider(testing::BoxAt(Vec3(float(i) * 2.0f - 12, 0.5f, 3), Vec3(1)));
    std::vector<BodyId> sweepers;
    for (int i = 0; i < 8; ++i) {
        // Centred at 0.5 with radius 0.6, the sweepers dip 0.1 into the ground and so overlap it
        // all the way.
        Vec3 at(float(i) * 1.5f - 6, 0.5f, -4);
        ColliderId c = world.AddCollider(testing::SphereAt(at, 0.6f, true));
        sweepers.push_back(world.AddBody(testing::KinematicAt(at)));
        world.AttachCollider(sweepers.back(), c, Vec3(0), Quat(1, 0, 0, 0));
    }
    std::vector<BodyId> fallers;
    for (int i = 0; i < 10; ++i) {
        BodyDesc desc;
        // Two rows of five, each body 0.8 higher than the last, so they land one after another.
        // For i = 7 the position is (0, 7.6, 0.7).
        desc.pose.position = Vec3(float(i % 5) * 0.7f - 1.4f, 2.0f + float(i) * 0.8f, float(i / 5) * 0.7f);
        desc.pose.rotation = glm::angleAxis(0.3f * float(i), glm::normalize(Vec3(1, 1, 0)));
        fallers.push_back(world.AddBody(desc));
        ColliderDesc shape =
            (i % 2) ? testing::BoxAt(Vec3(0), Vec3(0.6f)) : testing::SphereAt(Vec3(0), 0.35f);
        world.AttachCollider(fallers.back(), world.AddCollider(shape), Vec3(0), Quat(1, 0, 0, 0));
    }
    for (int frame = 0; frame < 150; ++frame) {
        for (size_t i = 0; i < sweepers.size(); ++i) {
            // Worked out from the frame number and not added up. A sweeper heading straight for a
            // box in the row at z = 3 meets its face once z passes 2.5 - 0.6 = 1.9, at frame 50
            // where z = 2.0.
            float z = -4 + 0.12f * float(frame);
            world.SetBodyPose(sweepers[i], Vec3(float(i) * 1.5f - 6, 0.5f, z), Quat(1, 0, 0, 0));
        }
        world.Step(testing::kFrame);
        for (const ContactEvent& e : world.Events()) {
            char line[160];
            uint32_t bits[6];
            // The floats are logged as their raw bits, so equal text means equal bits. Rounded
            // decimals would hide a difference in the last place, and 0 and -0 print differently
            // this way.
            std::memcpy(bits, &e.point, sizeof(float) * 3);
            std::memcpy(bits + 3, &e.normal, sizeof(float) * 3);
            std::snprintf(line, sizeof(line), "%d %s %u %u %08x%08x%08x %08x%08x%08x", frame,
                          testing::KindName(e.kind), world.CreationIndex(e.a), world.CreationIndex(e.b),
                          bits[0], bits[1], bits[2], bits[3], bits[4], bits[5]);
            log.push_back(line);
        }
    }
    for (BodyId b : fallers) {
        Pose p = world.BodyPose(b);
        char line[96];
        // %a prints a float exactly, in hexadecimal, so the resting places are compared to the
        // last bit too.
        std::snprintf(line, sizeof(line), "rest %a %a %a", p.position.x, p.position.y, p.position.z);
        log.push_back(line);
    }
    return log;
}

TEST(PhysicsEvents, TwoRunsWithTheSameInputsGiveTheSameEventsInTheSameOrder) {
    std::vector<std::string> first = RunBusyScene();
    std::vector<std::string> second = RunBusyScene();
    // Two empty logs would also be equal, so the comparison means nothing without this.
    ASSERT_GT(first.size(), 40u) << "the scene should be eventful";
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace eng
