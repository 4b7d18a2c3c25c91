#pragma once
// A build button of the UI: a click starts placing the building template that has this
// button's object name, unless a preview is already being placed.
#include "platform/core/reflect.h"

class BuildingPlacement;

class BuildButton : public eng::Component {
  public:
    eng::Ref<BuildingPlacement> buildingPlacement;  // on the object tagged "Overseer"

    static void Describe(eng::TypeBuilder<BuildButton>& t);

    void OnFirstFrame() override;
    void OnPointerClick() override;
};
