#pragma once
// The UI service: turns pointer button 0 into widget clicks, answers the input's
// "pointer over UI" question, and keeps the GUI boxes of the frame.
//
// Each frame, before the per-frame steps: a press of button 0 remembers the click receiver under
// the pointer; a release over the same receiver is a click. The receiver of a hit widget is the
// nearest object, from the widget's own upward, that carries a live Button (so an icon inside a
// button clicks the button); without one it is the widget's own object. A click calls
// OnPointerClick() on every live component of the receiver, in component order; a Button's
// invokes its onClick when it is interactable.
#include <vector>

#include "platform/core/refs.h"
#include "platform/core/world_system.h"
#include "platform/ui/gui_box.h"

namespace eng {

class UiCanvas;
class UiWidget;

class UiSystem : public WorldSystem {
  public:
    // Installs the pointer-over-UI query on the world's input.
    explicit UiSystem(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void BeforeFrame() override;
    void OnSceneUnload() override;

    // Over a live widget that catches the pointer there (see HitTestUi).
    bool IsPointerOverUi(Vec2 screenPoint) const;
    // The object a click on `hit` goes to (see above).
    static Entity& ClickReceiver(UiWidget& hit);

    // Live canvases (they add and remove themselves).
    void AddCanvas(UiCanvas& canvas);
    void RemoveCanvas(UiCanvas& canvas);
    // Live canvases that are not inside another one, in hierarchy order.
    const std::vector<UiCanvas*>& TopCanvases() const;

    const std::vector<GuiBoxRecord>& guiBoxes() const { return guiBoxes_; }
    void RecordGuiBox(GuiBoxRecord box) { guiBoxes_.push_back(std::move(box)); }

  private:
    Entity* ReceiverAt(Vec2 screenPoint) const;
    static void DeliverClick(Entity& receiver);

    World& world_;
    EntityRef pressed_;  // receiver of the last press of button 0, until its release
    std::vector<GuiBoxRecord> guiBoxes_;
    std::vector<Ref<UiCanvas>> canvases_;
    mutable std::vector<UiCanvas*> topCanvases_;  // scratch, reused so queries do not allocate
};

}  // namespace eng
