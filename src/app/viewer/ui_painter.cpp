/*
 * Turns one frame of a world into ImGui draw calls: canvas items, effect glows, immediate-mode
 * boxes, and the labels, bars and bubbles placed through the main camera. Paint runs the whole
 * sequence. It first sets screen_, scale_ and offset_, which X() and Y() need to turn game pixels
 * with y up into ImGui units with y down. It then collects the canvas items and derives from them
 * the free band that world labels and bubbles are placed against. Things in the world are drawn
 * before the canvas items, so the canvases cover them.
 */
#include "app/viewer/ui_painter.h"

#include "app/screen/screen_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "app/screen/frame_scan.h"
#include "enemies/titan_enemy.h"
#include "flow/game_data.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_text_label.h"
#include "platform/ui/ui_tree.h"
#include "squad/player_base.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

namespace app {

// The view's origin counts from the drawable's lower-left corner while ImGui counts from the upper
// left, so the top edge is what remains above the view. With a 1080x1920 drawable shown at
// 540x960, a view 1720 high at y 100 gets a top of (1920 - 100 - 1720) * 0.5 = 50 units.
UiArea UiAreaOf(const GameViewport& view, eng::Vec2 drawable, eng::Vec2 display) {
    // The floor of 1 keeps the division finite when the drawable has no size.
    const eng::Vec2 perPixel = display / glm::max(drawable, eng::Vec2(1));
    UiArea area;
    area.screen = view.size;
    area.display = view.size * perPixel;
    area.topLeft = eng::Vec2(view.origin.x, drawable.y - view.origin.y - view.size.y) * perPixel;
    return area;
}
namespace {

ImU32 ToU32(eng::Color c) {
    // The clamp matters because IM_COL32 packs the channels by shifting: a value over 255 would
    // spill into its neighbour. 0.5 becomes 128.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Blends all four channels, alpha included, so a caller who wants the alpha unchanged passes the
// same alpha in both colours.
eng::Color Mix(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A locked button: drained of colour and dimmed, so the unlocked ones stand out.
eng::Color LockedLook(eng::Color c) {
    // The weights follow the eye's sensitivity and add up to 1, so a grey input keeps its
    // brightness. Opaque red gives a grey of 0.3, mixes to (0.475, 0.225, 0.225) and ends dimmed
    // at (0.285, 0.135, 0.135) with alpha 0.85.
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    eng::Color g = Mix(c, {grey, grey, grey, c.a}, 0.75f);
    return {g.r * 0.6f, g.g * 0.6f, g.b * 0.6f, c.a * 0.85f};
}

}  // namespace

void UiPainter::Text(ImDrawList& draw, const eng::Rect& r, const std::string& text, float pixels,
                     eng::Color color) {
    if (text.empty() || color.a <= 0) return;
    ImFont* font = font_ ? font_ : ImGui::GetFont();
    // The size in game pixels follows the vertical scale, and the floor of 1 keeps the font from
    // being asked for a zero or negative size.
    float size = std::max(1.0f, pixels * scale_.y);
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    float width = X(r.width);
    if (extent.x > width && width > 0) {  // shrink to fit rather than spill over the widget
        size *= width / extent.x;
        // Measured again because the centring below needs the extent of the text at its final
        // size.
        extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    }
    ImVec2 centre(X(r.x + r.width * 0.5f), Y(r.y + r.height * 0.5f));
    draw.AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), ToU32(color),
                 text.c_str());
}

// Draws one collected canvas item. The order among items is the caller's: later ones land on top.
void UiPainter::PaintItem(const eng::UiDrawItem& item, ImDrawList& draw) {
    const eng::Rect& r = item.rect;
    // ImGui wants the upper-left corner first. With y up, that is the rectangle's y plus its
    // height, so a is the upper left and b the lower right.
    ImVec2 a(X(r.x), Y(r.y + r.height)), b(X(r.x + r.width), Y(r.y));
    switch (item.kind) {
        case eng::UiDrawItem::Kind::Image:
        case eng::UiDrawItem::Kind::SliderTrack:
        case eng::UiDrawItem::Kind::SliderFill: {
            // Images keep square corners. Slider parts get round ends of half their height, up to
            // a radius of 20: a bar 16 units high gets 8, one 100 high gets 20.
            float rounding =
                item.kind == eng::UiDrawItem::Kind::Image ? 0 : std::min(b.y - a.y, 40.0f) * 0.5f;
            draw.AddRectFilled(a, b, ToU32(item.color), rounding);
            break;
        }
        case eng::UiDrawItem::Kind::Button: {
            // A fifth of the shorter side, capped at 48 units at scale 1, so a 300x100 button gets
            // a radius of 20 and a huge one does not turn into an oval.
            float rounding = std::min(std::min(b.x - a.x, b.y - a.y) * 0.2f, 24.0f * scale_.y * 2);
            if (item.interactable) {
                draw.AddRectFilled(a, b, ToU32(item.color), rounding);
                // A lighter upper half: the raised face of a button that can be pressed.
                eng::Color top = Mix(item.color, {1, 1, 1, item.color.a}, 0.18f);
                draw.AddRectFilled(a, ImVec2(b.x, (a.y + b.y) * 0.5f), ToU32(top), rounding,
                                   ImDrawFlags_RoundCornersTop);
                draw.AddRect(a, b, ToU32({1, 1, 1, 0.35f * item.color.a}), rounding, 0, 2);
            } else {
                eng::Color locked = LockedLook(item.color);
                draw.AddRectFilled(a, b, ToU32(locked), rounding);
                draw.AddRect(a, b, ToU32({0, 0, 0, 0.5f * item.color.a}), rounding, 0, 3);
            }
            break;
        }
        case eng::UiDrawItem::Kind::Text:
            // The frame-rate text is recognised by its entity, which Paint looks up each time.
            // Without a heads-up display the reference is empty and every text is drawn as it
            // stands.
            if (fpsLabel_ && item.entity == fpsLabel_) {
                if (!showFps) break;
                // The page counts game time, which slow motion stretches; the window shows its own rate.
                Text(draw, r, std::to_string(int(std::lround(fps_))) + " fps", item.fontSize, item.color);
                break;
            }
            Text(draw, r, item.text, item.fontSize, item.color);
            break;
    }
}

void UiPainter::PaintGlows(const FrameScan& scan, ImDrawList& draw, double realTime) {
    // Effects inside the UI (the meter's glows) have no place in the 3D scene: they light up the
    // rectangle they sit in.
    float pulse = 0.55f + 0.45f * float(std::sin(realTime * 6.0));
    for (const eng::ParticleEffect* p : scan.effects()) {
        // Effects outside a canvas belong to the 3D scene and are left out here, as are those not
        // playing.
        if (!p->isPlaying() || !eng::UiCanvas::Of(p->entity())) continue;
        eng::UiPlacement place;
        if (!eng::PlaceOnScreen(p->entity(), place)) continue;
        eng::Rect r = place.rect();
        // Close around the button, so the frames of neighbours stay apart.
        float grow = 2 * scale_.y;
        // The margin is added after the conversion, in ImGui units with y down, so it is taken
        // from the upper-left corner and added to the lower-right one.
        ImVec2 a(X(r.x) - grow, Y(r.y + r.height) - grow), b(X(r.x + r.width) + grow, Y(r.y) + grow);
        draw.AddRect(a, b, ToU32({1, 0.85f, 0.2f, pulse}), 10 * scale_.y, 0, 3 * scale_.y + 1);
    }
}

void UiPainter::PaintGuiBoxes(const eng::World& world, ImDrawList& draw) {
    const eng::UiSystem* ui = world.system<eng::UiSystem>();
    if (!ui) return;
    for (const eng::GuiBoxRecord& box : ui->guiBoxes()) {
        eng::Rect r = eng::Gui::ToScreen(box.rect, screen_);
        ImVec2 a(X(r.x), Y(r.y + r.height)), b(X(r.x + r.width), Y(r.y));
        draw.AddRectFilled(a, b, ToU32(box.style.background));
        if (box.style.borderWidth > 0)
            draw.AddRect(a, b, ToU32(box.style.border), 0, 0,
                         std::max(1.0f, box.style.borderWidth * scale_.y));
        Text(draw, r, box.text, box.style.fontSize, box.style.textColor);
    }
}

// Works in two passes: the first finds each label's place and size on screen, the second draws
// them from near to far and drops those that collide. labels_ is cleared before the camera check,
// so without a camera it is empty rather than left from an earlier frame.
void UiPainter::PaintWorldLabels(const FrameScan& scan, ImDrawList& draw) {
    labels_.clear();
    const eng::Camera* camera = scan.camera();
    if (!camera) return;
    const std::vector<eng::TextLabel*>& labels = scan.labels();
    // The field of view is the full vertical angle in degrees; half of it in radians gives the
    // visible half height per unit of depth.
    float tanHalf = std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    ImFont* font = font_ ? font_ : ImGui::GetFont();
    struct Placed {
        const eng::TextLabel* label;
        float depth;
        eng::Rect rect;
        float pixels;
    };
    std::vector<Placed> placed;
    for (const eng::TextLabel* label : labels) {
        if (!label->enabled() || label->text.empty() || eng::UiCanvas::Of(label->entity())) continue;
        eng::Vec3 at = camera->WorldToScreenPoint(label->transform().position());
        if (at.z <= camera->nearClipPlane) continue;  // behind the camera
        // fontSize is in hundredths of a world unit for a label standing in the world.
        float pixels = label->fontSize / 100.0f * screen_.y / (2 * at.z * std::max(tanHalf, 1e-3f));
        // The limits keep distant labels legible and stop one right before the camera from filling
        // the screen. At 60 degrees, depth 10 and a screen 1920 high, a fontSize of 50 gives about
        // 83 pixels, well inside them.
        pixels = std::clamp(pixels, 6.0f, 400.0f);
        ImVec2 extent =
            font->CalcTextSizeA(std::max(1.0f, pixels * scale_.y), FLT_MAX, 0, label->text.c_str());
        // The text is measured in ImGui units, so its width is divided by the horizontal scale to
        // compare it with screen pixels.
        float halfW = extent.x / scale_.x * 0.5f, halfH = pixels * 0.5f;
        // A label belongs to its object: one not wholly on the screen and clear of the HUD is not shown.
        if (at.x - halfW < 0 || at.x + halfW > screen_.x || at.y - halfH < band_.low ||
            at.y + halfH > band_.high)
            continue;
        // The rectangle is twice as tall as the text and centred on it, which is why the overlap
        // test below looks only at its middle half.
        placed.push_back({label, at.z, {at.x - halfW - 1, at.y - pixels, halfW * 2 + 2, pixels * 2}, pixels});
    }
    // Nearer labels first; a farther one that would overlap a nearer one is left out.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    auto overlap = [](const eng::Rect& a, const eng::Rect& b) {
        float ya = a.y + a.height * 0.25f, yb = b.y + b.height * 0.25f;  // the text's own half height
        return a.x < b.x + b.width && b.x < a.x + a.width && ya < yb + b.height * 0.5f &&
               yb < ya + a.height * 0.5f;
    };
    // Each label is tested against those already accepted, not against dropped ones, so a label
    // hidden by a nearer one does not hide others in turn.
    for (const Placed& p : placed) {
        bool clear = std::none_of(labels_.begin(), labels_.end(),
                                  [&](const eng::Rect& r) { return overlap(r, p.rect); });
        if (!clear) continue;
        labels_.push_back(p.rect);
        const eng::Rect& r = p.rect;
        eng::Color shadow{0, 0, 0, 0.6f * p.label->color.a};
        // The shadow goes first, two pixels right and down (y is up here), and fades with the
        // label's own alpha.
        Text(draw, {r.x + 2, r.y - 2, r.width, r.height}, p.label->text, p.pixels, shadow);
        Text(draw, r, p.label->text, p.pixels, p.label->color);
    }
}

void UiPainter::Bubble(ImDrawList& draw, eng::Vec2 at, const std::string& text, eng::Color color,
                       float grow) {
    // Three hundredths of the screen height, but at least 12 pixels before the pulse is applied: a
    // screen 960 high gives 28.8.
    float radius = std::max(12.0f, screen_.y * 0.03f) * grow;
    eng::Vec2 place = KeepInBand(at, eng::Vec2(radius + 2), screen_, band_);
    float x = place.x, y = place.y;
    ImVec2 c(X(x), Y(y));
    float rx = radius * scale_.y;
    // A pointer under the bubble towards what it counts.
    draw.AddTriangleFilled(ImVec2(c.x - rx * 0.35f, c.y + rx * 0.8f),
                           ImVec2(c.x + rx * 0.35f, c.y + rx * 0.8f), ImVec2(c.x, c.y + rx * 1.35f),
                           ToU32(color));
    draw.AddCircleFilled(c, rx, ToU32(color), 28);
    draw.AddCircle(c, rx, ToU32({1, 1, 1, 0.9f}), 28, std::max(1.5f, rx * 0.1f));
    // Recorded at the place where it was drawn, after KeepInBand, and in game pixels rather than
    // ImGui units.
    bubbles_.push_back({text, {x, y}, radius});
    eng::Rect box{x - radius * 0.8f, y - radius, radius * 1.6f, radius * 2};
    Text(draw, box, text, radius * 1.1f, {1, 1, 1, 1});
}

void UiPainter::PaintBubbles(const eng::World& world, const FrameScan& scan, ImDrawList& draw) {
    const eng::Camera* camera = scan.camera();
    if (!camera) return;
    // The squad's size over its middle, on screen wherever the squad is.
    if (const GameData* data = GameData::instance.Get(); data && &data->world() == &world) {
        // top starts far below any real height, so the first squad member sets it. The bubble
        // stands over the average x and z, but 2.6 units above the highest member.
        eng::Vec3 sum(0), top(-1e9f);
        int n = 0;
        for (const eng::Ref<Player_Base>& ref : data->allPlayers)
            if (const Player_Base* p = ref.Get()) {
                eng::Vec3 pos = p->transform().position();
                sum += pos;
                top.y = std::max(top.y, pos.y);
                ++n;
            }
        if (n > 0) {
            eng::Vec3 over(sum.x / float(n), top.y + 2.6f, sum.z / float(n));
            eng::Vec3 at = camera->WorldToScreenPoint(over);
            // A point behind the camera has no usable projection, so the bubble falls back to the
            // bottom centre, from where Bubble fits it into the band.
            eng::Vec2 place =
                at.z > camera->nearClipPlane ? eng::Vec2(at.x, at.y) : eng::Vec2(screen_.x * 0.5f, 0);
            Bubble(draw, place, std::to_string(data->allPlayers.size()), {0.98f, 0.6f, 0.08f, 0.97f},
                   squadPulse);
        }
    }
    // A titan's health over its bar.
    for (const Titan_Enemy* titan : scan.titans()) {
        const eng::Slider* bar = titan->healthBarUI.Get();
        if (!titan->isAlive || !bar || !bar->enabled() || !bar->entity().activeInHierarchy()) continue;
        eng::Vec3 at = camera->WorldToScreenPoint(bar->transform().position() + eng::Vec3(0, 0.45f, 0));
        // Tested before Bubble, which would otherwise pull the number of a titan out of sight back
        // onto the screen.
        if (at.z <= camera->nearClipPlane || at.x < 0 || at.x > screen_.x || at.y < 0 || at.y > screen_.y)
            continue;
        // Rounded up, so a titan with 0.2 health left shows 1 and not 0.
        int health = int(std::ceil(std::max(0.0f, titan->currentHealth)));
        Bubble(draw, {at.x, at.y}, std::to_string(health), {0.85f, 0.15f, 0.12f, 0.95f});
    }
}

void UiPainter::PaintWorldBars(const FrameScan& scan, ImDrawList& draw) {
    // A slider outside a canvas (a titan's health) is a bar standing over its object, 1.2 units wide.
    const eng::Camera* camera = scan.camera();
    if (!camera) return;
    const std::vector<eng::Slider*>& sliders = scan.sliders();
    float tanHalf = std::max(std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f), 1e-3f);
    for (const eng::Slider* bar : sliders) {
        if (!bar->enabled() || eng::UiCanvas::Of(bar->entity())) continue;
        eng::Vec3 at = camera->WorldToScreenPoint(bar->transform().position());
        if (at.z <= camera->nearClipPlane) continue;
        float unit = screen_.y / (2 * at.z * tanHalf);  // pixels per world unit there
        // At 60 degrees, depth 10 and a screen 960 high, a unit is about 83 pixels and the bar
        // about 100 by 12. The height never drops below 3 pixels, so a distant bar still shows.
        float w = 1.2f * unit, h = std::max(3.0f, 0.14f * unit);
        ImVec2 a(X(at.x - w * 0.5f), Y(at.y + h * 0.5f)), b(X(at.x + w * 0.5f), Y(at.y - h * 0.5f));
        draw.AddRectFilled(a, b, ToU32(bar->backgroundColor));
        draw.AddRectFilled(a, ImVec2(a.x + (b.x - a.x) * bar->normalizedValue(), b.y), ToU32(bar->fillColor));
    }
}

void UiPainter::Paint(const eng::World& world, const FrameScan& scan, ImDrawList& draw, const UiArea& area,
                      double realTime, double realFps) {
    // These three come first, since every X() and Y() below reads them. The floor of 1 keeps the
    // scale finite for an empty area.
    screen_ = glm::max(area.screen, eng::Vec2(1));
    scale_ = area.display / screen_;
    offset_ = area.topLeft;
    // Each frame moves the shown rate a tenth of the way to the new one: from 60, a reading of 30
    // gives 57. A reading of 0 is taken as it is, and the next real one then starts afresh.
    fps_ = fps_ > 0 && realFps > 0 ? fps_ + (realFps - fps_) * 0.1 : realFps;  // steady enough to read
    const KT::UI::UI_Manager* manager = KT::UI::UI_Manager::instance.Get();
    // The manager is a global instance and may belong to another world than the one being painted,
    // in which case its page is ignored.
    const HUDPage* hud = manager && &manager->world() == &world ? manager->HUDPage.Get() : nullptr;
    fpsLabel_ = hud && hud->fpsText ? eng::EntityRef(&hud->fpsText->entity()) : eng::EntityRef();
    draw.PushClipRect(ImVec2(offset_.x, offset_.y),
                      ImVec2(offset_.x + area.display.x, offset_.y + area.display.y), true);
    eng::CollectUiDrawList(world, items_);
    bubbles_.clear();
    // Must follow the collecting and precede the labels and bubbles, which are placed by this
    // band.
    band_ = FreeBandOf(items_, screen_);
    PaintWorldLabels(scan, draw);
    PaintWorldBars(scan, draw);
    if (hud && hud->entity().activeInHierarchy()) PaintBubbles(world, scan, draw);  // during the run only
    for (const eng::UiDrawItem& item : items_) PaintItem(item, draw);
    PaintGlows(scan, draw, realTime);
    PaintGuiBoxes(world, draw);
    draw.PopClipRect();
}

}  // namespace app
