#pragma once
// A line of text centred in its rectangle.
//
// Scene fields:
//   text           the string shown
//   color          [r, g, b, a]
//   fontSize       reference pixels (scaled with the canvas)
//   raycastTarget  default false: labels on buttons let the click through to the button
#include <string>

#include "platform/ui/ui_widget.h"

namespace eng {

class TextLabel : public UiWidget {
  public:
    std::string text;
    Color color{0.2f, 0.2f, 0.2f, 1};
    float fontSize = 36;

    TextLabel() { raycastTarget = false; }
    static void Describe(TypeBuilder<TextLabel>& t);

    void SetText(std::string value) { text = std::move(value); }
    void AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const override;
};

}  // namespace eng
