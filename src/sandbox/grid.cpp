/*
 * Builds a flat layer of cells around the grid's object, tests each against the physics world, and
 * finds cells by world point or by neighbourhood. Creation fills two arrays in the same order,
 * nodes with exact centres and positions with cut ones, and the lookup table is then built from
 * the cut ones. A world point is cut the same way, so finding its cell takes one hash lookup.
 * Nodes are handed out as pointers into the grid's own storage.
 */
#include "sandbox/grid.h"

#include <cmath>
#include <string>
#include "platform/base/compat.h"

#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_system.h"

eng::Ref<Grid> Grid::instance;

namespace {

// Beyond this many cells a side the scene values are taken as a mistake, not a grid.
constexpr float kMaxCellsPerSide = 16384;

// Cells along one side: the covered length over the cell side, to the nearest whole
// number (halves to even); 0 with a warning when the values make no grid.
int CellCount(float length, float diameter, const char* axis) {
    // A length of 5 with cells of 2 gives 2.5 and so 2 cells; a length of 7 gives 3.5 and so 4.
    const float cells = std::nearbyint(length / diameter);
    // Written as a negated range so that NaN, as from 0 / 0, fails it too; a zero diameter under a
    // positive length gives infinity and is caught by the upper bound.
    if (!(cells >= 0 && cells <= kMaxCellsPerSide)) {
        eng::Log::Warning(std::string("[Grid] no cells along ") + axis + ": gridWorldSize " +
                          std::to_string(length) + ", nodeRadius " + std::to_string(diameter / 2));
        return 0;
    }
    return static_cast<int>(cells);
}

}  // namespace

void Grid::Describe(eng::TypeBuilder<Grid>& t) {
    t.Field("playerTransform", &Grid::playerTransform)
        .Doc("object shown in the debug drawing")
        .Field("unwalkableMask", &Grid::unwalkableMask)
        .Doc("layers whose colliders block a cell")
        .Field("gridWorldSize", &Grid::gridWorldSize, eng::AtLeast(0))
        .Doc("width along world x and depth along world z of the grid, in units")
        .Field("nodeRadius", &Grid::nodeRadius, eng::Above(0))
        .Doc("half a cell's side, in units")
        .Field("onlyDisplayPathGizmos", &Grid::onlyDisplayPathGizmos)
        .Doc("kept for the scene; nothing reads it")
        .Field("experimentCube", &Grid::experimentCube)
        .Doc("kept for the scene; nothing reads it")
        .Field("wall", &Grid::wall)
        .Doc("kept for the scene; nothing reads it")
        .Field("building", &Grid::building)
        .Doc("kept for the scene; nothing reads it")
        .Field("incrementerX", &Grid::incrementerX)
        .Doc("kept for the scene; nothing reads it")
        .Field("incrementerY", &Grid::incrementerY)
        .Doc("kept for the scene; nothing reads it")
        .Field("moveCube", &Grid::moveCube)
        .Doc("kept for the scene; nothing reads it")
        .Property("MaxSize", &Grid::MaxSize)
        .Doc("number of cells");
}

void Grid::OnCreate() {
    instance = this;
    CreateGrid();
}

void Grid::CreateGrid() {
    nodeDiameter = nodeRadius * 2;
    gridSizeX = CellCount(gridWorldSize.x, nodeDiameter, "x");
    gridSizeY = CellCount(gridWorldSize.y, nodeDiameter, "y");

    const eng::Vec3 right(1, 0, 0);
    const eng::Vec3 forward(0, 0, 1);
    const eng::Vec3 worldBottomLeft =
        transform().position() - right * (gridWorldSize.x / 2) - forward * (gridWorldSize.y / 2);

    std::vector<Node> nodes;
    std::vector<eng::Vec3> positions;
    // At the cap of 16384 cells a side the product is 268435456, which still fits an int.
    nodes.reserve(static_cast<size_t>(MaxSize()));
    positions.reserve(static_cast<size_t>(MaxSize()));
    // Columns outside and rows inside give the order of GridArray's flat index, x * gridSizeY + y.
    for (int x = 0; x < gridSizeX; x++) {
        for (int y = 0; y < gridSizeY; y++) {
            // With the object at x = 0, a width of 10 and a radius of 1, the corner is at -5 and
            // the centres are at -4, -2, 0, 2 and 4.
            const eng::Vec3 worldPoint = worldBottomLeft +
                                         right * (static_cast<float>(x) * nodeDiameter + nodeRadius) +
                                         forward * (static_cast<float>(y) * nodeDiameter + nodeRadius);
            // The sphere just fits inside the cell, so a collider that reaches only into a corner
            // does not block it.
            const bool walkable = !eng::CheckSphere(world(), worldPoint, nodeRadius, unwalkableMask);
            nodes.emplace_back(walkable, worldPoint, x, y);
            positions.push_back(worldPoint);
        }
    }
    // The lookup keys: whole-number parts of x and z; the nodes keep the exact centres.
    for (eng::Vec3& p : positions) {
        p.x = std::trunc(p.x);
        p.z = std::trunc(p.z);
    }
    grid.Reset(gridSizeX, gridSizeY, std::move(nodes));
    nodePositions.Reset(gridSizeX, gridSizeY, std::move(positions));
    // The old path points at nodes that the reset above has replaced.
    path.clear();
    BuildLookup();
}

uint64_t Grid::CutKey(float x, float z, bool& valid) {
    // Adding 0 turns -0 into +0, so -0.5 and 0.5 share the key of 0.
    const float cx = std::trunc(x) + 0.0f;
    const float cz = std::trunc(z) + 0.0f;
    valid = !std::isnan(cx) && !std::isnan(cz);
    // The bits of x fill the upper half and those of z the lower, so (1.5, -0.5) gives
    // 0x3F80000000000000.
    return (uint64_t{std::bit_cast<uint32_t>(cx)} << 32) | std::bit_cast<uint32_t>(cz);
}

void Grid::BuildLookup() {
    lookup_.clear();
    lookup_.reserve(nodePositions.size());
    // Column-then-row order; emplace keeps the first cell of a shared key.
    for (int x = 0; x < gridSizeX; x++) {
        for (int y = 0; y < gridSizeY; y++) {
            const eng::Vec3& p = nodePositions(x, y);
            bool valid = false;
            const uint64_t key = CutKey(p.x, p.z, valid);
            if (valid) lookup_.emplace(key, x * gridSizeY + y);
        }
    }
}

// A centre at x = 2 answers for x from 2 up to, but not including, 3; with centres 2 units apart,
// x = 3.2 finds no cell.
Node* Grid::NodeFromWorldPoint(eng::Vec3 worldPosition) {
    bool valid = false;
    const uint64_t key = CutKey(worldPosition.x, worldPosition.z, valid);
    if (!valid) return nullptr;
    const auto it = lookup_.find(key);
    return it == lookup_.end() ? nullptr : grid.data() + it->second;
}

int Grid::GetNeighbours(const Node& centreNode, Node* (&out)[8]) {
    int count = 0;
    for (int x = -1; x <= 1; x++) {
        for (int y = -1; y <= 1; y++) {
            if (x == 0 && y == 0) continue;
            const int checkX = centreNode.gridX + x;
            const int checkY = centreNode.gridY + y;
            // In a grid of at least 2 by 2, a corner cell gets 3 neighbours, an edge cell 5 or
            // fewer and an inner one 8; entries past the count are left unset.
            if (grid.Inside(checkX, checkY)) out[count++] = &grid(checkX, checkY);
        }
    }
    return count;
}

std::vector<Node*> Grid::GetNeighbours(const Node& centreNode) {
    Node* buffer[8];
    const int count = GetNeighbours(centreNode, buffer);
    return std::vector<Node*>(buffer, buffer + count);
}
