/*
 * Starts a building preview when clicked, by copying the placer's template whose object name
 * equals the button's. The copy is handed over through currentBuilding, and the placer moves it
 * from then on.
 */
#include "sandbox/build_button.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "sandbox/building_placement.h"
#include "sandbox/unit_manager.h"

void BuildButton::Describe(eng::TypeBuilder<BuildButton>& t) {
    t.Field("buildingPlacement", &BuildButton::buildingPlacement).Doc("building placer the button starts");
}

void BuildButton::OnFirstFrame() {
    if (eng::Entity* overseer = world().FindByTag("Overseer"))
        buildingPlacement = overseer->Get<BuildingPlacement>();
}

void BuildButton::OnPointerClick() {
    BuildingPlacement* placer = buildingPlacement.Get();
    // A second copy would replace the first as preview and leave that one standing in the world
    // unplaced.
    if (!placer || placer->currentBuilding) return;
    for (const eng::EntityRef& ref : placer->buildings) {
        const eng::Entity* source = ref.Get();
        if (!source || source->name() != entity().name()) continue;
        eng::Entity& copy = world().Copy(*source);
        placer->currentBuilding = &copy;
        if (UnitManager* orders = UnitManager::instance.Get()) orders->buildMode = true;
    }
}
