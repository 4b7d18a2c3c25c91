#pragma once
// Keeps the super-power meter small while no power is near: it grows to full size once the bar
// is close to its next unlock or a power is ready, and shrinks back when the bar is spent.
#include "platform/core/reflect.h"

class SuperPower_Slider;

class MeterCompact : public eng::Component {
  public:
    eng::Ref<SuperPower_Slider> meter;
    float compactScale = 0.72f;  // the meter's scale while no power is near
    float nearShare = 0.6f;      // share of a unit of the bar from which the next power is near
    float seconds = 0.25f;       // time to grow or shrink, real seconds

    static void Describe(eng::TypeBuilder<MeterCompact>& t);

    void OnEnable() override;
    void OnFrame() override;
    // A power is ready or the bar is close to its next unlock.
    bool PowerNear() const;

  private:
    float scale_ = 0;
};
