#pragma once
// A filled rectangle in one colour.
//
// Scene fields: color [r, g, b, a]; raycastTarget (default true).
#include "platform/ui/ui_widget.h"

namespace eng {

class Image : public UiWidget {
  public:
    Color color;

    static void Describe(TypeBuilder<Image>& t);
    void AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const override;
};

}  // namespace eng
