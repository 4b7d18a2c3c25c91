/*
 * Drives a unit frame by frame on a small grid and checks how an order becomes a route and a walk.
 * An order is a target plus the findPosition state: the next frame files a path request, the frame
 * after that brings the answer, and the unit then goes through the waypoints and on to the exact
 * target. The recalculatePath state is the other way in, and it may first swap a blocked target
 * for an open cell. Progress is read from the unit's state, waypoint index and animator, from the
 * request manager, and from the shared list of moving units.
 */
#include "sandbox/unit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/presentation/animator.h"
#include "sandbox/unit_manager.h"
#include "sandbox_test_world.h"

namespace {

using sandbox_test::SandboxWorld;
using MoveFSM = Unit::MoveFSM;

// Cell centres of the test grid: column x, row y at (x + 0.5, 0, y + 0.5).
eng::Vec3 Cell(int x, int y) {
    // Cell (9, 2), for example, has its centre at (9.5, 0, 2.5).
    return eng::Vec3(float(x) + 0.5f, 0, float(y) + 0.5f);
}

// Each test starts in a fresh world with one unit standing in cell (1, 1). The pointers below
// refer into that world, so they hold only as long as their entities do.
class UnitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Centre (8, 0, 5), size 16 by 10 and radius 0.5 lay cells one unit wide over x 0 to 16
        // and z 0 to 10, which is what Cell() counts on.
        grid = &w.AddGrid({eng::Vec3(8, 0, 5), eng::Vec2(16, 10), 0.5f});  // 16 x 10 cells
        manager = grid->entity().Get<PathRequestManager>();
        eng::Entity& overseer = w.world.Create("UnitManager");
        unitManager = &overseer.Add<UnitManager>();
        unitManager->SetEnabled(false);  // only its lists are used here
        unit = &MakeUnit("Unit", Cell(1, 1));
    }

    // The animator and the children go on before Unit, so they are in place whenever the component
    // looks for them; the visibility test expects "Human" as its renderer.
    Unit& MakeUnit(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = w.world.Create(name);
        e.SetTag("Unit");
        e.transform().SetPosition(at);
        e.Add<eng::Animator>();
        w.world.Create("Human", &e);
        w.world.Create("SelectionCircle", &e);
        return e.Add<Unit>();
    }

    // Only marks the order. Nothing is requested until the unit's own update sees the state, so a
    // caller must run one frame for the request and another for the answer.
    void Order(Unit& u, eng::Vec3 target) {
        u.target = target;
        u.moveFSM = MoveFSM::findPosition;
    }

    // Frames until the unit stands at its target in `move`, or the limit.
    int RunUntilArrived(Unit& u, int limit = 900) {
        // Counting from 1 makes any result above 0 an arrival. The move state alone proves
        // nothing, since a unit that was refused a route is in it too, so position and routine
        // must agree.
        for (int i = 1; i <= limit; i++) {
            w.Frames(1);
            if (u.moveFSM == MoveFSM::move && eng::VectorsEqual(Position(u), u.target) && !Walking(u))
                return i;
        }
        return -1;
    }

    // The two points lie in cells next to each other.
    bool Neighbours(eng::Vec3 a, eng::Vec3 b) {
        const Node* na = grid->NodeFromWorldPoint(a);
        const Node* nb = grid->NodeFromWorldPoint(b);
        // Diagonal cells count as neighbours. Two points in the same cell do not, nor does a point
        // off the grid.
        return na && nb && na != nb && std::abs(na->gridX - nb->gridX) <= 1 &&
               std::abs(na->gridY - nb->gridY) <= 1;
    }
    eng::Vec3 Position(const Unit& u) const { return u.transform().position(); }
    bool Walking(const Unit& u) { return w.world.routines().IsRunning(u, "FollowPath"); }
    float WalkSpeed(const Unit& u) const { return u.entity().Get<eng::Animator>()->GetFloat("WalkSpeed"); }
    // A unit can be listed more than once, hence a count and not a yes or no.
    int MovingEntries(const Unit& u) const {
        int n = 0;
        for (const eng::EntityRef& r : unitManager->movingUnits) n += r.Get() == &u.entity();
        return n;
    }

    SandboxWorld w;
    Grid* grid = nullptr;
    PathRequestManager* manager = nullptr;
    UnitManager* unitManager = nullptr;
    Unit* unit = nullptr;
};

// The wall fills column 5 from row 0 to row 6, so the way from (1, 1) to (9, 2) has to cross at
// row 7 or above.
TEST_F(UnitTest, WalksEveryWaypointInOrderThenOntoTheTarget) {
    // A wall across the straight line makes the route turn.
    for (int y = 0; y <= 6; y++) grid->grid(5, y).walkable = false;
    const eng::Vec3 target(9.2f, 0, 2.7f);  // inside cell (9, 2), off its centre
    Order(*unit, target);

    std::vector<eng::Vec3> reached;
    // The farthest one frame may carry the unit, with 0.1 % slack for rounding; a longer step
    // would mean it jumped or was moved twice.
    const float maxStep = unit->speed * static_cast<float>(sandbox_test::kFrame) * 1.001f;
    bool sawWalking = false;
    int frames = 0;
    for (; frames < 900; frames++) {
        const eng::Vec3 before = Position(*unit);
        w.Frames(1);
        const eng::Vec3 after = Position(*unit);
        ASSERT_LE(glm::length(after - before), maxStep) << "frame " << frames;
        // A waypoint is recorded when a frame ends on it. Comparing with the last entry keeps it
        // from being recorded again while the unit is still there.
        for (const eng::Vec3& p : unit->path)
            if (eng::VectorsEqual(after, p) && (reached.empty() || reached.back() != p)) reached.push_back(p);
        if (Walking(*unit)) {
            sawWalking = true;
            EXPECT_EQ(WalkSpeed(*unit), 3);
        }
        // Leaving here skips the increment, so frames stays below 900 exactly when the unit
        // arrived.
        if (unit->moveFSM == MoveFSM::move && eng::VectorsEqual(after, target) && !Walking(*unit)) break;
    }
    ASSERT_LT(frames, 900) << "never arrived";
    EXPECT_TRUE(sawWalking);
    ASSERT_FALSE(unit->path.empty());
    EXPECT_EQ(reached, unit->path) << "each waypoint in turn";
    for (const eng::Vec3& p : unit->path) EXPECT_TRUE(grid->NodeFromWorldPoint(p)->walkable);
    EXPECT_EQ(WalkSpeed(*unit), 0) << "standing at the target";
    // One past the last waypoint: the path is used up and the final stretch aims at the target
    // itself.
    EXPECT_EQ(unit->targetIndex, static_cast<int>(unit->path.size()));
    EXPECT_EQ(MovingEntries(*unit), 1) << "stays listed as moving until its next order";
}

// Waypoints leave out both the start cell and the target's cell, so nothing remains between two
// cells that touch. (0.1, 2.9) lies in cell (0, 2), which meets (1, 1) at a corner.
TEST_F(UnitTest, TargetsInOrNextToItsOwnCellAreWalkedStraight) {
    const eng::Vec3 targets[] = {
        {1.9f, 0, 1.2f},  // its own cell
        Cell(2, 1),       // next to it
        {0.1f, 0, 2.9f},  // diagonally next to it
    };
    for (const eng::Vec3& target : targets) {
        // The case before left the unit at its target; without this the next target might no
        // longer be next to it.
        unit->transform().SetPosition(Cell(1, 1));
        Order(*unit, target);
        w.Frames(2);  // the request, then its answer
        EXPECT_TRUE(unit->path.empty());
        EXPECT_EQ(unit->moveFSM, MoveFSM::moveToTarget) << "no waypoint: straight to the final approach";
        ASSERT_GT(RunUntilArrived(*unit), 0);
        EXPECT_TRUE(eng::VectorsEqual(Position(*unit), target));
        EXPECT_EQ(WalkSpeed(*unit), 0);
    }
}

// The search fails because the target's own cell is blocked.
TEST_F(UnitTest, AFailedSearchChangesNothing) {
    grid->grid(6, 6).walkable = false;
    // A standing unit keeps standing.
    Order(*unit, Cell(6, 6));
    w.Frames(3);
    EXPECT_EQ(unit->moveFSM, MoveFSM::move);
    EXPECT_TRUE(unit->path.empty());
    EXPECT_EQ(Position(*unit), Cell(1, 1));
    EXPECT_FALSE(Walking(*unit));

    // A walking unit keeps walking its old route.
    Order(*unit, Cell(12, 1));
    w.Frames(10);
    ASSERT_TRUE(Walking(*unit));
    const std::vector<eng::Vec3> route = unit->path;
    // The order replaces the target at once, while the path and the running routine must survive
    // the failed answer.
    Order(*unit, Cell(6, 6));
    w.Frames(3);
    EXPECT_EQ(unit->path, route);
    EXPECT_TRUE(Walking(*unit));
    // A stalled walk would pass the two checks above, so the index has to advance as well.
    const int index = unit->targetIndex;
    w.Frames(30);
    EXPECT_GT(unit->targetIndex, index) << "still going along the old waypoints";
}

// The index is already above 0 when the second order comes. If it were kept, the new route would
// be entered partway and its first waypoints skipped.
TEST_F(UnitTest, ANewRouteRestartsFromItsFirstWaypoint) {
    Order(*unit, Cell(12, 1));
    w.Frames(40);
    ASSERT_TRUE(Walking(*unit));
    ASSERT_GT(unit->targetIndex, 0);
    Order(*unit, Cell(1, 8));
    w.Frames(2);  // request, answer
    ASSERT_FALSE(unit->path.empty());
    // The last waypoint lies beside the target's cell, not in it.
    EXPECT_TRUE(Neighbours(unit->path.back(), Cell(1, 8)));
    EXPECT_EQ(unit->currentWaypoint, unit->path[0]);
    EXPECT_EQ(unit->targetIndex, 0);
    ASSERT_GT(RunUntilArrived(*unit), 0);
    EXPECT_TRUE(eng::VectorsEqual(Position(*unit), Cell(1, 8)));
}

TEST_F(UnitTest, RecalculatingOntoABlockedCellLooksTowardColumnZero) {
    // From column 12 the cells in columns 11 down to 6 are examined, nearest first.
    struct Case {
        int firstOpen;       // the highest open column left of 12 in row 4, others blocked down to 0
        int expectedColumn;  // -1: nothing found, no request
    };
    // Column 12 is blocked in every case. With 5, the open cell is one column past the last one
    // examined, so it counts as not found. Columns 13 to 15 are never blocked here, so a search in
    // the other direction would show up as a wrong target.
    const Case cases[] = {{11, 11}, {8, 8}, {6, 6}, {5, -1}, {0, -1}};
    for (const Case& c : cases) {
        for (int x = 0; x <= 12; x++) grid->grid(x, 4).walkable = x == c.firstOpen;
        unit->transform().SetPosition(Cell(1, 1));
        unit->path.clear();
        // Not the cell's centre, (12.5, 4.5), so a target left alone can be told from one moved to
        // a centre.
        const eng::Vec3 blockedTarget(12.3f, 0, 4.6f);
        unit->target = blockedTarget;
        unit->stopMoving = true;
        unit->moveFSM = MoveFSM::recalculatePath;
        w.Frames(1);
        EXPECT_FALSE(unit->stopMoving);
        EXPECT_EQ(unit->moveFSM, MoveFSM::move);
        if (c.expectedColumn < 0) {
            EXPECT_EQ(unit->target, blockedTarget) << c.firstOpen;
            EXPECT_FALSE(manager->isProcessing()) << "no request";
        } else {
            EXPECT_EQ(unit->target, Cell(c.expectedColumn, 4)) << c.firstOpen;
            EXPECT_TRUE(manager->isProcessing()) << "a request to the cell found";
        }
        // Lets a pending request be answered. Otherwise the case with 5 would still see the
        // request made for 6.
        w.Frames(2);
    }
}

TEST_F(UnitTest, RecalculatingOntoAnOpenCellAsksForARouteFromWhereItStands) {
    Order(*unit, Cell(12, 1));
    w.Frames(30);
    // Taken before the frame that files the request, because the unit may walk on while it waits.
    const eng::Vec3 from = Position(*unit);
    unit->target = Cell(12, 8);
    unit->stopMoving = true;
    unit->moveFSM = MoveFSM::recalculatePath;
    w.Frames(1);
    EXPECT_FALSE(unit->stopMoving);
    EXPECT_EQ(unit->moveFSM, MoveFSM::move);
    EXPECT_TRUE(manager->isProcessing());
    w.Frames(1);
    ASSERT_FALSE(unit->path.empty());
    EXPECT_TRUE(Neighbours(from, unit->path.front())) << "the route starts where the unit stood";
    EXPECT_TRUE(Neighbours(unit->path.back(), Cell(12, 8)));
}

// The grid begins at x = 0, so -30 lies on no cell. The state still goes back to move, which ends
// the recalculation after one frame.
TEST_F(UnitTest, RecalculatingOntoNoCellMakesNoRequest) {
    unit->target = eng::Vec3(-30, 0, 4);
    unit->moveFSM = MoveFSM::recalculatePath;
    w.Frames(1);
    EXPECT_EQ(unit->moveFSM, MoveFSM::move);
    EXPECT_FALSE(manager->isProcessing());
    EXPECT_EQ(unit->target, eng::Vec3(-30, 0, 4));
}

TEST_F(UnitTest, MovingUnitsListGainsAnEntryPerAnswerAndOnePassRemovesSome) {
    Unit& other = MakeUnit("Other", Cell(3, 3));
    w.Frames(1);
    // The answers are handed over directly, with no frame between them, so each check shows the
    // effect of the calls alone.
    unit->OnPathFound({Cell(2, 2)}, true);
    unit->OnPathFound({Cell(2, 2)}, true);
    EXPECT_EQ(MovingEntries(*unit), 2);
    unit->OnPathFound({}, false);
    EXPECT_EQ(MovingEntries(*unit), 2) << "a failed answer adds nothing";

    // [unit, unit, other, unit]: the pass skips the entry that slides into a freed slot.
    unitManager->movingUnits = {unit->entity().ref(), unit->entity().ref(), other.entity().ref(),
                                unit->entity().ref()};
    unit->RemoveUnitFromUnitManagerMovingUnitsList();
    // Slot 0 is removed and the second unit entry slides into it; slot 1 now holds other and
    // stays; slot 2 holds the last unit entry and is removed. That leaves [unit, other].
    ASSERT_EQ(unitManager->movingUnits.size(), 2u);
    EXPECT_EQ(unitManager->movingUnits[0].Get(), &unit->entity());
    EXPECT_EQ(unitManager->movingUnits[1].Get(), &other.entity());

    // An order takes the unit out before it asks.
    Order(*unit, Cell(6, 6));
    w.Frames(1);
    EXPECT_EQ(MovingEntries(*unit), 0);
    w.Frames(1);
    EXPECT_EQ(MovingEntries(*unit), 1);
}

// The recalculation tests check that recalculatePath clears the flag; here an ordinary walk does
// it within one frame.
TEST_F(UnitTest, WalkingClearsTheStopFlag) {
    Order(*unit, Cell(12, 6));
    w.Frames(10);
    ASSERT_TRUE(Walking(*unit));
    unit->stopMoving = true;
    w.Frames(1);
    EXPECT_FALSE(unit->stopMoving);
}

TEST_F(UnitTest, AUnitGoneBeforeItsAnswerIsLeftAlone) {
    Order(*unit, Cell(12, 6));
    w.Frames(1);
    ASSERT_TRUE(manager->isProcessing());
    // The request is pending, so its answer falls due for a unit that no longer exists. The
    // manager still has to finish it, or it would go on reporting that it is processing.
    w.world.Destroy(unit->entity());
    w.Frames(3);
    EXPECT_FALSE(manager->isProcessing()) << "the queue moves on";
}

TEST_F(UnitTest, TheFigureIsVisibleOnlyInsideACameraView) {
    eng::Entity& cam = w.world.Create("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition(eng::Vec3(1.5f, 10, -6));
    cam.transform().LookAt(Cell(1, 1));
    cam.Add<eng::Camera>();
    w.Frames(1);
    EXPECT_TRUE(unit->RendererVisible());
    EXPECT_EQ(unit->renderer.Get(), unit->entity().FindChild("Human"));

    // No frame runs after this or the later changes, so RendererVisible() has to judge by the
    // current camera and renderer, not by a result kept from the last frame.
    cam.transform().LookAt(eng::Vec3(1.5f, 10, -20));  // looking away
    EXPECT_FALSE(unit->RendererVisible());
    cam.transform().LookAt(Cell(1, 1));
    unit->renderer->SetActive(false);
    EXPECT_FALSE(unit->RendererVisible());
    unit->renderer->SetActive(true);
    cam.SetActive(false);
    EXPECT_FALSE(unit->RendererVisible()) << "no camera";
}

}  // namespace
