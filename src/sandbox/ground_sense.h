#pragma once
// The overlap sensor of a building preview: tells the placer when a unit or a building enters
// or leaves the preview's trigger volume. The flag is not counted: the first such collider to
// leave clears it.
#include "platform/core/reflect.h"

class BuildingPlacement;

class GroundSense : public eng::Component {
  public:
    eng::Ref<BuildingPlacement> buildingPlacement;  // on the object tagged "Overseer"

    static void Describe(eng::TypeBuilder<GroundSense>& t);

    void OnFirstFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    // The enter rule again; nothing calls it.
    void OnTriggerStray(eng::Collider& other);

  private:
    bool Blocks(const eng::Collider& other) const;
};
