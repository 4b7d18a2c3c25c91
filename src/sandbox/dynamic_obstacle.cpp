/*
 * Turns a building's child markers into blocked grid cells and back. OnFirstFrame must have
 * collected the markers before OccupyCells runs, and FreeCells works from the cells recorded
 * there.
 */
#include "sandbox/dynamic_obstacle.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "sandbox/grid.h"

void DynamicObstacle::Describe(eng::TypeBuilder<DynamicObstacle>& t) {
    t.Field("buildingTransforms", &DynamicObstacle::buildingTransforms)
        .Doc("footprint markers, one per cell the building covers");
}

void DynamicObstacle::OnFirstFrame() {
    for (size_t i = 0; i < entity().childCount(); ++i) buildingTransforms.emplace_back(entity().Child(i));
}

void DynamicObstacle::OccupyCells(Grid& grid) {
    // occupiedNodes holds plain pointers into the grid's storage; this reference lets FreeCells
    // tell whether that storage still exists.
    grid_ = &grid;
    for (const eng::EntityRef& ref : buildingTransforms) {
        eng::Entity* marker = ref.Get();
        if (!marker) continue;
        // A marker off the grid blocks nothing.
        if (Node* cell = grid.NodeFromWorldPoint(marker->transform().position())) {
            cell->walkable = false;
            occupiedNodes.push_back(cell);
        }
        world().Destroy(*marker);
    }
}

void DynamicObstacle::FreeCells() {
    if (!grid_) return;  // the nodes went with their grid
    for (Node* cell : occupiedNodes) cell->walkable = true;
}
