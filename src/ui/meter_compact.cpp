/*
 * Each frame the meter's scale is worked out as the size that suits the screen times a share that
 * glides between compactScale and 1. PowerNear picks the share to move towards, FullScale reads
 * the layout and screen afresh, and Apply writes both the scale and the height above the bottom
 * edge.
 */
#include "ui/meter_compact.h"

#include <algorithm>
#include <cmath>

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect.h"
#include "powers/super_power_slider.h"

void MeterCompact::Describe(eng::TypeBuilder<MeterCompact>& t) {
    t.Field("meter", &MeterCompact::meter)
        .Doc("the meter watched (its object is the one sized)")
        .Field("compactScale", &MeterCompact::compactScale, eng::Between(0.1f, 1))
        .Doc("share of the full size while no power is near")
        .Field("nearShare", &MeterCompact::nearShare, eng::Between(0, 1))
        .Doc("share of a unit of the bar from which the next power counts as near")
        .Field("screenShare", &MeterCompact::screenShare, eng::Between(0.01f, 1))
        .Doc("the panel's height at full size, as a share of the screen's height")
        .Field("maxGrow", &MeterCompact::maxGrow, eng::AtLeast(0.1f))
        .Doc("the most the layout's own size is grown")
        .Field("bottomMargin", &MeterCompact::bottomMargin, eng::AtLeast(0))
        .Doc("reference pixels between the panel and the bottom edge")
        .Field("seconds", &MeterCompact::seconds, eng::AtLeast(0))
        .Doc("real seconds to grow or shrink")
        .Property("powerNear", &MeterCompact::PowerNear)
        .Doc("a power is ready or close");
}

// A missing meter or slider counts as near, so the panel is then shown at full size.
bool MeterCompact::PowerNear() const {
    const SuperPower_Slider* m = meter.Get();
    if (!m) return true;
    if (m->superPowerCurrentState != SuperPowerState::None || m->bazookaTimeRemaining > 0) return true;
    const eng::Slider* bar = m->spSlider.Get();
    if (!bar) return true;
    float v = bar->value();
    // Unlocks sit at whole units of the bar, so only the fraction matters: with nearShare 0.6, a
    // value of 1.7 is near, while 2.0 has just passed an unlock and is far again.
    return v - std::floor(v) >= nearShare;
}

float MeterCompact::FullScale() const {
    const eng::UiRect* rect = entity().Get<eng::UiRect>();
    const eng::UiCanvas* canvas = eng::UiCanvas::Of(entity());
    if (!rect || !canvas || rect->size.y <= 0) return 1;
    const float s = canvas->ScaleFactor();  // screen pixels per reference pixel at scale 1
    const eng::Vec2 screen = world().screenSize();
    // For a panel 100 high at 2 screen pixels per reference pixel, on a screen 1080 high with
    // share 0.12, this is 129.6 / 200 = 0.648. The floor of 1e-3 keeps both divisions away from
    // zero.
    const float tall = screenShare * screen.y / std::max(rect->size.y * s, 1e-3f);
    const float wide = screen.x / std::max(rect->size.x * s, 1e-3f);  // never wider than the screen
    return std::min({maxGrow, tall, wide});
}

void MeterCompact::OnEnable() {
    // Starts at the target outright, so the meter doesn't visibly grow or shrink when it appears.
    share_ = PowerNear() ? 1 : compactScale;
    Apply();
}

void MeterCompact::OnFrame() {
    const float target = PowerNear() ? 1 : compactScale;
    // Real time: the meter settles on pages and in the slow motion of a strike alike.
    const float step = seconds > 0 ? world().time().unscaledDeltaTime / seconds : 1;
    // min and max stop the step at the target, so a long frame can't overshoot it.
    share_ = share_ < target ? std::min(target, share_ + step) : std::max(target, share_ - step);
    Apply();
}

// With bottomMargin 14, a height of 100 and a scale of 0.8, the centre goes to 14 + 40 = 54, which
// leaves the lower edge at 14.
void MeterCompact::Apply() {
    const float scale = FullScale() * share_;
    transform().SetLocalScale(eng::Vec3(scale, scale, 1));
    // The rectangle grows about its centre: keep its lower edge where it was meant to be.
    if (eng::UiRect* rect = entity().Get<eng::UiRect>())
        rect->position.y = bottomMargin + rect->size.y * scale * 0.5f;
}
