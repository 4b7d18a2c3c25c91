#include "platform/presentation/ik_rig.h"

#include "platform/base/mathx.h"

namespace eng {

void IKRig::Describe(TypeBuilder<IKRig>& t) {
    t.Field("weight", &IKRig::weight, Between(0, 1))
        .Field("target", &IKRig::target)
        .Property("enabled", &IKRig::isEnabled, &IKRig::SetRigEnabled)
        .Method("SetRigEnabled", &IKRig::SetRigEnabled);
}

float IKRig::EffectiveWeight() const {
    return IsLive() ? Clamp01(weight) : 0.0f;
}

}  // namespace eng
