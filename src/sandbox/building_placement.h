#pragma once
// The building placer, on the object tagged "Overseer". A preview made by a build button
// follows the pointer over the ground, snapped to cell centres; R turns it; releasing button 0
// where it touches no building and no unit places it: its footprint cells become unwalkable
// and every walking unit whose route crosses them looks for a new one. B over a placed
// building removes it and re-opens its cells.
#include <vector>

#include "platform/core/reflect.h"

class Grid;

class BuildingPlacement : public eng::Component {
  public:
    std::vector<eng::EntityRef> buildings;  // building templates, matched by name
    eng::EntityRef currentBuilding;         // the preview being placed, or empty
    bool hitBuilding = false;               // the preview overlaps a building or a unit
    eng::Ref<Grid> grid;                    // on the object tagged "A*", found before the first frame

    static void Describe(eng::TypeBuilder<BuildingPlacement>& t);

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Place(eng::Entity& building);
    void RerouteUnitsCrossing(const std::vector<class Node*>& blocked);
};
