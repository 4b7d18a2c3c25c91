/*
 * Copies a scene's blend and clock choice into the world's CameraBrain.
 */
#include "platform/presentation/camera_brain_settings.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {

void CameraBrainSettings::Describe(TypeBuilder<CameraBrainSettings>& t) {
    t.Field("defaultBlend", &CameraBrainSettings::defaultBlend)
        .Doc("how the main camera blends from one live virtual camera to the next")
        .Field("ignoreTimeScale", &CameraBrainSettings::ignoreTimeScale)
        .Doc("true: blends run in real time, also while the game is paused");
}

void CameraBrainSettings::OnEnable() {
    // The values are copied once per enable: later changes to these fields reach the brain at the
    // next enable. A world without a brain is skipped.
    if (auto* brain = world().system<CameraBrain>()) {
        brain->defaultBlend = defaultBlend;
        brain->ignoreTimeScale = ignoreTimeScale;
    }
}

}  // namespace eng
