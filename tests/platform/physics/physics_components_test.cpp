/*
 * Builds small worlds with a PhysicsSystem installed and checks what game code can observe of it:
 * contact callbacks, simulated poses and query answers. The event tests place objects, run frames
 * of 1/60 second and compare the lines that ContactLog components appended to one global list, in
 * exact order. The query tests ask the world directly, often between frames, to see whether a move
 * made by code has already arrived. Since the event list outlives any single world, it has to be
 * emptied before a new scene is judged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace eng {
namespace {

// Holds the lines in the order the callbacks ran, across all objects, so comparing it with a whole
// vector checks delivery order as well as content.
std::vector<std::string> g_events;

// Logs the contacts its object is told about as "object:kind:other".
class ContactLog : public Component {
  public:
    void Add(const char* kind, const Entity& other) {
        g_events.push_back(entity().name() + ":" + kind + ":" + other.name());
    }
    void OnTriggerEnter(Collider& c) override { Add("enter", c.entity()); }
    void OnTriggerStay(Collider& c) override { Add("stay", c.entity()); }
    void OnTriggerExit(Collider& c) override { Add("exit", c.entity()); }
    // Solid contacts are logged under their own word, so they cannot be mistaken for trigger
    // events. Stay and exit of solid contacts are not logged, so an object at rest adds no further
    // lines.
    void OnCollisionEnter(const Collision& c) override { Add("hit", *c.gameObject); }
};

class PhysicsComponents : public ::testing::Test {
  protected:
    void SetUp() override {
        g_events.clear();
        // The system is installed before any object exists, so the tests using this world cover
        // colliders and settings that arrive afterwards.
        world.AddSystem(std::make_unique<PhysicsSystem>(world));
    }
    Entity& Make(const std::string& name, Vec3 at) {
        Entity& e = world.Create(name);
        // The position is set before the caller adds a collider or body, so these are created with
        // the object already in place.
        e.transform().SetPosition(at);
        e.Add<ContactLog>();
        return e;
    }
    // Runs n whole frames, so Step(240) is four seconds. The trigger test expects one enter and
    // one stay from two calls, so it depends on a frame of this length making one physics step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
    }
    World world;
};

TEST_F(PhysicsComponents, TriggerEventsReachBothObjectsAndFollowMoves) {
    Entity& zone = Make("Zone", Vec3(0));
    zone.Add<BoxCollider>().isTrigger = true;
    Entity& ball = Make("Ball", Vec3(5, 0, 0));
    ball.Add<SphereCollider>();
    ball.Add<Rigidbody>().isKinematic = true;
    // At x = 5 the ball is clear of the zone, so this step must log nothing; the enter that
    // follows can then come only from the move.
    Step();
    EXPECT_TRUE(g_events.empty());
    ball.transform().SetPosition(Vec3(0.2f, 0, 0));  // moved by code, pushed before the step
    Step();
    Step();
    ball.transform().SetPosition(Vec3(5, 0, 0));
    Step();
    // Of the two steps spent inside, the first gives enter and the second stay. The zone's line
    // comes before the ball's in each pair, and a change in that order fails the test.
    std::vector<std::string> want = {"Zone:enter:Ball", "Ball:enter:Zone", "Zone:stay:Ball",
                                     "Ball:stay:Zone",  "Zone:exit:Ball",  "Ball:exit:Zone"};
    EXPECT_EQ(g_events, want);
}

TEST_F(PhysicsComponents, DeactivationSendsNoLeaveAndReactivationEntersAgain) {
    Entity& zone = Make("Zone", Vec3(0));
    zone.Add<BoxCollider>().isTrigger = true;
    Entity& ball = Make("Ball", Vec3(0));
    ball.Add<SphereCollider>();
    ball.Add<Rigidbody>().isKinematic = true;
    Step();
    ASSERT_EQ(g_events.size(), 2u);
    g_events.clear();
    ball.SetActive(false);
    // Two steps, so that an exit delivered one step late would be caught too.
    Step(2);
    EXPECT_TRUE(g_events.empty()) << "no leave for an object that went inactive";
    ball.SetActive(true);
    Step();
    // The ball did not move while it was inactive, yet its return counts as a new contact: enter,
    // not stay.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Zone:enter:Ball", "Ball:enter:Zone"}));
    g_events.clear();
    ball.Get<SphereCollider>()->SetEnabled(false);
    Step();
    EXPECT_TRUE(g_events.empty()) << "nor for a disabled collider";
}

TEST_F(PhysicsComponents, ChildColliderBelongsToTheParentsBodyAndTellsBoth) {
    Entity& zone = Make("Zone", Vec3(0));
    zone.Add<BoxCollider>().isTrigger = true;
    Entity& soldier = Make("Soldier", Vec3(3, 0, 0));
    soldier.Add<Rigidbody>().isKinematic = true;
    // Created directly instead of through Make because it needs a parent. It gets a collider but
    // no body of its own; the body sits on the soldier above it.
    Entity& hitbox = world.Create("Hitbox", &soldier);
    hitbox.Add<ContactLog>();
    hitbox.Add<CapsuleCollider>();
    Step();
    soldier.transform().SetPosition(Vec3(0));  // the child collider follows its body
    Step();
    // One contact gives three lines: the zone hears once, with the collider's object named and not
    // the body's, then the hitbox hears, then the soldier that owns the body.
    std::vector<std::string> want = {"Zone:enter:Hitbox", "Hitbox:enter:Zone", "Soldier:enter:Zone"};
    EXPECT_EQ(g_events, want);
}

TEST_F(PhysicsComponents, AColliderTakenFromUnderItsBodyLosesItWhenTheBodyGoes) {
    // The collider stays on the body it joined until that body leaves the world, even when
    // it no longer sits below it; then it is body-less, and only its own object hears.
    struct Way {
        const char* name;
        // Takes the soldier's body out of the world in one particular way; the expected events
        // afterwards are the same for all of them.
        std::function<void(World&, Entity& soldier)> end;
    };
    const Way ways[] = {
        {"object destroyed", [](World& w, Entity& s) { w.Destroy(s); }},
        {"body destroyed", [](World& w, Entity& s) { w.Destroy(*s.Get<Rigidbody>()); }},
        {"body disabled", [](World&, Entity& s) { s.Get<Rigidbody>()->SetEnabled(false); }},
        {"object switched off", [](World&, Entity& s) { s.SetActive(false); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        World w;
        w.AddSystem(std::make_unique<PhysicsSystem>(w));
        // Each way gets its own world inside one test, and SetUp ran just once, so the list is
        // emptied by hand here.
        g_events.clear();
        Entity& zone = w.Create("Zone");
        zone.Add<ContactLog>();
        zone.Add<BoxCollider>().isTrigger = true;
        // The zone has a body of its own, so one of the pair still has one after the hitbox has
        // lost the soldier's.
        zone.Add<Rigidbody>().isKinematic = true;
        Entity& soldier = w.Create("Soldier");
        soldier.transform().SetPosition(Vec3(6, 0, 0));
        soldier.Add<ContactLog>();
        soldier.Add<Rigidbody>().isKinematic = true;
        Entity& hitbox = w.Create("Hitbox", &soldier);
        hitbox.Add<ContactLog>();
        hitbox.Add<SphereCollider>();
        // This frame lets the hitbox join the soldier's body at x = 6, away from the zone, before
        // the two are separated.
        w.Frame(1.0 / 60);
        // Detached before the soldier goes, so that destroying or switching off that object does
        // not reach the hitbox as its child.
        hitbox.transform().SetParent(nullptr);
        way.end(w, soldier);
        w.Frame(1.0 / 60);
        hitbox.transform().SetPosition(Vec3(0));
        w.Frame(1.0 / 60);
        // A hitbox still tied to the old body would add "Soldier:enter:Zone", as in the parent's
        // body test. Where the soldier's object stays active, its log is still there to show that.
        EXPECT_EQ(g_events, (std::vector<std::string>{"Zone:enter:Hitbox", "Hitbox:enter:Zone"}));
    }
}

TEST_F(PhysicsComponents, FallingBodyHitsTheFloorOnceAndComesToRest) {
    Entity& floor = Make("Floor", Vec3(0, -0.5f, 0));
    // Centred at y = -0.5 and 1 high, the floor has its top at y = 0, so a box of height 1 comes
    // to rest with its centre at 0.5.
    floor.Add<BoxCollider>().size = Vec3(20, 1, 20);
    Entity& box = Make("Box", Vec3(0, 3, 0));
    box.Add<BoxCollider>();
    box.Add<Rigidbody>();
    Step(240);
    int hits = 0;
    // The floor logs its own line for the same contact, so only the box's side is counted. A
    // bounce that left the floor and landed again would make it 2.
    for (const auto& e : g_events) hits += e == "Box:hit:Floor";
    EXPECT_EQ(hits, 1);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f) << "the object follows its simulated body";
    EXPECT_LT(glm::length(box.Get<Rigidbody>()->velocity()), 0.05f);
}

TEST_F(PhysicsComponents, BodyFlagsSetByCodeReachThePhysicsWorld) {
    Entity& box = Make("Box", Vec3(0, 3, 0));
    box.Add<BoxCollider>();
    Rigidbody& body = box.Add<Rigidbody>();  // joins as a falling body
    body.isKinematic = true;                 // then code pins it
    // Half a second is enough for an unpinned body to fall visibly, so an unchanged height shows
    // that the flag set after joining took effect.
    Step(30);
    EXPECT_FLOAT_EQ(box.transform().position().y, 3);
    body.isKinematic = false;
    Step(30);
    EXPECT_LT(box.transform().position().y, 2.5f);
}

TEST_F(PhysicsComponents, SimulatedBodyTurnedByCodeEveryFrameStaysFinite) {
    // Squad members copy the rig's heading every frame on a corner.
    Entity& member = Make("Member", Vec3(0));
    member.Add<SphereCollider>();
    member.Add<Rigidbody>().useGravity = false;
    // One degree per frame up to 119, so the comparison of angles does not meet the wrap at 360.
    for (int i = 0; i < 120; ++i) {
        member.transform().SetEulerAngles(Vec3(0, float(i), 0));
        Step();
        Vec3 p = member.transform().position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << "frame " << i;
        // The step must leave the angle as code set it; leftover spin of more than 0.01 degrees
        // per frame would show here.
        ASSERT_NEAR(member.transform().eulerAngles().y, float(i), 0.01f) << "frame " << i;
    }
}

TEST_F(PhysicsComponents, LayerSettingsAppliedAfterInstallStillCount) {
    world.layerNames[11] = "Squad";
    world.noInteraction = {{"Squad", "Squad"}};
    // Raised after both tables are filled, so whoever compares the counter finds complete
    // settings.
    ++world.layerSettingsVersion;
    Entity& a = Make("A", Vec3(0));
    a.SetLayer(11);
    a.Add<SphereCollider>().isTrigger = true;
    a.Add<Rigidbody>().isKinematic = true;
    Entity& b = Make("B", Vec3(0));
    b.SetLayer(11);
    b.Add<SphereCollider>();
    b.Add<Rigidbody>().isKinematic = true;
    // Both spheres sit at the origin and one is a trigger, so without the excluded pair this
    // overlap would be expected to log enter events.
    Step(2);
    EXPECT_TRUE(g_events.empty()) << "Squad does not meet Squad";
}

// Checks on creation whether a wall stands at the origin.
class Prober : public Component {
  public:
    bool sawWall = false;
    void OnCreate() override { sawWall = CheckSphere(world(), Vec3(0), 0.5f, LayerMask{~0u}); }
};

TEST_F(PhysicsComponents, CreationStepsOfASceneSeeCollidersFurtherDownTheFile) {
    Entity& prober = world.BuildEntity("Prober");
    prober.Add<Prober>();
    Entity& wall = world.BuildEntity("Wall");
    wall.Add<BoxCollider>();
    Entity& off = world.BuildEntity("Off");
    off.SetActive(false);
    off.transform().SetPosition(Vec3(0, 0, 10));
    off.Add<BoxCollider>();
    // The prober comes first in the list, so its OnCreate finds the wall only if colliders further
    // down are in the physics world before the first creation step runs.
    world.StartSceneObjects({&prober, &wall, &off});
    EXPECT_TRUE(prober.Get<Prober>()->sawWall);
    EXPECT_FALSE(CheckSphere(world, Vec3(0, 0, 10), 0.5f, LayerMask{~0u})) << "inactive objects stay out";
}

TEST_F(PhysicsComponents, QueriesAnswerWithComponentsAndSeeCodeMoves) {
    Entity& near = Make("Near", Vec3(0, 0, 5));
    near.Add<BoxCollider>();
    Entity& far = Make("Far", Vec3(0, 0, 10));
    far.Add<BoxCollider>();
    far.SetLayer(8);
    Hit hit;
    ASSERT_TRUE(Raycast(world, Ray{Vec3(0), Vec3(0, 0, 1)}, hit));
    EXPECT_EQ(&hit.collider->entity(), &near);
    // The box is centred at z = 5 with a half size of 0.5, so its near face is at 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    // The mask lets through layer 8 alone, so the ray passes the nearer box and reports the one
    // behind it.
    ASSERT_TRUE(Raycast(world, Ray{Vec3(0), Vec3(0, 0, 1)}, 100, LayerMask{1u << 8}, hit));
    EXPECT_EQ(&hit.collider->entity(), &far);
    near.transform().SetPosition(Vec3(0, 0, 50));  // no step in between
    std::vector<Collider*> found;
    OverlapSphere(world, Vec3(0, 0, 50), 1, LayerMask{~0u}, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->entity(), &near);
    EXPECT_FALSE(CheckSphere(world, Vec3(0, 0, 5), 0.4f, LayerMask{~0u}));
}

// A reader's ray cast (the renderer's shadows) pushes nothing: it sees the poses of the last
// push, and what moved since is still waiting for the next step.
TEST_F(PhysicsComponents, ARayCastAsPushedChangesNothing) {
    Entity& box = Make("Box", Vec3(0, 0, 5));
    box.Add<BoxCollider>();
    world.Frame(1.0 / 60);
    box.transform().SetPosition(Vec3(0, 0, 8));  // not pushed yet
    Hit hit;
    ASSERT_TRUE(RaycastAsPushed(world, Ray{Vec3(0), Vec3(0, 0, 1)}, 100, LayerMask{~0u}, hit));
    // Had the cast pushed the move to z = 8, the distance would be 7.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3) << "where the last step left it";
    std::vector<Transform*> moved;
    world.TakeMovedTransforms(moved);
    EXPECT_EQ(moved.size(), 1u) << "the move still waits for the step";
}

// Every way code moves a collider reaches the physics world before the next query and step:
// only moved transforms are pushed, so a move that is not noticed leaves the collider behind.
TEST_F(PhysicsComponents, EveryKindOfMoveIsPushed) {
    struct Case {
        const char* name;
        // Builds under `root` (at the origin, a sphere of radius 0.5 somewhere below it), moves
        // it, and says where the sphere must be found.
        std::function<Vec3(World&, Entity& root)> run;
    };
    auto sphereUnder = [](World& w, Entity& parent) -> Entity& {
        Entity& e = w.Create("Ball", &parent);
        e.Add<SphereCollider>().radius = 0.5f;
        return e;
    };
    const std::vector<Case> cases = {
        {"own position",
         [&](World& w, Entity& root) {
             // Moved before any frame has run, so the collider's first pose must already be the
             // new one.
             sphereUnder(w, root).transform().SetPosition(Vec3(7, 0, 0));
             return Vec3(7, 0, 0);
         }},
        {"parent moved",
         [&](World& w, Entity& root) {
             Entity& mid = w.Create("Mid", &root);
             sphereUnder(w, mid).transform().SetLocalPosition(Vec3(1, 0, 0));
             // The frame settles the old pose first, so the later move of the parent has to be
             // noticed by itself.
             w.Frame(1.0 / 60);
             mid.transform().SetPosition(Vec3(0, 0, 9));
             return Vec3(1, 0, 9);
         }},
        {"grandparent turned",
         [&](World& w, Entity& root) {
             Entity& mid = w.Create("Mid", &root);
             sphereUnder(w, mid).transform().SetLocalPosition(Vec3(3, 0, 0));
             w.Frame(1.0 / 60);
             root.transform().SetEulerAngles(Vec3(0, 90, 0));  // +x turns to -z
             return Vec3(0, 0, -3);
         }},
        {"parent rescaled",
         [&](World& w, Entity& root) {
             Entity& mid = w.Create("Mid", &root);
             sphereUnder(w, mid).transform().SetLocalPosition(Vec3(1, 0, 0));
             w.Frame(1.0 / 60);
             mid.transform().SetLocalScale(Vec3(4));  // centre at 4, radius 2
             // The scaled sphere spans x from 2 to 6. The probe at 5.5 misses if only the centre
             // was scaled (it would end at 4.5) or only the radius (it would end at 3).
             return Vec3(5.5f, 0, 0);
         }},
        {"reparented keeping its local pose",
         [&](World& w, Entity& root) {
             Entity& ball = sphereUnder(w, root);
             ball.transform().SetLocalPosition(Vec3(0, 2, 0));
             Entity& other = w.Create("Other");
             other.transform().SetPosition(Vec3(-6, 0, 0));
             w.Frame(1.0 / 60);
             // The local position stays (0, 2, 0) and only the parent changes, so the world
             // position becomes (-6, 2, 0) without any position being set.
             ball.transform().SetParent(&other.transform(), false);
             return Vec3(-6, 2, 0);
         }},
        {"moved while switched off",
         [&](World& w, Entity& root) {
             Entity& ball = sphereUnder(w, root);
             w.Frame(1.0 / 60);
             ball.SetActive(false);
             w.Frame(1.0 / 60);
             root.transform().SetPosition(Vec3(0, 5, 0));
             // This frame passes with the move made while the ball is off, so switching it on must
             // read the current pose and not wait for another move.
             w.Frame(1.0 / 60);
             ball.SetActive(true);
             return Vec3(0, 5, 0);
         }},
        {"under a body whose object moved",
         [&](World& w, Entity& root) {
             root.Add<Rigidbody>().isKinematic = true;
             sphereUnder(w, root).transform().SetLocalPosition(Vec3(0, 0, 1));
             w.Frame(1.0 / 60);
             root.transform().SetPosition(Vec3(2, 0, 0));
             return Vec3(2, 0, 1);
         }},
        {"moved again after a query took the list",
         [&](World& w, Entity& root) {
             Entity& ball = sphereUnder(w, root);
             ball.transform().SetPosition(Vec3(0, 0, 4));
             EXPECT_TRUE(CheckSphere(w, Vec3(0, 0, 4), 0.1f, LayerMask{~0u}));
             // The query above has already taken the first move, so this one must be put on the
             // list anew.
             ball.transform().SetPosition(Vec3(0, 0, 8));
             return Vec3(0, 0, 8);
         }},
    };
    // Alone, or among many still colliders: the push walks what moved only when little did.
    for (int still : {0, 200})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (still ? ", among still colliders" : ""));
            World w;
            w.AddSystem(std::make_unique<PhysicsSystem>(w));
            for (int i = 0; i < still; ++i) {
                Entity& e = w.Create("Still");
                // A grid 3 apart and 40 below the origin: far from the places the cases probe, and
                // with gaps between the boxes. The last one, i = 199, stands at (57, -40, 27).
                e.transform().SetPosition(Vec3(float(i % 20) * 3, -40, float(i / 20) * 3));
                e.Add<BoxCollider>();
            }
            Entity& root = w.Create("Root");
            const Vec3 want = c.run(w, root);
            EXPECT_TRUE(CheckSphere(w, want, 0.1f, LayerMask{~0u})) << "not found before the step";
            // A probe in empty space between the grid and the cases, so a query that answers yes
            // to everything fails.
            EXPECT_FALSE(CheckSphere(w, Vec3(0, -20, 0), 0.1f, LayerMask{~0u}));
            w.Frame(1.0 / 60);
            EXPECT_TRUE(CheckSphere(w, want, 0.1f, LayerMask{~0u})) << "not found after the step";
            w.Frame(1.0 / 60);
            // The second frame has no new move to push, so a stale pose written back to the object
            // or collider would show up here.
            EXPECT_TRUE(CheckSphere(w, want, 0.1f, LayerMask{~0u})) << "moved back by a later step";
        }
}

}  // namespace
}  // namespace eng
