/*
 * Runs a move order as a chain of four states, one per frame: read the right-click, build
 * candidate points around the clicked cell, give each selected unit a target, clear the
 * candidates. The selection comes from SelectionManager, and a unit sets off because its moveFSM
 * is set to findPosition. occupiedNodes outlives the order, so that later orders avoid points
 * given out before; listOfVectors serves a single order.
 */
#include "sandbox/unit_manager.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "sandbox/grid.h"
#include "sandbox/pointer_ray.h"
#include "sandbox/selection_manager.h"
#include "sandbox/unit.h"

eng::Ref<UnitManager> UnitManager::instance;

namespace {

// Ring i holds 8 * i points, so four rings give 8 + 16 + 24 + 32 = 80 candidates.
constexpr int kRingCount = 4;
constexpr float kCandidateHeight = 0.01f;

// Exact, as target points are compared: a point given out is found again only unchanged.
bool SamePoint(eng::Vec3 a, eng::Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Contains(const std::vector<eng::Vec3>& points, eng::Vec3 p) {
    return std::any_of(points.begin(), points.end(), [&](eng::Vec3 q) { return SamePoint(p, q); });
}

// A point that lies on no cell cannot be confirmed walkable.
bool WalkableAt(eng::Vec3 point) {
    Grid* grid = Grid::instance.Get();
    if (!grid) return false;
    Node* node = grid->NodeFromWorldPoint(point);
    return node && node->walkable;
}

}  // namespace

void UnitManager::Describe(eng::TypeBuilder<UnitManager>& t) {
    t.Field("tileTestCorner", &UnitManager::tileTestCorner)
        .Doc("marker copied onto the corner points of each order")
        .Field("tileTestEdges", &UnitManager::tileTestEdges)
        .Doc("marker copied onto the edge points of each order")
        .Field("originalRightClickPosition", &UnitManager::originalRightClickPosition)
        .Doc("centre of the clicked cell")
        .Field("newTemp", &UnitManager::newTemp)
        .Doc("last point placed along an edge of a ring")
        .Field("movingUnits", &UnitManager::movingUnits)
        .Doc("units walking a route")
        .Field("units", &UnitManager::units)
        .Doc("every unit in the scene")
        .Field("occupiedNodes", &UnitManager::occupiedNodes)
        .Doc("target points given out")
        .Field("listOfVectors", &UnitManager::listOfVectors)
        .Doc("candidate points of the order being worked out")
        .Field("buildMode", &UnitManager::buildMode)
        .Doc("true while a building is being placed: orders and selection wait")
        .Field("unitMovement", &UnitManager::unitMovement)
        .Doc("state of the order steps")
        .Field("recalculatedTarget", &UnitManager::recalculatedTarget)
        .Doc("kept for the scene; nothing reads it")
        .Field("foundClosestFreeNode", &UnitManager::foundClosestFreeNode)
        .Doc("kept for the scene; nothing reads it");
}

void UnitManager::OnCreate() {
    instance = this;
}

void UnitManager::OnFirstFrame() {
    std::vector<eng::Entity*> found;
    world().FindAllByTag("Unit", found);
    for (eng::Entity* unit : found) units.emplace_back(unit);
}

void UnitManager::OnFrame() {
    UnitMovementFSM();
}

// The mouse button is read only in the first state, so a right-click during the other three frames
// has no effect.
void UnitManager::UnitMovementFSM() {
    switch (unitMovement) {
        case UnitMovement::rightClickTargetNode:
            RightClickTargetNode();
            break;
        case UnitMovement::calculateMoveArea:
            CreateWalkalbeArea(originalRightClickPosition);
            unitMovement = UnitMovement::createFormation;
            break;
        case UnitMovement::createFormation:
            FindTargetForSelectedUnits();
            unitMovement = UnitMovement::clearLists;
            break;
        case UnitMovement::clearLists:
            // CreateWalkalbeArea appends, so leftovers would be offered first in the next order.
            listOfVectors.clear();
            unitMovement = UnitMovement::rightClickTargetNode;
            break;
    }
}

void UnitManager::RightClickTargetNode() {
    SelectionManager* selection = SelectionManager::instance.Get();
    if (!selection || selection->currentlySelectedUnits.empty()) return;
    if (!world().input().ButtonPressed(1) || buildMode) return;

    eng::Hit hit;
    // The ray must hit before HitObject reads the hit, hence the order of the two tests. A click
    // on an object not named Ground gives no order.
    if (!RaycastUnderPointer(world(), hit) || HitObject(hit)->name() != "Ground") return;
    Grid* grid = Grid::instance.Get();
    Node* node = grid ? grid->NodeFromWorldPoint(hit.point) : nullptr;
    if (!node) return;  // ground beyond the grid: no order

    // The cell's position, not the hit point, starts the order: clicks anywhere in one cell yield
    // identical points, which the exact comparison in SamePoint needs.
    originalRightClickPosition = node->nodeWorldPosition;
    RemoveFromTargetsAndMoveingUnits();
    unitMovement = UnitMovement::calculateMoveArea;
}

// Touches only the moving list, despite the name; the target points are released one by one in
// FindTargetForSelectedUnits.
void UnitManager::RemoveFromTargetsAndMoveingUnits() {
    SelectionManager* selection = SelectionManager::instance.Get();
    if (!selection) return;
    for (const eng::EntityRef& ref : selection->currentlySelectedUnits)
        if (eng::Entity* object = ref.Get())
            if (Unit* unit = object->Get<Unit>()) unit->RemoveUnitFromUnitManagerMovingUnitsList();
}

// The order of the pushes is the order of preference in FindClosestAvailableNode, and no point is
// tested for walkability yet. Ring 1 as (x, z) offsets: (-1, 1), (0, 1), (-1, 0), (-1, -1), (1,
// 1), (1, -1), (0, -1), (1, 0).
void UnitManager::CreateWalkalbeArea(eng::Vec3 startingPos) {
    auto at = [&](int dx, int dz) {
        return eng::Vec3(startingPos.x + static_cast<float>(dx), kCandidateHeight,
                         startingPos.z + static_cast<float>(dz));
    };
    for (int i = 1; i <= kRingCount; ++i) {
        // Points between two corners: a side of ring 2 has 5 points, so 3 remain once the corners
        // are left out.
        const int sideIncrementer = 2 * i - 1;
        const eng::Vec3 topLeft = at(-i, i), bottomLeft = at(-i, -i);
        const eng::Vec3 topRight = at(i, i), bottomRight = at(i, -i);

        listOfVectors.push_back(topLeft);
        EdgeMaker(sideIncrementer, topLeft, 1, 0);
        EdgeMaker(sideIncrementer, topLeft, 0, -1);
        listOfVectors.push_back(bottomLeft);
        listOfVectors.push_back(topRight);
        listOfVectors.push_back(bottomRight);
        EdgeMaker(sideIncrementer, bottomRight, -1, 0);
        EdgeMaker(sideIncrementer, bottomRight, 0, 1);

        for (eng::Vec3 corner : {topLeft, bottomLeft, topRight, bottomRight})
            PlaceMarker(tileTestCorner, corner);
    }
}

// Places points from the corner onward, without the corner itself and stopping short of the next
// one. From (-2, 2) with step (1, 0) and a count of 3, x becomes -1, 0 and 1.
void UnitManager::EdgeMaker(int sideIncrementer, eng::Vec3 corner, int x, int z) {
    const eng::Vec3 step(static_cast<float>(x), 0, static_cast<float>(z));
    eng::Vec3 point = corner;
    for (int n = 0; n < sideIncrementer; ++n) {
        point = (n == 0 ? corner : newTemp) + step;
        PlaceMarker(tileTestEdges, point);
        newTemp = point;
        listOfVectors.push_back(point);
    }
}

void UnitManager::PlaceMarker(const eng::EntityRef& marker, eng::Vec3 point) {
    if (eng::Entity* source = marker.Get()) world().Copy(*source, point, eng::Quat(1, 0, 0, 0));
}

void UnitManager::ReleaseTarget(eng::Vec3 target) {
    auto it = std::find_if(occupiedNodes.begin(), occupiedNodes.end(),
                           [&](eng::Vec3 q) { return SamePoint(q, target); });
    if (it != occupiedNodes.end()) occupiedNodes.erase(it);
}

// Each target joins occupiedNodes before the next unit is handled, so units of one order see each
// other's choices: the first may take the clicked cell, the second then finds it taken and looks
// among the ring points.
void UnitManager::FindTargetForSelectedUnits() {
    SelectionManager* selection = SelectionManager::instance.Get();
    if (!selection) return;
    const eng::Vec3 clicked = originalRightClickPosition;
    for (const eng::EntityRef& ref : selection->currentlySelectedUnits) {
        eng::Entity* object = ref.Get();
        Unit* unit = object ? object->Get<Unit>() : nullptr;
        if (!unit) continue;
        eng::Vec3 target = clicked;
        if (!WalkableAt(clicked) || Contains(occupiedNodes, clicked)) {
            eng::Log::Message("need to find another node");
            target = FindClosestAvailableNode(listOfVectors);
        } else {
            eng::Log::Message("no need to find another node");
        }
        // Released only after the choice, so the unit's own former point counts as taken during
        // its search.
        ReleaseTarget(unit->target);
        occupiedNodes.push_back(target);
        unit->target = target;
        unit->moveFSM = Unit::MoveFSM::findPosition;
    }
}

// List order decides, not distance: in ring 1 the corner (-1, 1) is offered before the nearer (0,
// 1). With no free candidate the first is given out although it may be taken, so units can then
// share a point; an empty list yields the clicked cell.
eng::Vec3 UnitManager::FindClosestAvailableNode(const std::vector<eng::Vec3>& candidates) const {
    for (eng::Vec3 candidate : candidates)
        if (WalkableAt(candidate) && !Contains(occupiedNodes, candidate)) return candidate;
    return candidates.empty() ? originalRightClickPosition : candidates.front();
}
