/*
 * Builds grids through the shared test world and checks how cell counts follow from size and
 * radius, where cell centres and their cut lookup keys lie, which colliders block cells, and what
 * the point lookup and neighbour queries return. Most expected values are worked out by hand,
 * while the lookup is also compared with a plain scan of the key table. Worlds are not shared
 * between tests, and walls go in before the grid so that they are present when its cells are made.
 */
#include "sandbox/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "sandbox_test_world.h"

namespace {

using sandbox_test::GridSetup;
using sandbox_test::SandboxWorld;

// The reference lookup: the first cell, columns outer and rows inner, whose cut centre
// matches the point's cut x and z.
Node* ScanLookup(Grid& grid, eng::Vec3 p) {
    // Cutting goes toward zero, so -0.7 becomes -0, which compares equal to 0 and shares a key
    // with 0.9. A NaN coordinate equals nothing, so the scan falls through to null.
    const float x = std::trunc(p.x), z = std::trunc(p.z);
    for (int gx = 0; gx < grid.gridSizeX; gx++)
        for (int gy = 0; gy < grid.gridSizeY; gy++)
            if (grid.nodePositions(gx, gy).x == x && grid.nodePositions(gx, gy).z == z)
                return &grid.grid(gx, gy);
    return nullptr;
}

// Keeps the order and any repeats of the nodes, so comparing the result also checks the order they
// were returned in. Each pointer is dereferenced, so the list must hold no null.
std::vector<std::pair<int, int>> Cells(const std::vector<Node*>& nodes) {
    std::vector<std::pair<int, int>> cells;
    for (const Node* n : nodes) cells.push_back({n->gridX, n->gridY});
    return cells;
}

TEST(GridSize, CellCountsRoundToNearestWithHalvesToEven) {
    struct Case {
        eng::Vec2 size;
        float radius;
        int x, y;
    };
    // A count is the size divided by the diameter: 10 x 6 with radius 1 gives 10 / 2 = 5 and 6 / 2
    // = 3. Having 2.5 and 4.5 go down while 3.5 goes up rules out both plain cutting and rounding
    // halves up.
    const Case cases[] = {
        {{10, 10}, 0.5f, 10, 10},
        {{10, 6}, 1, 5, 3},
        {{5, 7}, 1, 2, 4},     // 2.5 -> 2, 3.5 -> 4
        {{9, 4.4f}, 1, 4, 2},  // 4.5 -> 4, 2.2 -> 2
    };
    for (const Case& c : cases) {
        SandboxWorld w;
        Grid& grid = w.AddGrid({eng::Vec3(0), c.size, c.radius});
        EXPECT_EQ(grid.gridSizeX, c.x) << c.size.x << " / " << 2 * c.radius;
        EXPECT_EQ(grid.gridSizeY, c.y) << c.size.y << " / " << 2 * c.radius;
        EXPECT_EQ(grid.MaxSize(), c.x * c.y);
        EXPECT_FLOAT_EQ(grid.nodeDiameter, 2 * c.radius);
        EXPECT_EQ(Grid::instance.Get(), &grid) << "the latest grid is the instance";
    }
}

TEST(GridSize, ValuesThatMakeNoGridGiveAnEmptyOneWithAWarning) {
    // The capture has to exist before the grid is added, or the warning would be missed.
    eng::LogCapture log;
    SandboxWorld w;
    Grid& grid = w.AddGrid({eng::Vec3(0), eng::Vec2(10, 10), 0});
    EXPECT_EQ(grid.MaxSize(), 0);
    // With no cells at all, a lookup must still answer null instead of reading the key table.
    EXPECT_EQ(grid.NodeFromWorldPoint(eng::Vec3(0)), nullptr);
    EXPECT_FALSE(log.Lines().empty());
}

TEST(GridCells, CentresLieAroundTheGridObjectAlongWorldXAndZ) {
    SandboxWorld w;
    // The object's position is the middle of the area: 10 x 6 around (5, 2, 5) spans x 0 to 10 and
    // z 2 to 8. The size's second number runs along world z.
    Grid& grid = w.AddGrid({eng::Vec3(5, 2, 5), eng::Vec2(10, 6), 0.5f});
    // These stop the test before the cases below index cells a smaller grid would not have.
    ASSERT_EQ(grid.gridSizeX, 10);
    ASSERT_EQ(grid.gridSizeY, 6);
    struct Case {
        int x, y;
        eng::Vec3 centre;
    };
    // Cell (3, 4) has its centre at x = 0 + 3 + 0.5 and z = 2 + 4 + 0.5; the height is the
    // object's own.
    const Case cases[] = {
        {0, 0, {0.5f, 2, 2.5f}}, {9, 0, {9.5f, 2, 2.5f}}, {0, 5, {0.5f, 2, 7.5f}}, {3, 4, {3.5f, 2, 6.5f}}};
    for (const Case& c : cases) {
        const Node& n = grid.grid(c.x, c.y);
        EXPECT_EQ(n.gridX, c.x);
        EXPECT_EQ(n.gridY, c.y);
        EXPECT_EQ(n.nodeWorldPosition, c.centre) << c.x << "," << c.y;
        // The lookup key cuts x and z toward zero and keeps y.
        EXPECT_EQ(grid.nodePositions(c.x, c.y), eng::Vec3(std::trunc(c.centre.x), 2, std::trunc(c.centre.z)));
    }
}

TEST(GridCells, CutKeysGoTowardZeroOnBothSides) {
    SandboxWorld w;
    Grid& grid = w.AddGrid({eng::Vec3(0), eng::Vec2(4, 2), 0.5f});  // centres -1.5 .. 1.5 and -0.5, 0.5
    // Rounding down would give (-2, 0, -1) here and (-1, 0, 0) for the next cell, so these rows
    // tell it apart from cutting.
    EXPECT_EQ(grid.nodePositions(0, 0), eng::Vec3(-1, 0, 0));       // (-1.5, -0.5)
    EXPECT_EQ(grid.nodePositions(1, 1), eng::Vec3(0, 0, 0));        // (-0.5, 0.5)
    EXPECT_EQ(grid.nodePositions(3, 1), eng::Vec3(1, 0, 0));        // (1.5, 0.5)
}

TEST(GridCells, OnlyCollidersOnTheUnwalkableLayerBlockCells) {
    SandboxWorld w;
    w.AddWall(eng::Vec3(0.5f, 0, 0.5f), eng::Vec3(0.8f, 2, 0.8f));          // inside cell (5, 5)
    // It spans x -3.8 to -2.2 and z 2.4 to 2.6, so it touches columns 1 and 2 but stays within row
    // 7.
    w.AddWall(eng::Vec3(-3, 0, 2.5f), eng::Vec3(1.6f, 2, 0.2f));            // across cells (1, 7) and (2, 7)
    // This one fills cell (8, 1) completely, so only its layer keeps that cell walkable.
    w.AddWall(eng::Vec3(3.5f, 0, -3.5f), eng::Vec3(1, 2, 1), /*layer=*/0);  // another layer
    Grid& grid = w.AddGrid();
    std::vector<std::pair<int, int>> blocked;
    for (int x = 0; x < grid.gridSizeX; x++)
        for (int y = 0; y < grid.gridSizeY; y++)
            if (!grid.grid(x, y).walkable) blocked.push_back({x, y});
    EXPECT_EQ(blocked, (std::vector<std::pair<int, int>>{{1, 7}, {2, 7}, {5, 5}}));
}

TEST(GridLookup, FindsTheSameCellAsTheScanInConstantTime) {
    // Grids whose cut centres are distinct, and ones where neighbouring cells share a key
    // (centres -0.5 and 0.5 both cut to 0; cells smaller than a unit).
    const GridSetup setups[] = {
        {eng::Vec3(5, 0, 5), eng::Vec2(10, 10), 0.5f},     // centres 0.5 .. 9.5: distinct keys
        {eng::Vec3(0), eng::Vec2(10, 10), 0.5f},           // -4.5 .. 4.5: -0.5 and 0.5 share 0
        {eng::Vec3(0.3f, 0, -7), eng::Vec2(6, 8), 0.25f},  // quarter cells: many share a key
        {eng::Vec3(-20, 1, 13), eng::Vec2(12, 6), 1.5f},   // large cells away from the origin
    };
    for (const GridSetup& setup : setups) {
        SandboxWorld w;
        Grid& grid = w.AddGrid(setup);
        // Half the longer side plus 2 carries the sweep past every edge, so points that belong to
        // no cell are compared too.
        const float half = std::max(setup.size.x, setup.size.y) / 2 + 2;
        int found = 0;
        for (float dx = -half; dx <= half; dx += 0.37f) {
            for (float dz = -half; dz <= half; dz += 0.41f) {
                // The height of 7 is far from every grid's own, which shows that y plays no part
                // in the lookup.
                const eng::Vec3 p(setup.position.x + dx, 7, setup.position.z + dz);
                Node* expected = ScanLookup(grid, p);
                // Comparing pointers means that, among cells sharing a key, the lookup must pick
                // the very one the scan reaches first.
                ASSERT_EQ(grid.NodeFromWorldPoint(p), expected) << "point " << p.x << ", " << p.z;
                if (expected) found++;
            }
        }
        // Without this the test could pass with null on both sides for every point.
        EXPECT_GT(found, 0);
    }
}

TEST(GridLookup, SharedKeysGoToTheFirstCellInScanOrderAndStrayPointsToNone) {
    SandboxWorld w;
    Grid& grid = w.AddGrid();  // centres -4.5 .. 4.5
    struct Case {
        eng::Vec3 point;
        int x, y;  // -1: no cell
    };
    // A row can be worked back by hand: 3.2 cuts to 3, and of the centres -4.5 + i only 3.5 does
    // the same, so i is 8.
    const Case cases[] = {
        {{0.9f, 0, 0.2f}, 4, 4},    // cut (0, 0): cells 4 and 5 on both axes; column 4, row 4 first
        {{-0.7f, 0, 0.99f}, 4, 4},  // also cut to (0, 0)
        {{3.2f, 0, -2.8f}, 8, 2},   // cut (3, -2): centre (3.5, -2.5)
        {{-4.9f, 0, -4.1f}, 0, 0},  // cut (-4, -4): centre (-4.5, -4.5)
        {{4.99f, 0, 4.99f}, 9, 9}, {{5.2f, 0, 0}, -1, -1},  // cut 5: no centre cuts to 5
        {{-60, 0, 2}, -1, -1},     {{NAN, 0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        Node* n = grid.NodeFromWorldPoint(c.point);
        if (c.x < 0) {
            EXPECT_EQ(n, nullptr) << c.point.x << ", " << c.point.z;
        } else {
            ASSERT_NE(n, nullptr) << c.point.x << ", " << c.point.z;
            EXPECT_EQ(std::make_pair(n->gridX, n->gridY), std::make_pair(c.x, c.y));
        }
    }
}

TEST(GridNeighbours, CornersEdgesAndInsideInOffsetOrder) {
    SandboxWorld w;
    Grid& grid = w.AddGrid();  // 10 x 10
    using Cells_ = std::vector<std::pair<int, int>>;
    struct Case {
        int x, y;
        Cells_ expected;
    };
    // Offsets run over columns -1 to 1 and, within each, rows -1 to 1, leaving out the cell itself
    // and whatever falls outside. Cell (0, 4) loses the column to its left and keeps five.
    const Case cases[] = {
        {0, 0, {{0, 1}, {1, 0}, {1, 1}}},
        {9, 9, {{8, 8}, {8, 9}, {9, 8}}},
        {0, 9, {{0, 8}, {1, 8}, {1, 9}}},
        {9, 0, {{8, 0}, {8, 1}, {9, 1}}},
        {0, 4, {{0, 3}, {0, 5}, {1, 3}, {1, 4}, {1, 5}}},
        {5, 9, {{4, 8}, {4, 9}, {5, 8}, {6, 8}, {6, 9}}},
        {3, 6, {{2, 5}, {2, 6}, {2, 7}, {3, 5}, {3, 7}, {4, 5}, {4, 6}, {4, 7}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cells(grid.GetNeighbours(grid.grid(c.x, c.y))), c.expected) << c.x << "," << c.y;
        // Eight is the most neighbours a cell can have, so the buffer is always large enough. This
        // overload returns how many entries it filled; the rest stay unset and must not be read.
        Node* buffer[8];
        const int count = grid.GetNeighbours(grid.grid(c.x, c.y), buffer);
        EXPECT_EQ(Cells(std::vector<Node*>(buffer, buffer + count)), c.expected);
    }
}

TEST(GridNeighbours, BlockedCellsAreStillNeighbours) {
    SandboxWorld w;
    Grid& grid = w.AddGrid();
    for (Node* n : grid.GetNeighbours(grid.grid(5, 5))) n->walkable = false;
    // Callers that walk the neighbours therefore have to test walkable themselves.
    EXPECT_EQ(grid.GetNeighbours(grid.grid(5, 5)).size(), 8u);
}

}  // namespace
