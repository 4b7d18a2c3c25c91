#include "platform/ui/ui_slider.h"

#include <algorithm>

namespace eng {

void Slider::Describe(TypeBuilder<Slider>& t) {
    // Stored raw as the scene gives them (in any order); the value is clamped on creation.
    t.Base<UiWidget>()
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("value", &Slider::value_)
        .Field("backgroundColor", &Slider::backgroundColor)
        .Field("fillColor", &Slider::fillColor)
        .Property("normalizedValue", &Slider::normalizedValue)
        .Method("SetValue", &Slider::SetValue)
        .Method("SetMinValue", &Slider::SetMinValue)
        .Method("SetMaxValue", &Slider::SetMaxValue);
}

float Slider::Clamped(float v) const {
    return std::clamp(v, minValue_, std::max(minValue_, maxValue_));
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    value_ = Clamped(value_);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    value_ = Clamped(value_);
}

float Slider::normalizedValue() const {
    float range = maxValue_ - minValue_;
    return range > 0 ? (value() - minValue_) / range : 0;
}

void Slider::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    Rect track = state.placement.rect();
    out.push_back(Item(UiDrawItem::Kind::SliderTrack, track, backgroundColor, state.alpha));
    Rect fill = track;
    fill.width *= normalizedValue();
    out.push_back(Item(UiDrawItem::Kind::SliderFill, fill, fillColor, state.alpha));
}

}  // namespace eng
