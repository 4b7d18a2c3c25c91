// Group move orders: the clicked cell, the ring candidates and their order, occupied targets.
#include "sandbox/unit_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "orders_fixture.h"
#include "platform/base/log.h"

namespace orders_test {
namespace {

using Movement = UnitManager::UnitMovement;

class UnitManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) s.AddUnit("U" + std::to_string(i), {2.5f + 2 * float(i), 0, 2.5f});
        s.BuildGrid();
        s.Frame();
    }
    void Select(std::initializer_list<int> which) {
        for (int i : which) s.selection->AddToCurrentlySelectedUnits(*s.units[i]);
    }
    Unit& U(int i) { return *s.units[i]->Get<Unit>(); }
    // Right-click on the ground above (x, z); leaves the frame after the press to the caller.
    void RightClick(float x, float z) {
        s.pointer = s.GroundPixel(x, z);
        s.buttons[1] = true;
        s.Frame();
        s.buttons[1] = false;
    }
    // A right-click and the two frames that build the candidates and hand out the targets.
    void Order(float x, float z) {
        RightClick(x, z);
        s.Frames(2);
    }
    static eng::Vec3 Candidate(eng::Vec3 centre, int dx, int dz) {
        return {centre.x + static_cast<float>(dx), 0.01f, centre.z + static_cast<float>(dz)};
    }
    void BlockCell(float x, float z) { s.grid->NodeFromWorldPoint({x, 0, z})->walkable = false; }

    OrdersWorld s;
};

TEST_F(UnitManagerTest, AnOrderTakesFourFramesAndGivesTheClickedCellToTheFirstUnit) {
    Select({0});
    eng::LogCapture log;
    RightClick(10.3f, 12.8f);
    EXPECT_EQ(s.orders->unitMovement, Movement::calculateMoveArea);
    EXPECT_EQ(s.orders->originalRightClickPosition, eng::Vec3(10.5f, 0, 12.5f)) << "the cell's centre";
    s.Frame();
    EXPECT_EQ(s.orders->unitMovement, Movement::createFormation);
    EXPECT_EQ(s.orders->listOfVectors.size(), 80u);
    s.Frame();
    EXPECT_EQ(s.orders->unitMovement, Movement::clearLists);
    EXPECT_EQ(U(0).target, eng::Vec3(10.5f, 0, 12.5f));
    EXPECT_EQ(U(0).moveFSM, Unit::MoveFSM::findPosition);
    EXPECT_EQ(s.orders->occupiedNodes, std::vector<eng::Vec3>{eng::Vec3(10.5f, 0, 12.5f)});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "no need to find another node");
    s.Frame();
    EXPECT_EQ(s.orders->unitMovement, Movement::rightClickTargetNode);
    EXPECT_TRUE(s.orders->listOfVectors.empty());
}

TEST_F(UnitManagerTest, RingCandidatesComeInTheirFixedOrderWithTheirMarkers) {
    eng::Entity& corner = s.world.CreateTemplate("Corner");
    eng::Entity& edge = s.world.CreateTemplate("Edge");
    s.orders->tileTestCorner = &corner;
    s.orders->tileTestEdges = &edge;
    Select({0});
    RightClick(10.5f, 10.5f);
    s.Frame();

    const std::vector<eng::Vec3>& points = s.orders->listOfVectors;
    ASSERT_EQ(points.size(), 80u);
    const eng::Vec3 c(10.5f, 0, 10.5f);
    const std::vector<eng::Vec3> ring1 = {Candidate(c, -1, 1),  Candidate(c, 0, 1), Candidate(c, -1, 0),
                                          Candidate(c, -1, -1), Candidate(c, 1, 1), Candidate(c, 1, -1),
                                          Candidate(c, 0, -1),  Candidate(c, 1, 0)};
    EXPECT_EQ(std::vector<eng::Vec3>(points.begin(), points.begin() + 8), ring1);
    // Ring 2 opens with its top-left corner and its top edge, then runs down the left edge.
    const std::vector<eng::Vec3> ring2Start = {
        Candidate(c, -2, 2), Candidate(c, -1, 2), Candidate(c, 0, 2),   Candidate(c, 1, 2),
        Candidate(c, -2, 1), Candidate(c, -2, 0), Candidate(c, -2, -1), Candidate(c, -2, -2),
        Candidate(c, 2, 2),  Candidate(c, 2, -2), Candidate(c, 1, -2)};
    EXPECT_EQ(std::vector<eng::Vec3>(points.begin() + 8, points.begin() + 19), ring2Start);

    // Ring i holds 8i distinct points, each i cells out, at height 0.01.
    size_t at = 0;
    for (int ring = 1; ring <= 4; ++ring) {
        std::vector<std::pair<int, int>> seen;
        for (int n = 0; n < 8 * ring; ++n, ++at) {
            const int dx = static_cast<int>(std::lround(points[at].x - c.x));
            const int dz = static_cast<int>(std::lround(points[at].z - c.z));
            EXPECT_EQ(std::max(std::abs(dx), std::abs(dz)), ring) << "point " << at;
            EXPECT_EQ(points[at].y, 0.01f);
            seen.emplace_back(dx, dz);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "ring " << ring;
    }

    // Every candidate got a marker: the 16 corners from one template, the 64 edge points from
    // the other; a second order adds as many again.
    auto count = [&](const char* name) {
        int n = 0;
        s.world.Visit([&](eng::Entity& e) {
            n += e.name() == name && !e.isTemplate();
            return false;
        });
        return n;
    };
    EXPECT_EQ(count("Corner"), 16);
    EXPECT_EQ(count("Edge"), 64);
    s.Frames(2);
    Order(4.5f, 10.5f);
    EXPECT_EQ(count("Corner") + count("Edge"), 160);
}

TEST_F(UnitManagerTest, LaterUnitsFallBackToFreeCandidatesInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> blocked;  // cells made unwalkable first
        std::vector<std::pair<int, int>> targets;      // offsets from the clicked centre; (0, 0) = the centre
        int centreLogs;                                // "no need to find another node" lines
    };
    const Case cases[] = {
        {"free cell: centre, then ring 1 in order", {}, {{0, 0}, {-1, 1}, {0, 1}}, 1},
        {"first candidate blocked", {{9.5f, 11.5f}}, {{0, 0}, {0, 1}, {-1, 0}}, 1},
        {"clicked cell blocked: the first unit too", {{10.5f, 10.5f}}, {{-1, 1}, {0, 1}, {-1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld w;
        for (int i = 0; i < 3; ++i) w.AddUnit("U" + std::to_string(i), {2.5f + 2 * float(i), 0, 2.5f});
        w.BuildGrid();
        w.Frame();
        for (auto [x, z] : c.blocked) w.grid->NodeFromWorldPoint({x, 0, z})->walkable = false;
        for (eng::Entity* u : w.units) w.selection->AddToCurrentlySelectedUnits(*u);
        eng::LogCapture log;
        w.pointer = w.GroundPixel(10.5f, 10.5f);
        w.buttons[1] = true;
        w.Frame();
        w.buttons[1] = false;
        w.Frames(2);
        const eng::Vec3 centre(10.5f, 0, 10.5f);
        for (size_t i = 0; i < 3; ++i) {
            auto [dx, dz] = c.targets[i];
            eng::Vec3 want = dx == 0 && dz == 0 ? centre : Candidate(centre, dx, dz);
            EXPECT_EQ(w.units[i]->Get<Unit>()->target, want) << "unit " << i;
        }
        int centreLogs = 0, otherLogs = 0;
        for (const eng::LogLine& l : log.Lines()) {
            centreLogs += l.text == "no need to find another node";
            otherLogs += l.text == "need to find another node";
        }
        EXPECT_EQ(centreLogs, c.centreLogs);
        EXPECT_EQ(otherLogs, 3 - c.centreLogs);
    }
}

TEST_F(UnitManagerTest, HeldTargetsStayReservedUntilTheirUnitIsSentElsewhere) {
    const eng::Vec3 centre(10.5f, 0, 10.5f);
    Select({0});
    Order(10.5f, 10.5f);
    EXPECT_EQ(U(0).target, centre);
    s.Frames(20);

    // The same unit to the same cell: its own old target still counts as taken during the
    // check, so it goes next door, and the centre is released.
    Order(10.5f, 10.5f);
    EXPECT_EQ(U(0).target, Candidate(centre, -1, 1));
    EXPECT_EQ(s.orders->occupiedNodes, std::vector<eng::Vec3>{Candidate(centre, -1, 1)});
    s.Frames(20);

    // Another unit alone to that corner's cell: its centre is free, but unit 0's target is the
    // candidate point itself, which differs from the cell centre only in height.
    s.selection->RemoveFromCurrentlySelectedUnits(*s.units[0]);
    Select({1});
    Order(9.5f, 11.5f);
    EXPECT_EQ(U(1).target, eng::Vec3(9.5f, 0, 11.5f));
    s.Frames(20);

    // Unit 1 again to its own cell: sent to a candidate; unit 0's reservation holds.
    Order(9.5f, 11.5f);
    EXPECT_EQ(U(1).target, Candidate({9.5f, 0, 11.5f}, -1, 1));
    const std::vector<eng::Vec3> want = {Candidate(centre, -1, 1), Candidate({9.5f, 0, 11.5f}, -1, 1)};
    EXPECT_EQ(s.orders->occupiedNodes, want);
}

TEST_F(UnitManagerTest, WithNoFreeCandidateEveryoneGetsTheFirst) {
    // Everything around the clicked cell is blocked: the first unit takes the centre, the
    // rest all get ring 1's first corner, whatever its state.
    for (int dx = -4; dx <= 4; ++dx)
        for (int dz = -4; dz <= 4; ++dz)
            if (dx || dz) BlockCell(10.5f + float(dx), 10.5f + float(dz));
    Select({0, 1, 2, 3});
    Order(10.5f, 10.5f);
    const eng::Vec3 centre(10.5f, 0, 10.5f), first = Candidate(centre, -1, 1);
    EXPECT_EQ(U(0).target, centre);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(U(i).target, first) << i;
    EXPECT_EQ(std::count(s.orders->occupiedNodes.begin(), s.orders->occupiedNodes.end(), first), 3);
}

TEST_F(UnitManagerTest, CandidatesOffTheGridAreSkipped) {
    // The top-right cell: every candidate above or to the right lies on no cell.
    Select({0, 1});
    Order(19.5f, 19.5f);
    EXPECT_EQ(U(0).target, eng::Vec3(19.5f, 0, 19.5f));
    EXPECT_EQ(U(1).target, Candidate({19.5f, 0, 19.5f}, -1, 0));
}

TEST_F(UnitManagerTest, NoOrderWithoutSelectionInBuildModeOrOffTheGround) {
    struct Case {
        const char* name;
        bool select;
        bool buildMode;
        eng::Vec3 at;  // world point under the pointer
    };
    const Case cases[] = {
        {"nothing selected", false, false, {10.5f, 0, 10.5f}},
        {"build mode", true, true, {10.5f, 0, 10.5f}},
        {"a unit, not the ground", true, false, {8.5f, 2, 2.5f}},
        {"ground on no cell", true, false, {-2.5f, 0, 10.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrdersWorld w;
        w.AddUnit("U0", {2.5f, 0, 2.5f});
        w.AddUnit("U1", {8.5f, 0, 2.5f});
        w.BuildGrid();
        w.Frame();
        if (c.select) w.selection->AddToCurrentlySelectedUnits(*w.units[0]);
        w.orders->buildMode = c.buildMode;
        w.pointer = w.Pixel(c.at);
        w.buttons[1] = true;
        w.Frame();
        EXPECT_EQ(w.orders->unitMovement, Movement::rightClickTargetNode);
        w.buttons[1] = false;
        w.Frames(3);
        EXPECT_EQ(w.units[0]->Get<Unit>()->moveFSM, Unit::MoveFSM::empty);
        EXPECT_TRUE(w.orders->occupiedNodes.empty());
    }
}

}  // namespace
}  // namespace orders_test
