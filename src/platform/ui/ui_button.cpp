/*
 * Runs the wired calls on a click, provided the button is live and neither it nor a canvas group
 * above it turns clicking off, and draws the face as one item.
 */
#include "platform/ui/ui_button.h"

#include "platform/core/describe.h"
#include "platform/ui/ui_canvas_group.h"

namespace eng {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Base<UiWidget>()
        .Field("interactable", &Button::interactable)
        .Doc("false: clicks do nothing")
        .Field("color", &Button::color)
        .Doc("colour of the button face [r, g, b, a]")
        .Field("onClick", &Button::onClick)
        .Doc("calls made on a click")
        .Method("Click", &Button::Click)
        .Doc("clicks the button as the pointer would")
        .Method("SetInteractable", &Button::SetInteractable)
        .Doc("turns clicking on or off");
}

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::InteractableAt(entity());
}

void Button::Click() {
    if (IsLive() && IsInteractable()) onClick.Invoke();
}

void Button::AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const {
    UiDrawItem item = Item(UiDrawItem::Kind::Button, state.placement.rect(), color, state.alpha);
    // Takes the flag already in the state instead of walking up the parents as IsInteractable
    // does, so drawing relies on the caller having filled it in.
    item.interactable = interactable && state.interactable;
    out.push_back(std::move(item));
}

}  // namespace eng
