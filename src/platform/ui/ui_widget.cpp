/*
 * Supplies what all widgets share: the pointer flag, the screen rectangle and a draw item with the
 * common fields filled in.
 */
#include "platform/ui/ui_widget.h"

#include "platform/core/describe.h"
#include "platform/ui/ui_rect.h"

namespace eng {

void UiWidget::Describe(TypeBuilder<UiWidget>& t) {
    t.Field("raycastTarget", &UiWidget::raycastTarget).Doc("true: the widget catches the pointer");
}

Rect UiWidget::ScreenRect() const {
    UiPlacement p;
    return PlaceOnScreen(entity(), p) ? p.rect() : Rect{};
}

UiDrawItem UiWidget::Item(UiDrawItem::Kind kind, const Rect& rect, Color color, float alpha) const {
    UiDrawItem item;
    item.kind = kind;
    item.entity = &entity();
    item.rect = rect;
    item.color = color;
    // The fade multiplies a copy, so the widget's own colour stays unchanged from frame to frame.
    item.color.a *= alpha;
    return item;
}

}  // namespace eng
