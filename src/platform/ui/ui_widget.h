#pragma once
// The base of everything a canvas draws: images, buttons, text labels, sliders. A widget fills
// its object's rectangle (see ui_rect.h) and takes part in drawing and hit tests only while it
// is live (enabled, on an active object) and under a canvas.
//
// Scene fields (every widget):
//   raycastTarget  catches the pointer; true for buttons, images and sliders, false for text labels
#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

// A widget's layout and what the canvas groups above it make of it.
struct UiWidgetState {
    UiPlacement placement;
    float alpha = 1;             // product of the groups' alphas
    bool interactable = true;    // no group above is non-interactable
    bool blocksRaycasts = true;  // no group above lets the pointer through
};

// One thing to draw, for the viewer and tests.
struct UiDrawItem {
    enum class Kind { Image, Button, Text, SliderTrack, SliderFill };
    Kind kind = Kind::Image;
    EntityRef entity;
    Rect rect;                 // screen pixels, y from the bottom
    Color color;               // alpha already multiplied by the groups'
    std::string text;          // text labels
    float fontSize = 0;        // text labels, screen pixels
    bool interactable = true;  // buttons: clickable now
};

class UiWidget : public Component {
  public:
    bool raycastTarget = true;

    static void Describe(TypeBuilder<UiWidget>& t);

    // Screen pixels, y from the bottom; empty when not under a canvas.
    Rect ScreenRect() const;
    // Appends what the widget draws in that state, back to front.
    virtual void AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const = 0;

  protected:
    UiDrawItem Item(UiDrawItem::Kind kind, const Rect& rect, Color color, float alpha) const;
};

}  // namespace eng
