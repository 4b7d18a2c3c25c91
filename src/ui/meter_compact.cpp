#include "ui/meter_compact.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "powers/super_power_slider.h"

void MeterCompact::Describe(eng::TypeBuilder<MeterCompact>& t) {
    t.Field("meter", &MeterCompact::meter)
        .Doc("the meter watched (its object is the one scaled)")
        .Field("compactScale", &MeterCompact::compactScale, eng::Between(0.1f, 1))
        .Doc("scale while no power is near")
        .Field("nearShare", &MeterCompact::nearShare, eng::Between(0, 1))
        .Doc("share of a unit of the bar from which the next power counts as near")
        .Field("seconds", &MeterCompact::seconds, eng::AtLeast(0))
        .Doc("real seconds to grow or shrink")
        .Property("powerNear", &MeterCompact::PowerNear)
        .Doc("a power is ready or close");
}

bool MeterCompact::PowerNear() const {
    const SuperPower_Slider* m = meter.Get();
    if (!m) return true;
    if (m->superPowerCurrentState != SuperPowerState::None || m->bazookaTimeRemaining > 0) return true;
    const eng::Slider* bar = m->spSlider.Get();
    if (!bar) return true;
    float v = bar->value();
    return v - std::floor(v) >= nearShare;
}

void MeterCompact::OnEnable() {
    scale_ = PowerNear() ? 1 : compactScale;
    transform().SetLocalScale(eng::Vec3(scale_, scale_, 1));
}

void MeterCompact::OnFrame() {
    const float target = PowerNear() ? 1 : compactScale;
    if (scale_ == target) return;
    // Real time: the meter settles on pages and in the slow motion of a strike alike.
    const float step = seconds > 0 ? float(world().time().unscaledDeltaTime) / seconds : 1;
    scale_ = scale_ < target ? std::min(target, scale_ + step) : std::max(target, scale_ - step);
    transform().SetLocalScale(eng::Vec3(scale_, scale_, 1));
}
