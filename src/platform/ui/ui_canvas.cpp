/*
 * Works out how many screen pixels one reference pixel takes and, from that, the canvas's centre
 * and size on the screen. Nothing is cached: Placement reads the world's screen size on each call.
 * Enabling and disabling add the canvas to the UI system and remove it, if the world has one.
 */
#include "platform/ui/ui_canvas.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace eng {

void UiCanvas::Describe(TypeBuilder<UiCanvas>& t) {
    t.Field("referenceResolution", &UiCanvas::referenceResolution, Above(0))
        .Doc("width and height in reference pixels the layout is written for")
        .Field("matchHeight", &UiCanvas::matchHeight, Between(0, 1))
        .Doc("0: reference width fills the screen width; 1: reference height fills its height")
        .Field("fillScreen", &UiCanvas::fillScreen)
        .Doc("the canvas covers the whole screen of any shape, not only its reference area")
        .Field("minHeight", &UiCanvas::minHeight, AtLeast(0))
        .Doc("with fillScreen: reference pixels that always fit the screen's height; 0: none");
}

float UiCanvas::ScaleFactor(Vec2 screen) const {
    // A degenerate reference would divide by zero; treat it as unscaled.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float blend = std::clamp(matchHeight, 0.0f, 1.0f);
    float byWidth = screen.x / referenceResolution.x;
    float byHeight = screen.y / referenceResolution.y;
    // With the default 1080 x 1920 reference on a 2160 x 1920 screen, byWidth is 2 and byHeight 1,
    // so a blend of 0.5 gives 1.5.
    float s = byWidth + (byHeight - byWidth) * blend;
    // Can only lower the scale: minHeight 1600 on a screen 800 high caps it at 0.5.
    if (fillScreen && minHeight > 0) s = std::min(s, screen.y / minHeight);
    return s;
}

float UiCanvas::ScaleFactor() const {
    return ScaleFactor(world().screenSize());
}

UiPlacement UiCanvas::Placement() const {
    Vec2 screen = world().screenSize();
    float s = ScaleFactor(screen);
    if (fillScreen) return {screen * 0.5f, screen, Vec2(s)};
    return {screen * 0.5f, referenceResolution * s, Vec2(s)};
}

UiCanvas* UiCanvas::Of(const Entity& e) {
    // A disabled canvas is passed over and the search goes on upward.
    for (const Entity* x = &e; x; x = x->parent())
        if (UiCanvas* c = x->Get<UiCanvas>(); c && c->enabled()) return c;
    return nullptr;
}

void UiCanvas::OnEnable() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->AddCanvas(*this);
}

void UiCanvas::OnDisable() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace eng
