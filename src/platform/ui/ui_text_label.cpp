#include "platform/ui/ui_text_label.h"

namespace eng {

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    t.Base<UiWidget>()
        .Field("text", &TextLabel::text)
        .Field("color", &TextLabel::color)
        .Field("fontSize", &TextLabel::fontSize, AtLeast(0))
        .Method("SetText", &TextLabel::SetText);
}

void TextLabel::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    UiDrawItem item = Item(UiDrawItem::Kind::Text, state.placement.rect(), color, state.alpha);
    item.text = text;
    item.fontSize = fontSize * state.placement.scale.y;
    out.push_back(std::move(item));
}

}  // namespace eng
