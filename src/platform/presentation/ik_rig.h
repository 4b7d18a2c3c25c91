#pragma once
// A hand inverse-kinematics rig. Headless it only carries its settings; the game switches it
// on and off through the component's enabled flag, and the viewer bends the hands towards
// `target` by `weight` while it is enabled.
#include "platform/core/reflect.h"

namespace eng {

class IKRig : public Component {
  public:
    float weight = 1;  // 0..1
    EntityRef target;

    static void Describe(TypeBuilder<IKRig>& t);

    // The enabled flag, for watches and scene-wired calls.
    bool isEnabled() const { return enabled(); }
    void SetRigEnabled(bool on) { SetEnabled(on); }
    // The weight the hands take now: `weight` while enabled and live, else 0.
    float EffectiveWeight() const;
};

}  // namespace eng
