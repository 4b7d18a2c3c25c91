#pragma once
// Scene settings of the camera brain, on any object of the scene (usually the main camera):
// when it becomes live it hands its blend and clock to the world's CameraBrain.
#include "platform/core/reflect.h"
#include "platform/presentation/camera_brain.h"

namespace eng {

class CameraBrainSettings : public Component {
  public:
    CameraBlend defaultBlend;
    bool ignoreTimeScale = false;

    static void Describe(TypeBuilder<CameraBrainSettings>& t);
    void OnEnable() override;
};

}  // namespace eng
