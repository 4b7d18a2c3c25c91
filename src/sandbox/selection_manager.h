#pragma once
// Turns pointer button 0 into the set of selected units: a click on a unit selects it alone, a
// click on the ground clears the selection, Shift-click adds or removes one unit, and a drag
// draws a screen rectangle that selects exactly the visible units inside it. Selected units
// show their "SelectionCircle" child. Input is ignored over the UI and while a building is
// being placed.
#include <vector>

#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"
#include "platform/ui/gui_box.h"

class SelectionManager : public eng::Component {
  public:
    enum class SelectFSM { clickOrDrag = 0, clickSelect = 1, clickDeselect = 2 };

    static eng::Ref<SelectionManager> instance;  // set on creation

    // The drag rectangle as drawn, in screen pixels (GUI coordinates, y down).
    float boxWidth = 0;
    float boxHeight = 0;
    float boxTop = 0;
    float boxLeft = 0;
    // The rectangle's upper-left and lower-right corners, y up: the inside test.
    eng::Vec2 boxStart{0};
    eng::Vec2 boxFinish{0};
    eng::Vec2 mouseDragStartPosition{0};  // pointer at the last plain press
    eng::Vec3 currentMousePoint{0};       // world point under the pointer, latest frame with a hit
    eng::Vec3 mouseDownPoint{0};          // world point under the pointer at the last plain press
    eng::GuiStyle mouseDragSkin;
    std::vector<eng::EntityRef> currentlySelectedUnits;  // never the same object twice
    bool mouseDragging = false;
    eng::EntityRef selectedUnit;  // the unit hit by the last plain press on a unit
    SelectFSM selectFSM = SelectFSM::clickOrDrag;

    static void Describe(eng::TypeBuilder<SelectionManager>& t);

    void OnCreate() override;
    void OnFrame() override;
    void OnGui() override;

    // One step of the state machine.
    void SelectUnitsFSM();
    // Appends the unit unless it is selected already, and shows its circle.
    void AddToCurrentlySelectedUnits(eng::Entity& unitToAdd);
    // With a non-empty selection: hides the unit's circle and takes it out of the selection.
    void RemoveFromCurrentlySelectedUnits(eng::Entity& unitToRemove);
    // True when the points differ at all, in x or y.
    bool UserDraggingByPosition(eng::Vec2 dragStartPoint, eng::Vec2 newPoint) const;

    bool IsSelected(const eng::Entity& unit) const;

  private:
    void ClickOrDrag();
    void SelectSingleUnit();
    void DeselectAll();
    void DrawDragBox();
    void SelectUnitsInDrag();
    // One pass from the front: each removal shifts the rest forward, so every other entry goes.
    void RemovalPass();
};

ENG_ENUM(SelectionManager::SelectFSM, {{"clickOrDrag", 0}, {"clickSelect", 1}, {"clickDeselect", 2}});
