/*
 * Checks the path search against a separate Dijkstra search and against small routes worked out by
 * hand. For the larger mazes, ReferenceCost gives the least possible cost, the target's gCost
 * gives what the search found, and WalkedCost adds up the retraced waypoints; all three must
 * agree. Costs are compared there rather than cells, because several routes can be equally cheap.
 * The tests retrace a route right after a successful search between the same two cells.
 */
#include "sandbox/pathfinding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "sandbox_test_world.h"

namespace {

using sandbox_test::Paint;
using sandbox_test::SandboxWorld;

// The cheapest route cost by Dijkstra over the same moves (8 ways, 10 straight, 14 diagonal).
int ReferenceCost(Grid& grid, const Node& from, const Node& to) {
    const int sx = grid.gridSizeX, sy = grid.gridSizeY;
    std::vector<int> dist(static_cast<size_t>(sx * sy), INT_MAX);
    using Item = std::pair<int, int>;  // cost, flat index
    // std::greater turns the queue into a min-heap, so the cheapest waiting cell comes out first.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[static_cast<size_t>(grid.IndexOf(from))] = 0;
    open.push({0, grid.IndexOf(from)});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        // A cell that gets cheaper is pushed again and its old entry stays in the queue; this
        // drops the old one when it surfaces.
        if (d > dist[static_cast<size_t>(i)]) continue;
        // Undoes the flat index, which must run column by column as x * sy + y: with sy = 8, index
        // 29 is cell (3, 5). IndexOf has to number cells the same way, or the distances land on
        // the wrong cells.
        const int x = i / sy, y = i % sy;
        for (int dx = -1; dx <= 1; dx++)
            for (int dy = -1; dy <= 1; dy++) {
                const int nx = x + dx, ny = y + dy;
                // The bounds are tested before the grid is read below.
                if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= sx || ny >= sy) continue;
                // Only the cell being entered counts. The two cells beside a diagonal step are not
                // looked at, so a step between two blocked cells is allowed here as in the search
                // under test.
                if (!grid.grid(nx, ny).walkable) continue;
                const int nd = d + (dx != 0 && dy != 0 ? 14 : 10);
                const int ni = nx * sy + ny;
                if (nd < dist[static_cast<size_t>(ni)]) {
                    dist[static_cast<size_t>(ni)] = nd;
                    open.push({nd, ni});
                }
            }
    }
    const int d = dist[static_cast<size_t>(grid.IndexOf(to))];
    // -1 marks an unreachable target, which callers compare with a failed search.
    return d == INT_MAX ? -1 : d;
}

// The cost of walking start -> waypoints -> target, checking that every step goes to a
// walkable neighbouring cell; -1 if a step does not.
int WalkedCost(Grid& grid, const Node& start, const std::vector<eng::Vec3>& waypoints, const Node& target) {
    // The loop below rejects a step that stays on one cell, so a route from a cell to itself is
    // settled here: it costs nothing and must have no waypoints.
    if (&start == &target) return waypoints.empty() ? 0 : -1;
    std::vector<const Node*> cells{&start};
    for (const eng::Vec3& w : waypoints) cells.push_back(grid.NodeFromWorldPoint(w));
    cells.push_back(&target);
    int cost = 0;
    for (size_t i = 1; i < cells.size(); i++) {
        const Node* a = cells[i - 1];
        const Node* b = cells[i];
        // A waypoint on no cell gives null and ends the walk here, so the next round's a is never
        // null. A repeated cell also fails, as it would be a step that goes nowhere.
        if (!b || !b->walkable || std::abs(a->gridX - b->gridX) > 1 || std::abs(a->gridY - b->gridY) > 1 ||
            a == b)
            return -1;
        // Between neighbours this is 10 or 14, so the sum can be compared directly with
        // ReferenceCost.
        cost += Pathfinding::GetDistance(*a, *b);
    }
    return cost;
}

class PathfindingTest : public ::testing::Test {
  protected:
    // Cells of size 1 with centres at x + 0.5, z + 0.5 for x, z in 0 .. size - 1.
    Grid& MakeGrid(int sizeX, int sizeY) {
        // Placing the centre at half the size puts the lowest corner at the origin; a 12 x 8 grid
        // is centred on (6, 0, 4).
        grid = &w.AddGrid({eng::Vec3(float(sizeX) / 2.0f, 0, float(sizeY) / 2.0f),
                           eng::Vec2(float(sizeX), float(sizeY)), 0.5f});
        finder = grid->entity().Get<Pathfinding>();
        return *grid;
    }
    // Needs MakeGrid first, as the grid pointer is null until then.
    Node& At(int x, int y) { return grid->grid(x, y); }

    SandboxWorld w;
    Grid* grid = nullptr;
    Pathfinding* finder = nullptr;
};

TEST_F(PathfindingTest, DistancesCountTenStraightAndFourteenDiagonal) {
    MakeGrid(10, 10);
    struct Case {
        int ax, ay, bx, by, expected;
    };
    // The shorter of the two offsets is covered diagonally and the rest straight: from (0, 0) to
    // (3, 1) that is 14 + 2 * 10 = 34. The second case swaps the ends to show that direction does
    // not matter.
    const Case cases[] = {
        {0, 0, 3, 1, 34}, {3, 1, 0, 0, 34}, {0, 0, 0, 0, 0},
        {0, 0, 2, 2, 28}, {0, 0, 0, 5, 50}, {9, 2, 1, 8, 104},  // dx 8, dy 6: 6 diagonal + 2 straight
        {4, 4, 5, 4, 10}, {4, 4, 5, 5, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pathfinding::GetDistance(At(c.ax, c.ay), At(c.bx, c.by)), c.expected)
            << c.ax << "," << c.ay << " -> " << c.bx << "," << c.by;
}

TEST_F(PathfindingTest, ShortRoutesLeaveOutTheStartAndTargetCells) {
    MakeGrid(10, 10);
    struct Case {
        int sx, sy, tx, ty;
        std::vector<std::pair<int, int>> waypoints;
    };
    // Each case has a single cheapest route, so the exact cells can be compared. Going from (2, 3)
    // to (4, 3) costs 20 straight through, but 28 by way of (3, 4).
    const Case cases[] = {
        {4, 4, 4, 4, {}},        // the same cell
        {4, 4, 5, 4, {}},        // next to it
        {4, 4, 5, 5, {}},        // diagonally next to it
        {2, 3, 4, 3, {{3, 3}}},  // two apart in a line: the cell between
        {2, 3, 2, 7, {{2, 4}, {2, 5}, {2, 6}}},
        {1, 1, 4, 4, {{2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(finder->Search(At(c.sx, c.sy), At(c.tx, c.ty)));
        std::vector<eng::Vec3> expected;
        for (auto [x, y] : c.waypoints) expected.push_back(At(x, y).nodeWorldPosition);
        EXPECT_EQ(finder->RetracePath(At(c.sx, c.sy), At(c.tx, c.ty)), expected)
            << c.sx << "," << c.sy << " -> " << c.tx << "," << c.ty;
    }
}

TEST_F(PathfindingTest, RoutesGoAroundWallsAtTheLeastCost) {
    MakeGrid(12, 8);
    Paint(*grid, {
                     "............",
                     ".######.....",
                     "......#.....",
                     ".####.#.###.",
                     ".#....#...#.",
                     ".#.####.#.#.",
                     ".#......#...",
                     "........#...",
                 });
    struct Case {
        int sx, sy, tx, ty;
    };
    const Case cases[] = {{2, 1, 9, 3}, {0, 0, 11, 7}, {3, 3, 7, 7}, {7, 0, 0, 5}, {11, 0, 0, 7}};
    for (const Case& c : cases) {
        Node& start = At(c.sx, c.sy);
        Node& target = At(c.tx, c.ty);
        // Guards the drawing: an end placed on a wall by a later edit fails here rather than as a
        // confusing cost.
        ASSERT_TRUE(start.walkable && target.walkable);
        const int expected = ReferenceCost(*grid, start, target);
        ASSERT_TRUE(finder->Search(start, target)) << c.sx << "," << c.sy;
        // The search leaves the full route cost in the target node.
        EXPECT_EQ(target.gCost, expected) << c.sx << "," << c.sy << " -> " << c.tx << "," << c.ty;
        EXPECT_EQ(WalkedCost(*grid, start, finder->RetracePath(start, target), target), expected);
    }
}

TEST_F(PathfindingTest, RoutesAreShortestOnManyBlockedGrids) {
    // Many mazes with about a third of the cells blocked: a heap that loses its order when a
    // waiting cell gets cheaper shows up here as a longer route than Dijkstra's.
    MakeGrid(24, 24);
    // A fixed seed gives the same mazes on each run, so a reported map and pair can be reproduced.
    unsigned state = 12345;
    // Steps the generator, relying on unsigned wrap-around, and returns 15 of the upper bits, 0 to
    // 32767.
    auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7fff; };
    int searched = 0;
    for (int map = 0; map < 60; map++) {
        // Sets every cell anew, so no wall is left from the previous map; remainders 0 to 32 block
        // a cell, 33 values in 100.
        for (int x = 0; x < 24; x++)
            for (int y = 0; y < 24; y++) At(x, y).walkable = next() % 100 >= 33;
        for (int pair = 0; pair < 8; pair++) {
            Node& start = At(static_cast<int>(next() % 24), static_cast<int>(next() % 24));
            Node& target = At(static_cast<int>(next() % 24), static_cast<int>(next() % 24));
            if (!start.walkable || !target.walkable) continue;
            const int expected = ReferenceCost(*grid, start, target);
            const bool found = finder->Search(start, target);
            // The search must also agree on whether a route exists, since the reference gives -1
            // when there is none.
            ASSERT_EQ(found, expected >= 0) << "map " << map << " pair " << pair;
            if (!found) continue;
            searched++;
            ASSERT_EQ(target.gCost, expected) << "map " << map << " pair " << pair;
            ASSERT_EQ(WalkedCost(*grid, start, finder->RetracePath(start, target), target), expected);
        }
    }
    // At most 60 * 8 = 480 pairs are tried, and blocked ends or missing routes are skipped; this
    // makes sure enough real comparisons remain.
    EXPECT_GT(searched, 200);
}

TEST_F(PathfindingTest, DiagonalsSqueezeBetweenTwoBlockedCells) {
    MakeGrid(3, 3);
    Paint(*grid, {
                     "#.#",
                     "##.",
                     "#.#",
                 });
    // (1, 2) to (2, 1) to (1, 0): each step passes between two blocked cells.
    ASSERT_TRUE(finder->Search(At(1, 2), At(1, 0)));
    EXPECT_EQ(finder->RetracePath(At(1, 2), At(1, 0)), std::vector<eng::Vec3>{At(2, 1).nodeWorldPosition});
}

TEST_F(PathfindingTest, NoRouteWhenTheTargetIsWalledIn) {
    MakeGrid(8, 8);
    // The target (3, 5) is open, but all eight cells around it are blocked. The corners matter,
    // because a diagonal step could enter through an open one.
    Paint(*grid, {
                     "........",
                     "..###...",
                     "..#.#...",
                     "..###...",
                     "........",
                     "........",
                     "........",
                     "........",
                 });
    EXPECT_FALSE(finder->Search(At(0, 0), At(3, 5)));
    EXPECT_TRUE(finder->Search(At(0, 0), At(7, 7))) << "a failed search leaves the next one working";
}

TEST_F(PathfindingTest, CostsDoNotCarryOverFromEarlierSearches) {
    MakeGrid(16, 16);
    // Chains of searches, each starting where the last one ended: costs start from zero.
    std::pair<int, int> points[] = {{0, 0}, {15, 15}, {3, 12}, {12, 1}, {0, 0}, {15, 15}};
    // Each start still holds its cost as the previous target. Going from (0, 0) to (15, 15) leaves
    // 15 * 14 = 210 there; if that were kept, the next route, to (3, 12), would come out as 342
    // instead of 132.
    for (size_t i = 1; i < std::size(points); i++) {
        Node& start = At(points[i - 1].first, points[i - 1].second);
        Node& target = At(points[i].first, points[i].second);
        ASSERT_TRUE(finder->Search(start, target));
        // With no walls on the grid the plain distance is the least cost, so no reference search
        // is needed.
        EXPECT_EQ(target.gCost, Pathfinding::GetDistance(start, target));
    }
}

}  // namespace
