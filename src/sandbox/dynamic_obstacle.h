#pragma once
// The footprint of a building: its direct children mark the cells it covers, one child per
// cell. On placement the cells are blocked and the markers removed; removal re-opens them.
#include <vector>

#include "platform/core/reflect.h"

class Grid;
class Node;

class DynamicObstacle : public eng::Component {
  public:
    // The cells the placed building blocks; they belong to `grid`, the scene's grid.
    std::vector<Node*> occupiedNodes;
    std::vector<eng::EntityRef> buildingTransforms;  // the footprint markers, in child order

    static void Describe(eng::TypeBuilder<DynamicObstacle>& t);

    void OnFirstFrame() override;

    // Blocks the cell under each marker, records it and destroys the marker.
    void OccupyCells(Grid& grid);
    // Makes every recorded cell walkable again (while their grid lives).
    void FreeCells();

  private:
    eng::Ref<Grid> grid_;
};
