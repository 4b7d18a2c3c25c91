// What the physics world refuses from its caller: ids that name nothing (empty, removed, or
// removed and their slot handed out again) and values outside what a collider or body can be.
// Each is a programmer error that would otherwise reach a freed record or another one's.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "physics_test_helpers.h"
#include "platform/physics/physics_world.h"

namespace eng {
namespace {

using testing::KinematicAt;
using testing::SphereAt;

// A world with one live collider on one live body, and ids that no longer name anything.
struct Ids {
    // Each case builds its own Ids, so the world and the ids that belong to it always match.
    PhysicsWorld world;
    ColliderId liveCollider;
    BodyId liveBody;
    ColliderId removedCollider, reusedCollider;  // the second's slot now holds another collider
    BodyId removedBody, reusedBody;              // likewise

    // The order matters. An added collider or body can take a slot freed before it, so the reused
    // ids are removed ahead of another add, while the removed ids are the last of their kind to be
    // made and nothing added afterwards can take their slots.
    Ids() {
        liveCollider = world.AddCollider(SphereAt(Vec3(0), 0.5f));
        liveBody = world.AddBody(KinematicAt(Vec3(0)));
        reusedCollider = world.AddCollider(SphereAt(Vec3(1, 0, 0), 0.5f));
        world.RemoveCollider(reusedCollider);
        world.AddCollider(SphereAt(Vec3(2, 0, 0), 0.5f));  // takes the freed slot
        // Made only after the freed slot is filled again, so that it gets a slot of its own and
        // the two stale ids are different cases.
        removedCollider = world.AddCollider(SphereAt(Vec3(3, 0, 0), 0.5f));
        world.RemoveCollider(removedCollider);
        reusedBody = world.AddBody(KinematicAt(Vec3(1, 0, 0)));
        world.RemoveBody(reusedBody);
        // Takes the slot of the body just removed, as the collider above does. The old id then
        // points at a live record, which only a check of more than the slot can tell from its own.
        world.AddBody(KinematicAt(Vec3(2, 0, 0)));
        removedBody = world.AddBody(KinematicAt(Vec3(3, 0, 0)));
        world.RemoveBody(removedBody);
    }
};

struct StaleId {
    const char* name;
    // Functions and not plain ids, because an id only means something in the world that gave it
    // out, and that world is built later, once for each case.
    std::function<ColliderId(const Ids&)> collider;
    std::function<BodyId(const Ids&)> body;
};

const std::vector<StaleId>& StaleIds() {
    // The empty id is simply a default one and needs no world. The other two are read from the Ids
    // handed in.
    static const std::vector<StaleId> ids = {
        {"empty", [](const Ids&) { return ColliderId{}; }, [](const Ids&) { return BodyId{}; }},
        {"removed", [](const Ids& w) { return w.removedCollider; },
         [](const Ids& w) { return w.removedBody; }},
        {"slot reused", [](const Ids& w) { return w.reusedCollider; },
         [](const Ids& w) { return w.reusedBody; }},
    };
    return ids;
}

TEST(PhysicsIdsDeathTest, EveryColliderOperationRefusesAnIdThatNamesNothing) {
    // In this style the child process starts the test program anew and runs up to the death
    // statement, where the default style forks the running process, which is risky once there are
    // other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Operation {
        const char* name;
        // Takes the whole Ids, so that an operation needing a second id can use a live one.
        std::function<void(Ids&, ColliderId)> use;
    };
    // Every other argument is a valid one, such as layer 3 or a live body, so the stale id is the
    // only thing left to refuse. The casts to void drop results that are of no interest here.
    const std::vector<Operation> operations = {
        {"RemoveCollider", [](Ids& w, ColliderId id) { w.world.RemoveCollider(id); }},
        {"SetEnabled", [](Ids& w, ColliderId id) { w.world.SetEnabled(id, false); }},
        {"IsTrigger", [](Ids& w, ColliderId id) { (void)w.world.IsTrigger(id); }},
        {"SetLayer", [](Ids& w, ColliderId id) { w.world.SetLayer(id, 3); }},
        {"SetShape", [](Ids& w, ColliderId id) { w.world.SetShape(id, ShapeDesc::Box(Vec3(1))); }},
        {"SetPose", [](Ids& w, ColliderId id) { w.world.SetPose(id, Vec3(1), Quat(1, 0, 0, 0), Vec3(1)); }},
        {"ColliderPose", [](Ids& w, ColliderId id) { (void)w.world.ColliderPose(id); }},
        {"UserValue", [](Ids& w, ColliderId id) { (void)w.world.UserValue(id); }},
        {"BodyOf", [](Ids& w, ColliderId id) { (void)w.world.BodyOf(id); }},
        {"AttachCollider",
         [](Ids& w, ColliderId id) { w.world.AttachCollider(w.liveBody, id, Vec3(0), Quat(1, 0, 0, 0)); }},
        {"DetachCollider", [](Ids& w, ColliderId id) { w.world.DetachCollider(id); }},
    };
    for (const StaleId& stale : StaleIds()) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.name) + " with an id " + stale.name);
            // Built afresh for each of the 33 pairs of id and operation, so no case depends on
            // what another did to the world.
            Ids w;
            const ColliderId id = stale.collider(w);
            // Contains is the one question that may be asked with a stale id: it answers false and
            // does not stop the program.
            EXPECT_FALSE(w.world.Contains(id));
            // The operation runs in a child process, which must both die and print this text. A
            // crash further on, without the message, fails the test.
            EXPECT_DEATH(op.use(w, id), "stale or empty collider id");
        }
    }
}

TEST(PhysicsIdsDeathTest, EveryBodyOperationRefusesAnIdThatNamesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Operation {
        const char* name;
        std::function<void(Ids&, BodyId)> use;
    };
    const std::vector<Operation> operations = {
        {"RemoveBody", [](Ids& w, BodyId id) { w.world.RemoveBody(id); }},
        {"AttachCollider",
         [](Ids& w, BodyId id) { w.world.AttachCollider(id, w.liveCollider, Vec3(0), Quat(1, 0, 0, 0)); }},
        {"CollidersOf",
         [](Ids& w, BodyId id) {
             // The list is there only to make the call complete; the id has to be refused first.
             std::vector<ColliderId> out;
             w.world.CollidersOf(id, out);
         }},
        {"SetBodyPose", [](Ids& w, BodyId id) { w.world.SetBodyPose(id, Vec3(1), Quat(1, 0, 0, 0)); }},
        {"SetBodyPoses",
         [](Ids& w, BodyId id) {
             // The stale id comes second, behind a valid change, so a check of the first entry
             // alone would not pass.
             const PhysicsWorld::BodyPoseChange changes[] = {{w.liveBody, Vec3(1), Quat(1, 0, 0, 0)},
                                                             {id, Vec3(2), Quat(1, 0, 0, 0)}};
             w.world.SetBodyPoses(changes);
         }},
        {"BodyPose", [](Ids& w, BodyId id) { (void)w.world.BodyPose(id); }},
        {"SetVelocity", [](Ids& w, BodyId id) { w.world.SetVelocity(id, Vec3(1)); }},
        {"SetKinematic", [](Ids& w, BodyId id) { w.world.SetKinematic(id, false); }},
        {"SetMass", [](Ids& w, BodyId id) { w.world.SetMass(id, 2); }},
        {"BodyUserValue", [](Ids& w, BodyId id) { (void)w.world.BodyUserValue(id); }},
    };
    for (const StaleId& stale : StaleIds()) {
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.name) + " with an id " + stale.name);
            Ids w;
            const BodyId id = stale.body(w);
            EXPECT_FALSE(w.world.Contains(id));
            // The wording differs from the collider's message, so AttachCollider, which takes an
            // id of each kind, is shown to refuse the right one in each test.
            EXPECT_DEATH(op.use(w, id), "stale or empty body id");
        }
    }
}

TEST(PhysicsIdsDeathTest, ValuesNoColliderOrBodyCanHaveAreRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        // Unlike the stale id cases, these use live ids or new descriptions, so only the value
        // asked for can be at fault.
        std::function<void(Ids&)> ask;
        const char* message;
    };
    // Layers run from 0 to 31, and 32 and -1 are the first values past either end. The expected
    // text is searched for as a pattern anywhere in the output, so a part of the message is
    // enough.
    const std::vector<Case> cases = {
        {"a collider on layer 32", [](Ids& w) { w.world.AddCollider(SphereAt(Vec3(0), 1, false, 32)); },
         "collider layer out of range"},
        {"a collider on layer -1", [](Ids& w) { w.world.AddCollider(SphereAt(Vec3(0), 1, false, -1)); },
         "collider layer out of range"},
        {"a collider moved to layer 32", [](Ids& w) { w.world.SetLayer(w.liveCollider, 32); },
         "collider layer out of range"},
        {"layers 0 and 32 told apart", [](Ids& w) { w.world.SetInteracts(0, 32, false); },
         "layer out of range"},
        {"a capsule along axis 3",
         [](Ids& w) {
             // Starts from a valid sphere and swaps in a capsule whose radius and height fit
             // together, leaving the axis, one past the last, as the only bad value.
             ColliderDesc d = SphereAt(Vec3(0), 1);
             d.shape = ShapeDesc::Capsule(0.5f, 2, 3);
             w.world.AddCollider(d);
         },
         "capsule axis must be 0, 1 or 2"},
        {"a moving body of no mass",
         [](Ids& w) {
             // A default description is of a non-kinematic body, which is why a mass of 0 is
             // refused.
             BodyDesc b;
             b.mass = 0;
             w.world.AddBody(b);
         },
         "non-kinematic body needs a positive mass"},
        {"a mass of 0", [](Ids& w) { w.world.SetMass(w.liveBody, 0); }, "mass must be positive"},
        {"a negative mass", [](Ids& w) { w.world.SetMass(w.liveBody, -1); }, "mass must be positive"},
        {"a mass of NaN", [](Ids& w) { w.world.SetMass(w.liveBody, std::nanf("")); },
         "mass must be positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ids w;
        // The live body is kinematic, and SetMass must refuse a bad mass even so. NaN is listed
        // apart from 0 and -1 because every ordered comparison with it is false: a test for "mass
        // <= 0" would let it through, while requiring "mass > 0" stops it.
        EXPECT_DEATH(c.ask(w), c.message);
    }
}

}  // namespace
}  // namespace eng
