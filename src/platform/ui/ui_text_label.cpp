/*
 * Draws a string as one text item over its object's whole rectangle, with the colour faded by the
 * groups above through Item.
 */
#include "platform/ui/ui_text_label.h"

#include "platform/core/describe.h"

namespace eng {

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    t.Base<UiWidget>()
        .Field("text", &TextLabel::text)
        .Doc("the string shown")
        .Field("color", &TextLabel::color)
        .Doc("text colour [r, g, b, a]")
        .Field("fontSize", &TextLabel::fontSize, AtLeast(0))
        .Doc("text height in reference pixels (scaled with the canvas)")
        .Method("SetText", &TextLabel::SetText)
        .Doc("replaces the string shown");
}

void TextLabel::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    UiDrawItem item = Item(UiDrawItem::Kind::Text, state.placement.rect(), color, state.alpha);
    item.text = text;
    // The font follows the vertical scale only: size 36 at scale 0.5 is drawn at 18 screen pixels.
    item.fontSize = fontSize * state.placement.scale.y;
    out.push_back(std::move(item));
}

}  // namespace eng
