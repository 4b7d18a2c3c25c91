#pragma once
// The strategy sandbox's camera control: w/s/a/d move in the camera's own axes, q/e turn it
// about its up axis, the mouse wheel raises and lowers it. All motion scales with game time.
#include "platform/core/reflect.h"

class RTSCam : public eng::Component {
  public:
    int cameraSpeed = 0;  // units per second for the keys

    static void Describe(eng::TypeBuilder<RTSCam>& t);

    void OnFrame() override;
};
