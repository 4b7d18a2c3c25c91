/*
 * Draws a plain coloured rectangle: one item covering the widget's placement, with its colour and
 * the state's alpha passed separately.
 */
#include "platform/ui/ui_image.h"

#include "platform/core/describe.h"

namespace eng {

void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<UiWidget>().Field("color", &Image::color).Doc("fill colour [r, g, b, a]");
}

void Image::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    out.push_back(Item(UiDrawItem::Kind::Image, state.placement.rect(), color, state.alpha));
}

}  // namespace eng
