// Which collider pairs report what: every kind of pair (trigger or solid, no body,
// kinematic or non-kinematic body) in both creation orders, layers, one body.
#include <gtest/gtest.h>

#include "physics_test_helpers.h"

namespace eng {
namespace {

using testing::Lines;
using testing::StepAndDescribe;

enum class Holder { None, Kinematic, Dynamic };

struct Side {
    bool trigger;
    Holder holder;
    int layer = 0;
};

std::string Name(const Side& s) {
    std::string n = s.trigger ? "trigger" : "solid";
    switch (s.holder) {
        case Holder::None:
            return n + "/no body";
        case Holder::Kinematic:
            return n + "/kinematic";
        case Holder::Dynamic:
            return n + "/dynamic";
    }
    // Reached only by a value outside the enum.
    return n;
}

// Bullet picks its contact algorithm by the two shapes (and some of them ask first whether
// the pair is wanted), so every rule is tried with every pair of shapes.
constexpr ShapeKind kShapes[] = {ShapeKind::Sphere, ShapeKind::Box, ShapeKind::Capsule};

const char* ShapeName(ShapeKind k) {
    switch (k) {
        case ShapeKind::Sphere:
            return "sphere";
        case ShapeKind::Box:
            return "box";
        case ShapeKind::Capsule:
            return "capsule";
    }
    return "?";
}

// Starts from a sphere's description so that position, trigger flag and layer carry over, and
// replaces only the shape. The order of calls matters: the first collider made in a world prints
// as 0.
ColliderId Make(PhysicsWorld& world, const Side& s, ShapeKind shape, Vec3 at) {
    ColliderDesc d = testing::SphereAt(at, 0.5f, s.trigger, s.layer);
    if (shape == ShapeKind::Box) d.shape = ShapeDesc::Box(Vec3(1));
    if (shape == ShapeKind::Capsule) d.shape = ShapeDesc::Capsule(0.5f, 2.0f);
    ColliderId c = world.AddCollider(d);
    if (s.holder == Holder::None) return c;
    BodyId b =
        world.AddBody(s.holder == Holder::Kinematic ? testing::KinematicAt(at) : testing::FloatingAt(at));
    world.AttachCollider(b, c, Vec3(0), Quat(1, 0, 0, 0));
    return c;
}

struct PairCase {
    Side first, second;
    const char* expected;  // event on the first step: "enter", "collide" or "" for none
};

// One-letter names keep the table below readable as a grid: T and S fill Side::trigger, while N, K
// and D fill Side::holder.
constexpr bool T = true, S = false;
constexpr Holder N = Holder::None, K = Holder::Kinematic, D = Holder::Dynamic;

// The first 21 rows are every unordered pair of the six kinds of side on the default layer. Two
// rules cover them: a pair with a trigger enters when at least one side has a body of either sort,
// and two solids collide only when at least one body is dynamic. So a trigger and a solid that
// both lack a body give nothing, nor do two kinematic solids.
const PairCase kPairCases[] = {
    {{T, N}, {T, N}, ""},
    {{T, N}, {T, K}, "enter"},
    {{T, N}, {T, D}, "enter"},
    {{T, N}, {S, N}, ""},
    {{T, N}, {S, K}, "enter"},
    {{T, N}, {S, D}, "enter"},
    {{T, K}, {T, K}, "enter"},
    {{T, K}, {T, D}, "enter"},
    {{T, K}, {S, N}, "enter"},
    {{T, K}, {S, K}, "enter"},
    {{T, K}, {S, D}, "enter"},
    {{T, D}, {T, D}, "enter"},
    {{T, D}, {S, N}, "enter"},
    {{T, D}, {S, K}, "enter"},
    {{T, D}, {S, D}, "enter"},
    {{S, N}, {S, N}, ""},
    {{S, N}, {S, K}, ""},
    {{S, N}, {S, D}, "collide"},
    {{S, K}, {S, K}, ""},
    {{S, K}, {S, D}, "collide"},
    {{S, D}, {S, D}, "collide"},
    // Layers 8 and 9 are told not to interact below.
    {{T, K, 8}, {S, N, 9}, ""},
    {{T, K, 8}, {T, K, 9}, ""},
    {{S, D, 8}, {S, N, 9}, ""},
    {{S, D, 8}, {S, D, 9}, ""},
    {{T, K, 8}, {S, N, 8}, "enter"},
};

TEST(PhysicsPairs, EachKindOfPairGetsTheEventsOfTheRule) {
    for (const PairCase& pc : kPairCases) {
        // Swapping changes only which side is created first. With both orders and three shapes on
        // each side a row runs 18 times, which makes 468 worlds for the 26 rows.
        for (bool swapped : {false, true}) {
            for (ShapeKind earlyShape : kShapes) {
                for (ShapeKind lateShape : kShapes) {
                    const Side& early = swapped ? pc.second : pc.first;
                    const Side& late = swapped ? pc.first : pc.second;
                    SCOPED_TRACE(Name(early) + " " + ShapeName(earlyShape) + " (layer " +
                                 std::to_string(early.layer) + ") created before " + Name(late) + " " +
                                 ShapeName(lateShape) + " (layer " + std::to_string(late.layer) + ")");
                    PhysicsWorld world;
                    world.SetInteracts(8, 9, false);
                    Make(world, early, earlyShape, Vec3(0));
                    // Each shape reaches at least 0.5 from its centre along x, so at 0.6 apart any
                    // two overlap by at least 0.4. Where no event is expected, it is the rule that
                    // stops it and not a gap.
                    Make(world, late, lateShape, Vec3(0.6f, 0, 0));
                    const std::string want = pc.expected;
                    Lines first = StepAndDescribe(world);
                    if (want.empty()) {
                        EXPECT_EQ(first, Lines{});
                        // A second silent step shows that the event is not merely late.
                        EXPECT_EQ(StepAndDescribe(world), Lines{});
                        continue;
                    }
                    // The earlier collider is always `a`, whichever side is the trigger.
                    EXPECT_EQ(first, Lines{want + " 0 1"});
                    Lines second = StepAndDescribe(world);
                    if (want == "enter") {
                        EXPECT_EQ(second, Lines{"stay 0 1"});
                    } else {
                        EXPECT_EQ(second, Lines{}) << "a collision reports only its first contact";
                    }
                }
            }
        }
    }
}

TEST(PhysicsPairs, PairsMovedTogetherAreFoundWhateverTheShapes) {
    // Made far apart and brought together by code, as pooled objects are.
    for (ShapeKind moverShape : kShapes) {
        for (ShapeKind standShape : kShapes) {
            SCOPED_TRACE(std::string(ShapeName(moverShape)) + " moved onto " + ShapeName(standShape));
            PhysicsWorld world;
            Make(world, Side{true, Holder::None}, standShape, Vec3(0, 0, 50));
            ColliderId mover = Make(world, Side{false, Holder::Kinematic}, moverShape, Vec3(200, 0, 0));
            // One step while far apart makes the world start from no contact, so the enter that
            // follows can only come from the move.
            EXPECT_EQ(StepAndDescribe(world), Lines{});
            world.SetBodyPose(world.BodyOf(mover), Vec3(0.3f, 0, 50), Quat(1, 0, 0, 0));
            EXPECT_EQ(StepAndDescribe(world), Lines{"enter 0 1"});
            world.SetBodyPose(world.BodyOf(mover), Vec3(200, 0, 0), Quat(1, 0, 0, 0));
            EXPECT_EQ(StepAndDescribe(world), Lines{"exit 0 1"});
        }
    }
}

TEST(PhysicsPairs, CollidersOfOneBodyNeverPair) {
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic body" : "non-kinematic body");
        PhysicsWorld world;
        BodyId body = world.AddBody(kinematic ? testing::KinematicAt(Vec3(0)) : testing::FloatingAt(Vec3(0)));
        ColliderId solid = world.AddCollider(testing::BoxAt(Vec3(0), Vec3(1)));
        ColliderId trigger = world.AddCollider(testing::SphereAt(Vec3(0), 0.7f, true));
        ColliderId other = world.AddCollider(testing::SphereAt(Vec3(0), 0.3f));
        world.AttachCollider(body, solid, Vec3(0), Quat(1, 0, 0, 0));
        world.AttachCollider(body, trigger, Vec3(0), Quat(1, 0, 0, 0));
        // All three shapes overlap: the sphere of 0.3 at x = 0.2 lies within both the box and the
        // sphere of 0.7. On separate bodies the trigger would enter with each solid, and dynamic
        // solids would collide.
        world.AttachCollider(body, other, Vec3(0.2f, 0, 0), Quat(1, 0, 0, 0));
        EXPECT_EQ(StepAndDescribe(world), Lines{});
        // The non-kinematic run is the telling one, since contacts do not move a kinematic body.
        // The comparison is exact, so even a tiny push would fail it.
        EXPECT_EQ(world.BodyPose(body).position, Vec3(0)) << "its own parts must not push it";
    }
}

TEST(PhysicsPairs, DisabledCollidersTakeNoPart) {
    for (int disabled : {0, 1}) {
        PhysicsWorld world;
        ColliderDesc trigger = testing::SphereAt(Vec3(0), 0.5f, true);
        ColliderDesc solid = testing::BoxAt(Vec3(0.5f, 0, 0), Vec3(1));
        (disabled == 0 ? trigger : solid).enabled = false;
        ColliderId t = world.AddCollider(trigger);
        world.AttachCollider(world.AddBody(testing::KinematicAt(Vec3(0))), t, Vec3(0), Quat(1, 0, 0, 0));
        world.AddCollider(solid);
        // With both enabled, the sphere of radius 0.5 at 0 and the box from x = 0 to 1 would give
        // "enter 0 1".
        EXPECT_EQ(StepAndDescribe(world), Lines{}) << "disabled side " << disabled;
    }
}

}  // namespace
}  // namespace eng
