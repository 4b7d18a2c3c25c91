#pragma once
// A bar showing a value between a minimum and a maximum, filled from the left. The value is
// kept within [minValue, maxValue]: setting it clamps, and changing either bound re-clamps.
// With maxValue below minValue the value sits at minValue. Code sets the value; the pointer
// does not drag it.
//
// Scene fields:
//   minValue, maxValue  default 0 and 1
//   value               clamped when the slider is created
//   backgroundColor     the track [r, g, b, a]
//   fillColor           the filled part
//   raycastTarget       default true
#include "platform/ui/ui_widget.h"

namespace eng {

class Slider : public UiWidget {
  public:
    Color backgroundColor{0.25f, 0.25f, 0.25f, 1};
    Color fillColor;

    static void Describe(TypeBuilder<Slider>& t);

    float value() const { return Clamped(value_); }
    void SetValue(float v) { value_ = Clamped(v); }
    float minValue() const { return minValue_; }
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    // 0 at the minimum, 1 at the maximum (0 when the range is empty).
    float normalizedValue() const;

    void OnCreate() override { SetValue(value_); }
    void AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const override;

  private:
    float Clamped(float v) const;

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
};

}  // namespace eng
