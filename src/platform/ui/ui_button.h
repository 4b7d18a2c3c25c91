#pragma once
// A clickable rectangle. A click (press and release of pointer button 0 on it) invokes onClick
// when the button is interactable and no canvas group above it is non-interactable.
//
// Scene fields:
//   interactable   default true
//   color          the button face [r, g, b, a]; a locked look is usually a lower alpha
//   onClick        wired calls [{"target": {"ref": id}, "call": "Type.Method"}]; these stay
//                  when code removes its listeners (onClick.RemoveAllListeners())
//   raycastTarget  default true
#include "platform/scene/scene_event.h"
#include "platform/ui/ui_widget.h"

namespace eng {

class Button : public UiWidget {
  public:
    bool interactable = true;
    Color color;
    SceneEvent onClick;

    static void Describe(TypeBuilder<Button>& t);

    // Interactable itself and under no non-interactable group.
    bool IsInteractable() const;
    void SetInteractable(bool on) { interactable = on; }
    // What a pointer click does; also callable from scripts.
    void Click();

    void OnPointerClick() override { Click(); }
    void AppendDraw(const UiWidgetState& state, std::vector<UiDrawItem>& out) const override;
};

}  // namespace eng
