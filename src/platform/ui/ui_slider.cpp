/*
 * Keeps a number inside a range and draws it as a track with a second bar over its left part. The
 * setters, OnCreate and value() all go through Clamped, so a bound changed by any route still
 * yields a value in range when read. AppendDraw gets the filled share from normalizedValue.
 */
#include "platform/ui/ui_slider.h"

#include <algorithm>

#include "platform/core/describe.h"

namespace eng {

void Slider::Describe(TypeBuilder<Slider>& t) {
    // Stored raw as the scene gives them (in any order); the value is clamped on creation.
    t.Base<UiWidget>()
        .Field("minValue", &Slider::minValue_)
        .Doc("value at the left end of the bar")
        .Field("maxValue", &Slider::maxValue_)
        .Doc("value at the right end of the bar")
        .Field("value", &Slider::value_)
        .Doc("value shown, kept between the minimum and the maximum")
        .Field("backgroundColor", &Slider::backgroundColor)
        .Doc("colour of the track [r, g, b, a]")
        .Field("fillColor", &Slider::fillColor)
        .Doc("colour of the filled part")
        .Property("normalizedValue", &Slider::normalizedValue)
        .Doc("share of the bar filled, 0 to 1")
        .Method("SetValue", &Slider::SetValue)
        .Doc("sets the value, clamped to the range")
        .Method("SetMinValue", &Slider::SetMinValue)
        .Doc("sets the minimum and re-clamps the value")
        .Method("SetMaxValue", &Slider::SetMaxValue)
        .Doc("sets the maximum and re-clamps the value");
}

float Slider::Clamped(float v) const {
    // std::clamp needs its low bound not above its high one, so the upper bound is raised if
    // needed: with minimum 5 and maximum 2, both bounds become 5 and every value gives 5.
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
    // With a range of 2 to 6, a value of 3 gives 0.25. An empty or reversed range gives 0 instead
    // of a division by zero.
    return range > 0 ? (value() - minValue_) / range : 0;
}

void Slider::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    Rect track = state.placement.rect();
    out.push_back(Item(UiDrawItem::Kind::SliderTrack, track, backgroundColor, state.alpha));
    Rect fill = track;
    // Only the width shrinks, so the fill keeps the track's left edge.
    fill.width *= normalizedValue();
    out.push_back(Item(UiDrawItem::Kind::SliderFill, fill, fillColor, state.alpha));
}

}  // namespace eng
