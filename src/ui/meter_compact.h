#pragma once
// Sizes the super-power meter to the screen and keeps it small while no power is near: at full
// size its panel takes `screenShare` of the screen's height (grown at most `maxGrow` times, never
// more than that share nor wider than the screen), `compactScale` of that while the bar is far from its next
// unlock, and it stays `bottomMargin` reference pixels above the bottom edge whatever its size.
#include "platform/core/reflect.h"

class SuperPower_Slider;

class MeterCompact : public eng::Component {
  public:
    eng::Ref<SuperPower_Slider> meter;
    float compactScale = 0.85f;  // share of the full size while no power is near
    float nearShare = 0.6f;      // share of a unit of the bar from which the next power is near
    float screenShare = 0.12f;   // the panel's height at full size, as a share of the screen's
    float maxGrow = 1.8f;        // the most the layout's own size is grown
    float bottomMargin = 14;     // reference pixels between the panel and the bottom edge
    float seconds = 0.25f;       // time to grow or shrink, real seconds

    static void Describe(eng::TypeBuilder<MeterCompact>& t);

    void OnEnable() override;
    void OnFrame() override;
    // A power is ready or the bar is close to its next unlock.
    bool PowerNear() const;
    // The scale the meter has at full size on this screen.
    float FullScale() const;

  private:
    void Apply();

    float share_ = 1;  // of the full scale, moving between compactScale and 1
};
