/*
 * Works out which rectangle of the window the game is drawn in, and converts between window and
 * game coordinates. ViewportFor takes the ratio from LockedAspect and hands it to FitAspect; the
 * view that comes out is what ViewInWindowUnits and WindowToGame expect. FreeBandOf and KeepInBand
 * then place things within the game's screen, clear of the HUD. Views count y upward from the
 * bottom, while the window counts it downward from the top.
 */
#include "app/screen/screen_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_system.h"

namespace app {

GameViewport FitAspect(eng::Vec2 drawable, float aspect) {
    eng::Vec2 whole = glm::max(drawable, eng::Vec2(1));
    // Negated so that a NaN ratio takes this way out too.
    if (!(aspect > 0)) return {eng::Vec2(0), whole};
    float w = whole.x, h = whole.y;
    // A 1920x1080 drawable at 0.5625 is too wide: w becomes 608 and the origin's x 656.
    if (w / h > aspect)
        w = std::max(1.0f, std::round(h * aspect));
    else
        h = std::max(1.0f, std::round(w / aspect));
    return {eng::Vec2(std::floor((whole.x - w) * 0.5f), std::floor((whole.y - h) * 0.5f)), eng::Vec2(w, h)};
}

float LockedAspect(const eng::World& world) {
    const eng::UiSystem* ui = world.system<eng::UiSystem>();
    if (!ui || ui->TopCanvases().empty()) return 0;
    const eng::UiCanvas* canvas = ui->TopCanvases().front();
    if (canvas->fillScreen) return 0;  // laid out for any shape
    eng::Vec2 ref = canvas->referenceResolution;
    // Only a portrait layout scaled by its width loses its edges when the window is wider.
    if (ref.x <= 0 || ref.y <= ref.x || canvas->matchHeight > 0.5f) return 0;
    return ref.x / ref.y;
}

GameViewport ViewportFor(const eng::World& world, eng::Vec2 drawable) {
    return FitAspect(drawable, LockedAspect(world));
}

ViewInWindow ViewInWindowUnits(eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view) {
    eng::Vec2 unitsPerPixel = glm::max(window, eng::Vec2(1)) / glm::max(drawable, eng::Vec2(1));
    return {eng::Vec2(view.origin.x, drawable.y - view.origin.y - view.size.y) * unitsPerPixel,
            glm::max(view.size * unitsPerPixel, eng::Vec2(1e-3f))};
}

eng::Vec2 WindowToGame(eng::Vec2 mouse, eng::Vec2 window, eng::Vec2 drawable, const GameViewport& view) {
    ViewInWindow v = ViewInWindowUnits(window, drawable, view);
    eng::Vec2 local = mouse - v.topLeft;
    // With a 960x540 window over that drawable, the mouse at (480, 270) is local (152, 270) and
    // gives (304, 540).
    return {local.x * view.size.x / v.size.x, view.size.y - local.y * view.size.y / v.size.y};
}

FreeBand FreeBandOf(const std::vector<eng::UiDrawItem>& items, eng::Vec2 screen) {
    FreeBand band{0, screen.y};
    for (const eng::UiDrawItem& item : items) {
        const eng::Rect& r = item.rect;
        if (r.height > screen.y * 0.6f || item.color.a <= 0.01f) continue;
        // An item's middle decides its side: on a screen 1000 high, one from 0 to 150 raises low
        // to 150.
        if (r.y + r.height * 0.5f < screen.y * 0.5f)
            band.low = std::max(band.low, r.y + r.height);
        else
            band.high = std::min(band.high, r.y);
    }
    if (band.high - band.low < screen.y * 0.2f) band = {0, screen.y};
    return band;
}

eng::Vec2 KeepInBand(eng::Vec2 at, eng::Vec2 half, eng::Vec2 screen, const FreeBand& band) {
    // Where it cannot fit, it keeps to the left or the lower edge rather than spill both ways.
    float x = std::clamp(at.x, half.x, std::max(half.x, screen.x - half.x));
    // The max keeps the upper bound from dropping below the lower one, which std::clamp requires.
    float y = std::clamp(at.y, band.low + half.y, std::max(band.low + half.y, band.high - half.y));
    return {x, y};
}

}  // namespace app
