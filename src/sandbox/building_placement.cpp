/*
 * Moves the current preview to the cell under the pointer, turns it, places it and removes placed
 * buildings, all from one pointer ray per frame. Placing hands the footprint to DynamicObstacle,
 * which blocks grid cells, and then sends walking units whose waypoints lie on those cells to
 * search again. currentBuilding links the steps: while it is set the preview follows the pointer,
 * and Place clears it. The object name "Building", given on placement, is what later marks an
 * object as removable.
 */
#include "sandbox/building_placement.h"

#include <string>

#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "sandbox/dynamic_obstacle.h"
#include "sandbox/grid.h"
#include "sandbox/pointer_ray.h"
#include "sandbox/unit.h"
#include "sandbox/unit_manager.h"

void BuildingPlacement::Describe(eng::TypeBuilder<BuildingPlacement>& t) {
    t.Field("buildings", &BuildingPlacement::buildings)
        .Doc("building templates, matched by the build button's name")
        .Field("currentBuilding", &BuildingPlacement::currentBuilding)
        .Doc("preview being placed; empty when none is")
        .Field("hitBuilding", &BuildingPlacement::hitBuilding)
        .Doc("true while the preview overlaps a building or a unit");
}

void BuildingPlacement::OnFirstFrame() {
    if (eng::Entity* gridObject = world().FindByTag("A*")) grid = gridObject->Get<Grid>();
}

void BuildingPlacement::OnFrame() {
    eng::Hit hit;
    // With nothing under the pointer the whole frame is skipped, keys included.
    if (!RaycastUnderPointer(world(), hit)) return;
    const eng::Input& input = world().input();

    if (eng::Entity* building = currentBuilding.Get()) {
        eng::Transform& t = building->transform();
        // Where the point matches no cell, the preview stays at its last position.
        if (Grid* g = grid.Get())
            if (Node* cell = g->NodeFromWorldPoint(hit.point)) t.SetPosition(cell->nodeWorldPosition);
        if (input.KeyReleased("r")) {
            // The quaternion's own x, y and z read as degrees: a quarter turn and up to one degree.
            const eng::Quat q = t.rotation();
            t.Rotate(eng::Vec3(q.x, q.y + 90, q.z), eng::Space::Self);
        }
        if (input.ButtonReleased(0) && !hitBuilding && !input.IsPointerOverUi()) Place(*building);
    }

    eng::Entity* hitObject = HitObject(hit);
    if (hitObject->name() == "Building" && input.KeyPressed("b")) {
        // The list of blocked cells lives in the obstacle component, so the cells are freed before
        // the object is destroyed.
        if (DynamicObstacle* obstacle = hitObject->Get<DynamicObstacle>()) obstacle->FreeCells();
        world().Destroy(*hitObject);
    }
}

void BuildingPlacement::Place(eng::Entity& building) {
    UnitManager* orders = UnitManager::instance.Get();
    if (orders) orders->buildMode = false;

    if (eng::Rigidbody* body = building.Get<eng::Rigidbody>()) world().Destroy(*body);
    if (eng::Collider* collider = building.Get<eng::Collider>()) collider->isTrigger = true;

    DynamicObstacle* obstacle = building.Get<DynamicObstacle>();
    if (obstacle && grid) {
        // This fills occupiedNodes, which the rerouting below reads, so it has to come first.
        obstacle->OccupyCells(*grid.Get());
        if (orders && !orders->movingUnits.empty()) {
            eng::Log::Message("Number of units in unit manager: " +
                              std::to_string(orders->movingUnits.size()));
            RerouteUnitsCrossing(obstacle->occupiedNodes);
        }
    }

    building.SetName("Building");
    building.SetLayer(world().LayerIndex("Unwalkable"));
    currentBuilding = eng::EntityRef();
}

// Needs a live UnitManager, which Place has checked before calling. A route counts as crossing
// when one of its waypoints matches a blocked cell's centre.
void BuildingPlacement::RerouteUnitsCrossing(const std::vector<Node*>& blocked) {
    for (const eng::EntityRef& ref : UnitManager::instance->movingUnits) {
        eng::Entity* object = ref.Get();
        Unit* unit = object ? object->Get<Unit>() : nullptr;
        if (!unit) continue;
        for (eng::Vec3 waypoint : unit->path) {
            for (const Node* cell : blocked) {
                if (eng::VectorsEqual(waypoint, cell->nodeWorldPosition)) {
                    // Several matches on one route set the same two values again, so the loops
                    // need no early exit.
                    unit->stopMoving = true;
                    unit->moveFSM = Unit::MoveFSM::recalculatePath;
                }
            }
        }
    }
}
