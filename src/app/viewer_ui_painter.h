#pragma once
// Paints what the UI toolkit says is on screen, through an ImGui draw list: the canvases' images,
// buttons (unlocked and locked looks), texts, slider bars, the glow of effects on buttons, the
// immediate-mode GUI boxes (such as the sandbox's drag box), and text labels that stand in the
// world (a gate's "+4") and sliders there (a titan's health), placed where the main camera sees them.
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/ui_widget.h"

struct ImDrawList;
struct ImFont;

namespace eng {
class World;
}

namespace app {

class UiPainter {
  public:
    // The font texts are drawn in; null: ImGui's default.
    void SetFont(ImFont* font) { font_ = font; }
    // screen: the game's screen in pixels; display: the same area in ImGui's units.
    void Paint(const eng::World& world, ImDrawList& draw, eng::Vec2 screen, eng::Vec2 display,
               double realTime);

  private:
    void PaintItem(const eng::UiDrawItem& item, ImDrawList& draw);
    void PaintWorldLabels(const eng::World& world, ImDrawList& draw);
    void PaintWorldBars(const eng::World& world, ImDrawList& draw);
    void PaintGlows(const eng::World& world, ImDrawList& draw, double realTime);
    void PaintGuiBoxes(const eng::World& world, ImDrawList& draw);
    void Text(ImDrawList& draw, const eng::Rect& screenRect, const std::string& text, float pixels,
              eng::Color color);
    // Screen pixels (y up) to ImGui units (y down).
    float X(float x) const { return x * scale_.x; }
    float Y(float y) const { return (screen_.y - y) * scale_.y; }

    ImFont* font_ = nullptr;
    eng::Vec2 screen_{1}, scale_{1};
    std::vector<eng::UiDrawItem> items_;
};

}  // namespace app
