#include "platform/presentation/camera_brain_settings.h"

#include "platform/core/world.h"

namespace eng {

void CameraBrainSettings::Describe(TypeBuilder<CameraBrainSettings>& t) {
    t.Field("defaultBlend", &CameraBrainSettings::defaultBlend)
        .Field("ignoreTimeScale", &CameraBrainSettings::ignoreTimeScale);
}

void CameraBrainSettings::OnEnable() {
    if (auto* brain = world().system<CameraBrain>()) {
        brain->defaultBlend = defaultBlend;
        brain->ignoreTimeScale = ignoreTimeScale;
    }
}

}  // namespace eng
