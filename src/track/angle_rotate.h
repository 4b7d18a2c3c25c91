#pragma once
// A timed turn to a given local rotation: the three Euler angles move in a straight line, with
// no wrap-around at 360 degrees.
#include "platform/core/reflect.h"

class AngleRotate : public eng::Component {
  public:
    eng::Vec3 rotateAngle{0};  // target local Euler angles
    float duration = 0;        // seconds
    float currentTime = 0;     // seconds into the turn
    eng::Vec3 originalRot{0};  // local Euler angles when the turn started
    bool doReturn = true;      // idle: no turn in progress, or the turn has ended

    static void Describe(eng::TypeBuilder<AngleRotate>& t);

    void OnFrame() override;

    // Turns from the present local angles to rotateAngle over duration seconds.
    void StartRotating();
    void StartRotating(eng::Vec3 angle, float seconds);
};
