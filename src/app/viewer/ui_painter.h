#pragma once
// Paints what the UI toolkit says is on screen, through an ImGui draw list: the canvases' images,
// buttons (unlocked and locked looks), texts, slider bars, the glow of effects on buttons, the
// immediate-mode GUI boxes (such as the sandbox's drag box), and text labels that stand in the
// world (a gate's "+4") and sliders there (a titan's health), placed where the main camera sees them
// and kept clear of the screen's edges and of the heads-up display; the squad's size and a titan's
// health as numbers in bubbles over them.
#include <string>
#include <vector>

#include "app/screen/screen_fit.h"
#include "platform/base/types.h"
#include "platform/ui/ui_widget.h"

struct ImDrawList;
struct ImFont;

namespace eng {
class World;
}

namespace app {

class FrameScan;

// Where the game's screen lies in ImGui's frame.
struct UiArea {
    eng::Vec2 screen{1};   // the game's screen in pixels
    eng::Vec2 display{1};  // the same area in ImGui's units
    eng::Vec2 topLeft{0};  // its upper-left corner in ImGui's units
};

// The area of the game's view in a drawable of that size, shown by ImGui at `display` units.
UiArea UiAreaOf(const GameViewport& view, eng::Vec2 drawable, eng::Vec2 display);

// A number bubble as drawn: its text, centre (game screen pixels, y up) and radius.
struct DrawnBubble {
    std::string text;
    eng::Vec2 centre{0};
    float radius = 0;
};

class UiPainter {
  public:
    // The font texts are drawn in; null: ImGui's default.
    void SetFont(ImFont* font) { font_ = font; }
    // The HUD's frame-rate text is drawn only when asked for.
    bool showFps = false;
    // The squad bubble's scale (a pulse when the squad changes).
    float squadPulse = 1;
    // The band between the HUD's pieces at the last Paint.
    const FreeBand& band() const { return band_; }
    // World labels drawn at the last Paint (game screen pixels, y up).
    const std::vector<eng::Rect>& labels() const { return labels_; }
    // realFps: the window's own frame rate, shown in the heads-up display's frame-rate text.
    void Paint(const eng::World& world, const FrameScan& scan, ImDrawList& draw, const UiArea& area,
               double realTime, double realFps);
    // The bubbles of the last Paint, squad first.
    const std::vector<DrawnBubble>& bubbles() const { return bubbles_; }

  private:
    void PaintItem(const eng::UiDrawItem& item, ImDrawList& draw);
    void PaintWorldLabels(const FrameScan& scan, ImDrawList& draw);
    void PaintWorldBars(const FrameScan& scan, ImDrawList& draw);
    void PaintBubbles(const eng::World& world, const FrameScan& scan, ImDrawList& draw);
    void Bubble(ImDrawList& draw, eng::Vec2 at, const std::string& text, eng::Color color, float grow = 1);
    void PaintGlows(const FrameScan& scan, ImDrawList& draw, double realTime);
    void PaintGuiBoxes(const eng::World& world, ImDrawList& draw);
    void Text(ImDrawList& draw, const eng::Rect& screenRect, const std::string& text, float pixels,
              eng::Color color);
    // Screen pixels (y up) to ImGui units (y down).
    float X(float x) const { return offset_.x + x * scale_.x; }
    float Y(float y) const { return offset_.y + (screen_.y - y) * scale_.y; }

    ImFont* font_ = nullptr;
    eng::Vec2 screen_{1}, scale_{1}, offset_{0};
    FreeBand band_;
    double fps_ = 0;
    eng::EntityRef fpsLabel_;
    std::vector<eng::UiDrawItem> items_;
    std::vector<DrawnBubble> bubbles_;
    std::vector<eng::Rect> labels_;
};

}  // namespace app
