/*
 * Turns trigger events into a single flag on the placer: a collider on a blocking layer sets
 * hitBuilding when it enters and clears it when it leaves.
 */
#include "sandbox/ground_sense.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "sandbox/building_placement.h"

void GroundSense::Describe(eng::TypeBuilder<GroundSense>& t) {
    t.Field("buildingPlacement", &GroundSense::buildingPlacement).Doc("building placer told of overlaps");
}

void GroundSense::OnFirstFrame() {
    // With no tagged object the reference is left as it was, so the trigger methods test it before
    // writing.
    if (eng::Entity* overseer = world().FindByTag("Overseer"))
        buildingPlacement = overseer->Get<BuildingPlacement>();
}

bool GroundSense::Blocks(const eng::Collider& other) const {
    // The layer of the collider's own entity decides, compared by index with layers looked up by
    // name.
    const int layer = other.entity().layer();
    return layer == world().LayerIndex("Unwalkable") || layer == world().LayerIndex("Unit");
}

void GroundSense::OnTriggerEnter(eng::Collider& other) {
    if (Blocks(other) && buildingPlacement) buildingPlacement->hitBuilding = true;
}

void GroundSense::OnTriggerStray(eng::Collider& other) {
    OnTriggerEnter(other);
}

void GroundSense::OnTriggerExit(eng::Collider& other) {
    if (Blocks(other) && buildingPlacement) buildingPlacement->hitBuilding = false;
}
