#pragma once
// Records where a camera object starts and which object it hangs under. The following itself is
// done by the camera holders and the virtual cameras.
#include "platform/core/reflect.h"

class CameraController : public eng::Component {
  public:
    eng::EntityRef player;  // the parent, taken before the first frame
    bool followX = false;   // kept for the scene
    bool followZ = false;
    float startX = 0;
    float startZ = 0;

    static void Describe(eng::TypeBuilder<CameraController>& t);

    void OnFirstFrame() override;

    float StartX() const { return startX; }
    float StartZ() const { return startZ; }
};
