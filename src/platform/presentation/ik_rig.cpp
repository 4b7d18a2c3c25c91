/*
 * Registers the hand rig's settings for scenes and scripts, and works out the weight in force.
 */
#include "platform/presentation/ik_rig.h"

#include "platform/base/mathx.h"
#include "platform/core/describe.h"

namespace eng {

void IKRig::Describe(TypeBuilder<IKRig>& t) {
    t.Field("weight", &IKRig::weight, Between(0, 1))
        .Doc("how far the hands reach for the target, 0 to 1")
        .Field("target", &IKRig::target)
        .Doc("object the hands reach for")
        .Property("enabled", &IKRig::isEnabled, &IKRig::SetRigEnabled)
        .Doc("true while the rig bends the hands to the target")
        .Method("SetRigEnabled", &IKRig::SetRigEnabled)
        .Doc("turns the rig on or off");
}

float IKRig::EffectiveWeight() const {
    return IsLive() ? Clamp01(weight) : 0.0f;
}

}  // namespace eng
