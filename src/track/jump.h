#pragma once
// Carries its object along a height curve while moving it forward, for a fixed time, then
// raises its end event. Started by scene events.
#include "platform/base/curve.h"
#include "platform/core/reflect.h"
#include "platform/scene/scene_event.h"

class Jump : public eng::Component {
  public:
    // The per-frame step in use: DoNothing or DoJumping.
    using UpdateFunc = void (Jump::*)();

    float duration = 0;      // seconds
    float forwardSpeed = 0;  // units per second along the object's own forward axis
    eng::SceneEvent OnJumpStart;
    eng::SceneEvent OnJumpEnd;
    float finalHeight = 0;  // height at curve value 0: the scene's shared jump height
    float tn = 0;           // seconds into the current jump
    float initialY = 0;     // height at curve value 1
    float m = 0;            // initialY - finalHeight
    UpdateFunc uFunc = &Jump::DoNothing;
    eng::Curve curve;  // height profile of the current jump

    static void Describe(eng::TypeBuilder<Jump>& t);

    void OnFirstFrame() override;
    void OnFrame() override;

    void StartJumping();
    void DoNothing() {}
    void DoJumping();

    bool IsJumping() const { return uFunc == &Jump::DoJumping; }
};
