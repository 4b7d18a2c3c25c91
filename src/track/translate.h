#pragma once
// Slides its object back and forth between two points, in step with every slide of the same
// speed (the phase comes from the game clock); switched off, it rests at PointB.
#include "platform/core/reflect.h"

class Translate : public eng::Component {
  public:
    eng::EntityRef PointA;
    eng::EntityRef PointB;  // also the resting place when switched off
    float speed = 0;        // seconds per leg; larger is slower
    bool turnOff = false;

    static void Describe(eng::TypeBuilder<Translate>& t);

    void OnFrame() override;
};
