// Steering the rig: forward along the straight, the relative, clamped and subtracted drag, the
// camera holders on the centre line, stopping, and a 90-degree corner through its trigger.
#include <optional>

#include <gtest/gtest.h>

#include "squad/player_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/turn.h"
#include "squad_fixture.h"

namespace squad_testing {
namespace {

// Plays finger gestures into a running level and checks where the rig, its Slide and the camera
// holders end up. Step is the usual way in: it writes one frame of input and advances the world,
// so a drag is a run of held steps in which the first only marks the start. Most tests share the
// level that SetUp builds, while the drag table builds a level for each row. The corner test joins
// a trigger, a Turn, a RotateInTurn and the Slide, and the last test calls the trigger handler
// directly.
class Steering : public SquadFixture {
  protected:
    // The level has to exist before the Slide can be looked up on its rig.
    void SetUp() override {
        BuildLevel();
        slide = rig().Get<Slide>();
    }

    // One frame with the finger down at x (pixels), or lifted.
    void Step(std::optional<float> x) {
        // Input is written before the world's frame runs, so the components updated in that frame
        // already see it.
        eng::Input& input = world.input();
        input.BeginFrame();
        // A lifted finger leaves the pointer at its last position and only releases the button.
        if (x) input.SetPointer(eng::Vec2(*x, 900));
        input.SetButton(0, x.has_value());
        world.Frame(kFrame);
    }
    float RigX() { return rig().transform().position().x; }

    Slide* slide = nullptr;
};

TEST_F(Steering, TheRigAdvancesAlongItsForwardBySpeedAndDirection) {
    for (MoveDirections direction : {MoveDirections::Forward, MoveDirections::Backward}) {
        slide->moveDirection = direction;
        // Read again on each pass, because the rig has already moved when the second direction is
        // tried.
        const float z = rig().transform().position().z;
        Step(std::nullopt);
        // The direction's numeric value scales the step. At 60 frames a second, 0.05 a frame is a
        // speed of 3 units a second.
        EXPECT_NEAR(rig().transform().position().z - z, 0.05f * static_cast<float>(direction), 1e-6f);
    }
}

TEST_F(Steering, DragsAreRelativeScaledByTheScreenClampedAndSubtracted) {
    struct Case {
        const char* what;
        float screenWidth;
        std::vector<float> pointer;  // x on consecutive held frames
        float diff;
    };
    // The shift is four times the dragged share of the screen width: 270 / 1080 * 4 = 1, and 540 /
    // 2160 * 4 gives the same. The sum is held within 2 either way after every frame. In the last
    // row a full width would give 4 but is kept at 2, and the 270 pixels back take off 1, leaving
    // 1. Clamping only the total from the press would leave 2 there.
    const Case cases[] = {
        {"a press that does not move", 1080, {540, 540, 540}, 0},
        {"a quarter screen to the right", 1080, {100, 370}, 1},
        {"the same gesture elsewhere on the screen", 1080, {700, 970}, 1},
        {"the same gesture on a wider screen", 2160, {700, 1240}, 1},
        {"a quarter screen to the left", 1080, {800, 530}, -1},
        {"in small steps", 1080, {0, 54, 108, 162, 216, 270}, 1},
        {"a full screen width, clamped", 1080, {0, 1080}, 2},
        {"past the limit and back", 1080, {0, 1080, 810}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SquadLevel level;
        // The width is set before the level is built, so no component starts out with a different
        // one.
        level.world.SetScreenSize(eng::Vec2(c.screenWidth, 1920));
        level.BuildLevel();
        Slide& s = *level.rig().Get<Slide>();
        // The button stays down through the whole row, so all its positions belong to one press.
        for (float x : c.pointer) {
            level.world.input().BeginFrame();
            level.world.input().SetPointer(eng::Vec2(x, 900));
            level.world.input().SetButton(0, true);
            level.world.Frame(kFrame);
        }
        EXPECT_NEAR(s.Diff(), c.diff, 1e-5f);
        EXPECT_NEAR(level.rig().transform().position().x, -c.diff, 1e-5f)
            << "right on screen is the rig's left";
    }
}

// The first drag puts the rig at x = -1. Pressing at 500 must not count the 130 pixels from the
// old position, which would shift it by about 0.48. Going from 500 to 230 is then -270 pixels, or
// -1, which brings the offset back to 0.
TEST_F(Steering, TheOffsetStaysWhenTheFingerLifts) {
    Step(100);
    Step(370);
    for (int i = 0; i < 5; ++i) Step(std::nullopt);
    EXPECT_NEAR(RigX(), -1, 1e-5f);
    Step(500);  // a new press starts where the rig is
    EXPECT_NEAR(RigX(), -1, 1e-5f);
    Step(230);
    EXPECT_NEAR(RigX(), 0, 1e-5f);
}

TEST_F(Steering, BeforeTheFirstDragTheRigKeepsToTheCentreLine) {
    // Written straight into the field without a drag. The value is ignored until the Slide has
    // been set by one, so the rig stays at 0 and not at -1.5.
    slide->diff = 1.5f;
    for (int i = 0; i < 3; ++i) Step(std::nullopt);
    EXPECT_FLOAT_EQ(RigX(), 0);
    EXPECT_FALSE(slide->HasBeenSet());
}

TEST_F(Steering, CameraHoldersRideTheCentreLineAndSkipEachPresssFirstFrame) {
    Step(std::nullopt);
    const eng::Vec3 before = camHolder->transform().position();
    Step(100);
    // The comparison is exact, because the holders are not moved at all in that frame although the
    // rig's level keeps running.
    EXPECT_EQ(camHolder->transform().position(), before) << "the first frame of a press ends early";
    Step(370);
    // The drag of 270 pixels has put the rig at x = -1, so adding 1 gives the point on the centre
    // line beside it.
    const eng::Vec3 centre = rig().transform().position() + eng::Vec3(1, 0, 0);
    for (eng::Entity* holder : {camHolder, pivotSecond}) {
        EXPECT_NEAR(holder->transform().position().x, 0, 1e-5f) << "holders never see the shift";
        EXPECT_NEAR(holder->transform().position().z, centre.z, 1e-5f);
    }
}

TEST_F(Steering, MustStopFreezesTheRigItsSteeringAndTheHolders) {
    Step(100);
    Step(370);
    slide->SetMustStop(true);
    // The positions are copies, so they keep the values from the moment of the stop.
    const eng::Vec3 at = rig().transform().position();
    const eng::Vec3 holder = camHolder->transform().position();
    // Without the stop this drag would add another 270 / 1080 * 4 = 1 and take the offset to 2.
    Step(640);
    Step(std::nullopt);
    EXPECT_EQ(rig().transform().position(), at);
    EXPECT_EQ(camHolder->transform().position(), holder);
    EXPECT_NEAR(slide->Diff(), 1, 1e-5f);
}

// A straight along x fixes the rig's z, and one along z fixes its x. The second case reuses the
// same Slide, so it also shows that the earlier pin on z gives way to the one on x. No drag is
// made, so the pinned coordinate is exactly that of the given point.
TEST_F(Steering, TurnFinishPinsTheNewStraightsAxis) {
    struct Case {
        AfterTurnAxis axis;
        eng::Vec3 yaw;
        bool pinZ;
    };
    for (const Case c : {Case{AfterTurnAxis::X, eng::Vec3(0, 90, 0), true},
                         Case{AfterTurnAxis::Z, eng::Vec3(0, 0, 0), false}}) {
        rig().transform().SetEulerAngles(c.yaw);
        slide->TurnFinish(c.axis, eng::Vec3(7, 0, 9));
        Step(std::nullopt);
        Step(std::nullopt);
        const eng::Vec3 at = rig().transform().position();
        if (c.pinZ)
            EXPECT_FLOAT_EQ(at.z, 9);
        else
            EXPECT_FLOAT_EQ(at.x, 7);
    }
}

TEST_F(Steering, ACornerSwingsTheRigThroughNinetyDegreesAlongTheTurnersArc) {
    // The rig runs along +z into a trigger at z = 3; the turner stands 3 to its right.
    eng::Entity& pivot = world.Create("Pivot");
    pivot.transform().SetPosition(eng::Vec3(3, 0, 3));
    eng::Entity& waypoint = world.Create("Waypoint", &pivot);
    // The waypoint is a child of the pivot at world (0, 0, 3), which makes the radius of the arc 3
    // and lets it swing as the pivot turns.
    waypoint.transform().SetLocalPosition(eng::Vec3(-3, 0, 0));
    RotateInTurn& turner = pivot.Add<RotateInTurn>();
    turner.waypoint = &waypoint;
    eng::Entity& corner = world.Create("Corner");
    corner.transform().SetPosition(eng::Vec3(0, 0, 3));
    eng::BoxCollider& box = corner.Add<eng::BoxCollider>();
    box.isTrigger = true;
    box.size = eng::Vec3(4, 2, 0.5f);
    Turn& turn = corner.Add<Turn>();
    turn.turner = &turner;
    turn.afterAxis = AfterTurnAxis::X;
    turn.jahat = HorizontalJahat::Right;

    int frames = 0;
    // The limit stops the loop if the trigger never fires. At 0.05 a frame, 120 frames cover 6
    // units, twice the distance from the origin to the corner.
    while (!slide->IsInInterSection() && frames < 120) {
        Step(std::nullopt);
        ++frames;
    }
    ASSERT_TRUE(slide->IsInInterSection()) << "the rig reaches the corner";
    // Only 89 steps, because the frame that entered the corner already counts: 90 frames of 1/60 s
    // make 1.5 s, half the turn, and so 45 degrees.
    for (int i = 1; i < 90; ++i) Step(std::nullopt);
    EXPECT_NEAR(turner.CountTime(), 1.5f, 1e-4f);
    EXPECT_NEAR(pivot.transform().localEulerAngles().y, 45, 1e-2f);
    const eng::Vec3 fromPivot = rig().transform().position() - pivot.transform().position();
    EXPECT_NEAR(std::hypot(fromPivot.x, fromPivot.z), 3, 1e-3f) << "the rig rides the arc";

    // Three seconds of 1/60 s frames summed in single precision: one frame either way.
    for (int i = 0; i < 89; ++i) Step(std::nullopt);
    for (int i = 0; i < 2 && !turner.IsFingIdle(); ++i) Step(std::nullopt);
    EXPECT_TRUE(turner.IsFingIdle());
    EXPECT_NEAR(pivot.transform().localEulerAngles().y, 90, 1e-4f);
    EXPECT_FALSE(slide->IsInInterSection());
    // With the run now along x, z is the coordinate held fixed, at 3.
    EXPECT_TRUE(slide->followZ);
    EXPECT_FLOAT_EQ(slide->offsetZ, 3);

    const eng::Vec3 before = rig().transform().position();
    Step(std::nullopt);
    const eng::Vec3 after = rig().transform().position();
    EXPECT_FLOAT_EQ(after.z, 3) << "on the trigger's line";
    EXPECT_NEAR(after.x - before.x, 0.05f, 1e-4f) << "running on along +x";
}

TEST_F(Steering, ThePlayerTurnTriggerTurnsThePointsForTheLeaderOnly) {
    SpawnFollowers(2);
    PlayerTurn& trigger = world.Create("PlayerTurn").Add<PlayerTurn>();
    trigger._rotation = eng::Vec3(0, 90, 0);
    trigger.Duration = 1;
    // The handler is called by hand with a follower's collider, so no body has to reach the
    // trigger. The points must still be at 0 half a second later.
    trigger.OnTriggerEnter(*member(1).entity().Get<eng::Collider>());
    Frames(30);
    for (const eng::EntityRef& p : formation->otherPoints)
        EXPECT_NEAR(p->transform().localEulerAngles().y, 0, 1e-4f);
    trigger.OnTriggerEnter(*leader().entity().Get<eng::Collider>());
    // Thirty frames are half of the one-second turn, hence 45 degrees, and thirty more complete
    // it.
    Frames(30);
    for (const eng::EntityRef& p : formation->otherPoints)
        EXPECT_NEAR(p->transform().localEulerAngles().y, 45, 1e-2f);
    Frames(30);
    for (const eng::EntityRef& p : formation->otherPoints)
        EXPECT_NEAR(p->transform().localEulerAngles().y, 90, 1e-4f);
}

}  // namespace
}  // namespace squad_testing
