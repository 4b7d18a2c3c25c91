#include "platform/ui/ui_button.h"

#include "platform/ui/ui_canvas_group.h"

namespace eng {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Base<UiWidget>()
        .Field("interactable", &Button::interactable)
        .Field("color", &Button::color)
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click)
        .Method("SetInteractable", &Button::SetInteractable);
}

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::InteractableAt(entity());
}

void Button::Click() {
    if (IsLive() && IsInteractable()) onClick.Invoke();
}

void Button::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    UiDrawItem item = Item(UiDrawItem::Kind::Button, state.placement.rect(), color, state.alpha);
    item.interactable = interactable && state.interactable;
    out.push_back(std::move(item));
}

}  // namespace eng
