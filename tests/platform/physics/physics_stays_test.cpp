// Stay events go only where something may handle them: pairs of colliders that both stop
// reporting stays give none (enter and leave unchanged), and the physics service stops them
// for objects whose components all keep the default stay step, until a component comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_test_helpers.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace eng {
namespace {

using testing::Lines;
using testing::StepAndDescribe;

TEST(PhysicsStays, APairReportsStaysWhileEitherColliderDoes) {
    struct Case {
        bool zone, ball;
        Lines overlapping;  // the second step the two overlap
    };
    const Case cases[] = {
        {true, true, {"stay 0 1"}},
        {true, false, {"stay 0 1"}},
        {false, true, {"stay 0 1"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        ColliderId zone = world.AddCollider(testing::BoxAt(Vec3(0), Vec3(2), true));
        ColliderId ball = world.AddCollider(testing::SphereAt(Vec3(0), 0.5f));
        world.AttachCollider(world.AddBody(testing::KinematicAt(Vec3(0))), ball, Vec3(0), Quat(1, 0, 0, 0));
        world.SetReportsStay(zone, c.zone);
        world.SetReportsStay(ball, c.ball);
        const std::string what =
            std::string("zone ") + (c.zone ? "on" : "off") + ", ball " + (c.ball ? "on" : "off");
        EXPECT_EQ(StepAndDescribe(world), Lines{"enter 0 1"}) << what;
        EXPECT_EQ(StepAndDescribe(world), c.overlapping) << what;
        world.SetBodyPose(world.BodyOf(ball), Vec3(5, 0, 0), Quat(1, 0, 0, 0));
        EXPECT_EQ(StepAndDescribe(world), Lines{"exit 0 1"}) << what;
    }
}

std::vector<std::string> g_log;

// Handles enters and leaves only.
class Doorbell : public Component {
  public:
    void OnTriggerEnter(Collider& c) override {
        g_log.push_back(entity().name() + ":enter:" + c.entity().name());
    }
    void OnTriggerExit(Collider& c) override {
        g_log.push_back(entity().name() + ":exit:" + c.entity().name());
    }
};

class StayCounter : public Component {
  public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};

// A stay handler of the same size as a Doorbell (its count is outside), so that one made
// after a Doorbell is freed is likely to take its very memory.
int g_lateStays = 0;
class LateDoorbell : public Doorbell {
  public:
    void OnTriggerStay(Collider&) override { ++g_lateStays; }
};
static_assert(sizeof(LateDoorbell) == sizeof(Doorbell));

class PhysicsStayService : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        world.AddSystem(std::make_unique<PhysicsSystem>(world));
        zone.Add<BoxCollider>().isTrigger = true;
        zone.Add<Doorbell>();
        ball.Add<SphereCollider>();
        ball.Add<Rigidbody>().isKinematic = true;
        ball.Add<Doorbell>();
    }
    // Steps and counts the stay events the physics world reported.
    int StepCountingStays() {
        world.Frame(1.0 / 60);
        int stays = 0;
        for (const ContactEvent& e : PhysicsSystem::Of(world)->physics().Events())
            stays += e.kind == ContactKind::TriggerStay;
        return stays;
    }
    World world;
    Entity& zone = world.Create("Zone");
    Entity& ball = world.Create("Ball");
};

TEST_F(PhysicsStayService, ObjectsThatIgnoreStaysStopGettingThemAndComponentsAddedLaterGetThemAgain) {
    StepCountingStays();                // enter
    EXPECT_EQ(StepCountingStays(), 1);  // the first stay: the components show they ignore it
    EXPECT_EQ(StepCountingStays(), 0);
    EXPECT_EQ(StepCountingStays(), 0);

    StayCounter& counter = ball.Add<StayCounter>();  // a stay handler comes while they overlap
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StepCountingStays(), 1);
    EXPECT_EQ(counter.stays, 3);

    ball.transform().SetPosition(Vec3(5, 0, 0));
    StepCountingStays();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Zone:enter:Ball", "Ball:enter:Zone", "Zone:exit:Ball",
                                               "Ball:exit:Zone"}));
}

TEST_F(PhysicsStayService, AHandlerInTheRemovedComponentsPlaceGetsStays) {
    StepCountingStays();  // enter
    StepCountingStays();  // the first stay, which they ignore
    ASSERT_EQ(StepCountingStays(), 0);
    world.Destroy(*ball.Get<Doorbell>());
    StepCountingStays();  // gone at the end of this frame
    g_lateStays = 0;
    ball.Add<LateDoorbell>();  // as many components as before, the last one at the same place
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StepCountingStays(), 1);
    EXPECT_EQ(g_lateStays, 3);
}

TEST_F(PhysicsStayService, AHandlerOnTheBodysObjectKeepsStaysForItsChildCollider) {
    ball.transform().SetPosition(Vec3(9, 0, 0));
    Entity& carrier = world.Create("Carrier");
    carrier.Add<Rigidbody>().isKinematic = true;
    StayCounter& counter = carrier.Add<StayCounter>();
    Entity& part = world.Create("Part");  // nothing on the part handles stays
    part.transform().SetParent(&carrier.transform(), false);
    part.Add<SphereCollider>();
    for (int i = 0; i < 5; ++i) StepCountingStays();
    EXPECT_EQ(counter.stays, 4);
}

}  // namespace
}  // namespace eng
