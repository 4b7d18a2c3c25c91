/*
 * Draws the world's UI state as shapes and text in one ImGui draw list. Paint stores screen_ and
 * scale_ before anything else, because the other painters convert positions and sizes through
 * them, so those painters rely on being called from Paint. World labels and bars go in first, then
 * the canvas items, the glows and the GUI boxes, and whatever is added later covers what came
 * before. Rectangles arrive with y pointing up from their lower-left corner and are flipped into
 * ImGui's upper-left and lower-right corners.
 */
#include "app/viewer_ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_text_label.h"
#include "platform/ui/ui_tree.h"

namespace app {
namespace {

// Clamping comes before the scaling because IM_COL32 shifts the channels into one integer, where a
// value above 255 would spill into its neighbour. 0.5 becomes 128.
ImU32 ToU32(eng::Color c) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Alpha is mixed like the other channels, so callers that want to keep it pass a `b` with the
// alpha of `a`. t is not clamped.
eng::Color Mix(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A locked button: drained of colour and dimmed, so the unlocked ones stand out.
eng::Color LockedLook(eng::Color c) {
    // The weights add up to 1, so a grey stays the same grey until the dimming. Pure red has grey
    // 0.3, is mixed to (0.475, 0.225, 0.225) and dimmed to (0.285, 0.135, 0.135).
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    eng::Color g = Mix(c, {grey, grey, grey, c.a}, 0.75f);
    return {g.r * 0.6f, g.g * 0.6f, g.b * 0.6f, c.a * 0.85f};
}

}  // namespace

// Centres the text in r on both axes. Only the width is fitted, so text taller than r runs over
// its top and bottom equally.
void UiPainter::Text(ImDrawList& draw, const eng::Rect& r, const std::string& text, float pixels,
                     eng::Color color) {
    if (text.empty() || color.a <= 0) return;
    ImFont* font = font_ ? font_ : ImGui::GetFont();
    float size = std::max(1.0f, pixels * scale_.y);
    ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    float width = X(r.width);
    // Text 200 units wide at size 40 in a widget 100 wide drops to size 20. The second measurement
    // is needed because the centring below uses the extent. A rectangle without width leaves the
    // size alone, as it would otherwise become zero.
    if (extent.x > width && width > 0) {  // shrink to fit rather than spill over the widget
        size *= width / extent.x;
        extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    }
    ImVec2 centre(X(r.x + r.width * 0.5f), Y(r.y + r.height * 0.5f));
    draw.AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), ToU32(color),
                 text.c_str());
}

void UiPainter::PaintItem(const eng::UiDrawItem& item, ImDrawList& draw) {
    const eng::Rect& r = item.rect;
    // a is the upper-left corner and b the lower-right. With a screen 960 high and a scale of 1, a
    // rectangle at y 100 with height 50 gives a.y = 810 and b.y = 860.
    ImVec2 a(X(r.x), Y(r.y + r.height)), b(X(r.x + r.width), Y(r.y));
    switch (item.kind) {
        case eng::UiDrawItem::Kind::Image:
        case eng::UiDrawItem::Kind::SliderTrack:
        case eng::UiDrawItem::Kind::SliderFill: {
            // Slider parts get round ends: a bar 30 high has a radius of 15, and from a height of
            // 40 on it stays at 20.
            float rounding =
                item.kind == eng::UiDrawItem::Kind::Image ? 0 : std::min(b.y - a.y, 40.0f) * 0.5f;
            draw.AddRectFilled(a, b, ToU32(item.color), rounding);
            break;
        }
        case eng::UiDrawItem::Kind::Button: {
            // A fifth of the shorter side, with a cap that follows the display scale: a 200 by 80
            // button gets a radius of 16.
            float rounding = std::min(std::min(b.x - a.x, b.y - a.y) * 0.2f, 24.0f * scale_.y * 2);
            if (item.interactable) {
                draw.AddRectFilled(a, b, ToU32(item.color), rounding);
                // A lighter upper half: the raised face of a button that can be pressed.
                eng::Color top = Mix(item.color, {1, 1, 1, item.color.a}, 0.18f);
                // Only the top corners are rounded, so the lighter half ends in a straight edge
                // across the middle.
                draw.AddRectFilled(a, ImVec2(b.x, (a.y + b.y) * 0.5f), ToU32(top), rounding,
                                   ImDrawFlags_RoundCornersTop);
                draw.AddRect(a, b, ToU32({1, 1, 1, 0.35f * item.color.a}), rounding, 0, 2);
            } else {
                // The locked fill has its own reduced alpha, while the outline takes its alpha
                // from the item, so both fade along with the button.
                eng::Color locked = LockedLook(item.color);
                draw.AddRectFilled(a, b, ToU32(locked), rounding);
                draw.AddRect(a, b, ToU32({0, 0, 0, 0.5f * item.color.a}), rounding, 0, 3);
            }
            break;
        }
        case eng::UiDrawItem::Kind::Text:
            Text(draw, r, item.text, item.fontSize, item.color);
            break;
    }
}

void UiPainter::PaintGlows(const eng::World& world, ImDrawList& draw, double realTime) {
    // Effects inside the UI (the meter's glows) have no place in the 3D scene: they light up the
    // rectangle they sit in.
    std::vector<eng::ParticleEffect*> effects;
    world.FindAll(effects);
    // Swings between 0.1 and 1, so the glow never goes out entirely; one beat lasts about 1.05
    // seconds of realTime.
    float pulse = 0.55f + 0.45f * float(std::sin(realTime * 6.0));
    for (const eng::ParticleEffect* p : effects) {
        // An effect that is stopped or has no canvas is passed over here.
        if (!p->isPlaying() || !eng::UiCanvas::Of(p->entity())) continue;
        eng::UiPlacement place;
        if (!eng::PlaceOnScreen(p->entity(), place)) continue;
        eng::Rect r = place.rect();
        float grow = 6 * scale_.y;
        // The outline sits 6 screen pixels outside the rectangle. The signs are those of ImGui's
        // space, where a smaller y is higher. The added 1 in the thickness below keeps the line
        // visible at small scales.
        ImVec2 a(X(r.x) - grow, Y(r.y + r.height) - grow), b(X(r.x + r.width) + grow, Y(r.y) + grow);
        draw.AddRect(a, b, ToU32({1, 0.85f, 0.2f, pulse}), 14 * scale_.y, 0, 5 * scale_.y + 1);
    }
}

void UiPainter::PaintGuiBoxes(const eng::World& world, ImDrawList& draw) {
    const eng::UiSystem* ui = world.system<eng::UiSystem>();
    if (!ui) return;
    for (const eng::GuiBoxRecord& box : ui->guiBoxes()) {
        // The box's own rectangle is first converted to the y-up screen form that X, Y and Text
        // expect.
        eng::Rect r = eng::Gui::ToScreen(box.rect, screen_);
        ImVec2 a(X(r.x), Y(r.y + r.height)), b(X(r.x + r.width), Y(r.y));
        draw.AddRectFilled(a, b, ToU32(box.style.background));
        if (box.style.borderWidth > 0)
            draw.AddRect(a, b, ToU32(box.style.border), 0, 0,
                         std::max(1.0f, box.style.borderWidth * scale_.y));
        Text(draw, r, box.text, box.style.fontSize, box.style.textColor);
    }
}

void UiPainter::PaintWorldLabels(const eng::World& world, ImDrawList& draw) {
    const eng::Camera* camera = world.mainCamera();
    if (!camera) return;
    std::vector<eng::TextLabel*> labels;
    world.FindAll(labels);
    // Half the field of view, from degrees to radians; its tangent relates depth to half the
    // visible height.
    float tanHalf = std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    for (const eng::TextLabel* label : labels) {
        if (!label->enabled() || label->text.empty() || eng::UiCanvas::Of(label->entity())) continue;
        eng::Vec3 at = camera->WorldToScreenPoint(label->transform().position());
        // Drops labels behind the camera or too close to it; with a near plane above zero this
        // also keeps the division by at.z valid.
        if (at.z <= camera->nearClipPlane) continue;
        // fontSize is in hundredths of a world unit for a label standing in the world.
        float pixels = label->fontSize / 100.0f * screen_.y / (2 * at.z * std::max(tanHalf, 1e-3f));
        // With fontSize 50, a 60 degree view, a screen 960 high and depth 10, the size is about 42
        // pixels. The limits keep distant labels readable and near ones from filling the screen.
        pixels = std::clamp(pixels, 6.0f, 400.0f);
        // The rectangle is centred on the projected point and made very wide, so that Text centres
        // the label there and hardly ever has to shrink it.
        eng::Rect r{at.x - 2000, at.y - pixels, 4000, pixels * 2};
        eng::Color shadow{0, 0, 0, 0.6f * label->color.a};
        // The shadow goes in first so the label covers it. y points up here, so subtracting 2
        // moves it down.
        Text(draw, {r.x + 2, r.y - 2, r.width, r.height}, label->text, pixels, shadow);
        Text(draw, r, label->text, pixels, label->color);
    }
}

void UiPainter::PaintWorldBars(const eng::World& world, ImDrawList& draw) {
    // A slider outside a canvas (a titan's health) is a bar standing over its object, 1.2 units wide.
    const eng::Camera* camera = world.mainCamera();
    if (!camera) return;
    std::vector<eng::Slider*> sliders;
    world.FindAll(sliders);
    float tanHalf = std::max(std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.0f), 1e-3f);
    for (const eng::Slider* bar : sliders) {
        if (!bar->enabled() || eng::UiCanvas::Of(bar->entity())) continue;
        eng::Vec3 at = camera->WorldToScreenPoint(bar->transform().position());
        if (at.z <= camera->nearClipPlane) continue;
        // At depth 10 with a 60 degree view and a screen 960 high this is about 83 pixels, which
        // makes the bar about 100 wide and 12 high. The minimum height of 3 keeps distant bars
        // visible.
        float unit = screen_.y / (2 * at.z * tanHalf);  // pixels per world unit there
        float w = 1.2f * unit, h = std::max(3.0f, 0.14f * unit);
        ImVec2 a(X(at.x - w * 0.5f), Y(at.y + h * 0.5f)), b(X(at.x + w * 0.5f), Y(at.y - h * 0.5f));
        draw.AddRectFilled(a, b, ToU32(bar->backgroundColor));
        // Drawn over the background from the left edge: a normalized value of 0.25 covers the left
        // quarter.
        draw.AddRectFilled(a, ImVec2(a.x + (b.x - a.x) * bar->normalizedValue(), b.y), ToU32(bar->fillColor));
    }
}

void UiPainter::Paint(const eng::World& world, ImDrawList& draw, eng::Vec2 screen, eng::Vec2 display,
                      double realTime) {
    // The lower bound of 1 prevents a division by zero when the screen has no size. A 1080 by 1920
    // screen shown in 540 by 960 units gives a scale of 0.5.
    screen_ = glm::max(screen, eng::Vec2(1));
    scale_ = display / screen_;
    PaintWorldLabels(world, draw);
    PaintWorldBars(world, draw);
    eng::CollectUiDrawList(world, items_);
    // List order is paint order, so a later item covers an earlier one.
    for (const eng::UiDrawItem& item : items_) PaintItem(item, draw);
    PaintGlows(world, draw, realTime);
    PaintGuiBoxes(world, draw);
}

}  // namespace app
