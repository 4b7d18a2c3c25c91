#pragma once
// Turns a right-click on the ground into move orders for the selected units. The clicked cell
// goes to the first selected unit; the others are spread over the free cells of four square
// rings around it, taken in a fixed order. Keeps the list of all units, the units walking a
// route, the target points given out, and the build-mode flag that suspends orders and
// selection while a building is being placed.
#include <vector>

#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"

class UnitManager : public eng::Component {
  public:
    enum class UnitMovement {
        rightClickTargetNode = 0,
        calculateMoveArea = 1,
        createFormation = 2,
        clearLists = 3
    };

    static eng::Ref<UnitManager> instance;  // set on creation

    // Marker templates copied onto the candidate points of every order.
    eng::EntityRef tileTestCorner;
    eng::EntityRef tileTestEdges;
    eng::Vec3 originalRightClickPosition{0};  // centre of the clicked cell
    eng::Vec3 newTemp{0};                     // the last point placed along an edge
    std::vector<eng::EntityRef> movingUnits;  // units that received a route (they add themselves)
    std::vector<eng::EntityRef> units;        // every unit, collected before the first frame
    std::vector<eng::Vec3> occupiedNodes;     // target points given out, compared exactly
    std::vector<eng::Vec3> listOfVectors;     // candidate points of the order being worked out
    bool buildMode = false;                   // a building is being placed
    UnitMovement unitMovement = UnitMovement::rightClickTargetNode;
    // Declared, never used.
    eng::Vec3 recalculatedTarget{0};
    bool foundClosestFreeNode = false;

    static void Describe(eng::TypeBuilder<UnitManager>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // One step of the order state machine; each state lasts one frame.
    void UnitMovementFSM();

  private:
    void RightClickTargetNode();
    // The 80 candidate points of rings 1 to 4 around startingPos, with their markers.
    void CreateWalkalbeArea(eng::Vec3 startingPos);
    void EdgeMaker(int sideIncrementer, eng::Vec3 corner, int x, int z);
    void FindTargetForSelectedUnits();
    // The first candidate on a walkable cell not given out yet; else the first candidate.
    eng::Vec3 FindClosestAvailableNode(const std::vector<eng::Vec3>& candidates) const;
    void RemoveFromTargetsAndMoveingUnits();
    void PlaceMarker(const eng::EntityRef& marker, eng::Vec3 point);
    void ReleaseTarget(eng::Vec3 target);
};

ENG_ENUM(UnitManager::UnitMovement,
         {{"rightClickTargetNode", 0}, {"calculateMoveArea", 1}, {"createFormation", 2}, {"clearLists", 3}});
