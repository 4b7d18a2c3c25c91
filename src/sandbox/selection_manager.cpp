/*
 * Runs unit selection as a small state machine, one state per frame. ClickOrDrag reads the
 * pointer: a plain press on a unit or on the ground switches to a state that first empties the
 * current selection, over several frames if needed, and then returns to ClickOrDrag. Shift presses
 * and drags change the selection directly, without a change of state. During a drag, DrawDragBox
 * must run before SelectUnitsInDrag, which tests units against the corners it stores; OnGui later
 * draws the same rectangle from the stored fields.
 */
#include "sandbox/selection_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/core/camera.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "sandbox/pointer_ray.h"
#include "sandbox/unit.h"
#include "sandbox/unit_manager.h"

eng::Ref<SelectionManager> SelectionManager::instance;

namespace {

constexpr std::string_view kUnitTag = "Unit";
constexpr std::string_view kGroundTag = "Ground";
constexpr std::string_view kShiftKey = "left shift";

void ShowCircle(eng::Entity& unit, bool on) {
    // A unit without a child of this name is simply left without a marker.
    if (eng::Entity* circle = unit.FindChild("SelectionCircle")) circle->SetActive(on);
}

// Without a unit manager this is false, so selecting still works.
bool InBuildMode() {
    UnitManager* orders = UnitManager::instance.Get();
    return orders && orders->buildMode;
}

}  // namespace

void SelectionManager::Describe(eng::TypeBuilder<SelectionManager>& t) {
    t.Field("boxWidth", &SelectionManager::boxWidth)
        .Doc("width of the drag rectangle as drawn, in screen pixels")
        .Field("boxHeight", &SelectionManager::boxHeight)
        .Doc("height of the drag rectangle as drawn, in screen pixels")
        .Field("boxTop", &SelectionManager::boxTop)
        .Doc("top of the drag rectangle as drawn, in screen pixels from the top")
        .Field("boxLeft", &SelectionManager::boxLeft)
        .Doc("left of the drag rectangle as drawn, in screen pixels")
        .Field("boxStart", &SelectionManager::boxStart)
        .Doc("upper-left corner of the drag rectangle, in screen pixels (y up)")
        .Field("boxFinish", &SelectionManager::boxFinish)
        .Doc("lower-right corner of the drag rectangle, in screen pixels (y up)")
        .Field("mouseDragStartPosition", &SelectionManager::mouseDragStartPosition)
        .Doc("pointer at the last plain press, in screen pixels")
        .Field("currentMousePoint", &SelectionManager::currentMousePoint)
        .Doc("world point under the pointer, latest frame with a hit")
        .Field("mouseDownPoint", &SelectionManager::mouseDownPoint)
        .Doc("world point under the pointer at the last plain press")
        .Field("mouseDragSkin", &SelectionManager::mouseDragSkin)
        .Doc("look of the drag rectangle")
        .Field("currentlySelectedUnits", &SelectionManager::currentlySelectedUnits)
        .Doc("units selected now")
        .Field("mouseDragging", &SelectionManager::mouseDragging)
        .Doc("true while a drag rectangle is drawn")
        .Field("selectedUnit", &SelectionManager::selectedUnit)
        .Doc("unit hit by the last plain press on a unit")
        .Field("selectFSM", &SelectionManager::selectFSM)
        .Doc("state of the selection steps");
}

void SelectionManager::OnCreate() {
    instance = this;
}

void SelectionManager::OnFrame() {
    SelectUnitsFSM();
}

// A state set by ClickOrDrag first acts on the next frame, and the pointer is not read again until
// that state has handed back.
void SelectionManager::SelectUnitsFSM() {
    switch (selectFSM) {
        case SelectFSM::clickOrDrag:
            ClickOrDrag();
            break;
        case SelectFSM::clickSelect:
            SelectSingleUnit();
            break;
        case SelectFSM::clickDeselect:
            DeselectAll();
            break;
    }
}

bool SelectionManager::IsSelected(const eng::Entity& unit) const {
    // Compares identity, so the empty entry of a destroyed unit matches nothing.
    return std::any_of(currentlySelectedUnits.begin(), currentlySelectedUnits.end(),
                       [&](const eng::EntityRef& r) { return r.Get() == &unit; });
}

void SelectionManager::AddToCurrentlySelectedUnits(eng::Entity& unitToAdd) {
    // Keeps the list free of duplicates, which removal relies on, as it erases one entry only. A
    // drag also calls this again on each frame for units already selected.
    if (IsSelected(unitToAdd)) return;
    currentlySelectedUnits.emplace_back(&unitToAdd);
    ShowCircle(unitToAdd, true);
}

void SelectionManager::RemoveFromCurrentlySelectedUnits(eng::Entity& unitToRemove) {
    if (currentlySelectedUnits.empty()) return;
    // The circle goes off even for a unit that is not in the list; the search below then finds
    // nothing to erase.
    ShowCircle(unitToRemove, false);
    auto it = std::find_if(currentlySelectedUnits.begin(), currentlySelectedUnits.end(),
                           [&](const eng::EntityRef& r) { return r.Get() == &unitToRemove; });
    if (it != currentlySelectedUnits.end()) currentlySelectedUnits.erase(it);
}

bool SelectionManager::UserDraggingByPosition(eng::Vec2 dragStartPoint, eng::Vec2 newPoint) const {
    // An exact comparison: a move of one pixel already counts as a drag.
    return dragStartPoint.x != newPoint.x || dragStartPoint.y != newPoint.y;
}

void SelectionManager::ClickOrDrag() {
    eng::Hit hit;
    if (!RaycastUnderPointer(world(), hit)) return;
    const eng::Input& input = world().input();
    // Pointer input over the UI or in build mode changes nothing here, not even currentMousePoint.
    if (input.IsPointerOverUi() || InBuildMode()) return;

    currentMousePoint = hit.point;
    eng::Entity* hitObject = HitObject(hit);
    const bool shift = input.KeyHeld(kShiftKey);

    // Tested before the held button, so the frame of a press only records where a drag would
    // start. A press on an object with neither tag records the point but keeps the selection.
    if (input.ButtonPressed(0) && !shift) {
        mouseDownPoint = hit.point;
        mouseDragStartPosition = input.PointerPosition();
        if (hitObject->CompareTag(kUnitTag)) {
            selectedUnit = hitObject;
            selectFSM = SelectFSM::clickSelect;
        } else if (hitObject->CompareTag(kGroundTag)) {
            selectFSM = SelectFSM::clickDeselect;
        }
    } else if (input.ButtonPressed(0) && shift) {
        // A shift press toggles one unit and leaves the others, the state and the recorded drag
        // start as they are.
        if (!hitObject->CompareTag(kUnitTag)) return;
        if (!IsSelected(*hitObject))
            AddToCurrentlySelectedUnits(*hitObject);
        else
            RemoveFromCurrentlySelectedUnits(*hitObject);
    } else if (input.ButtonHeld(0) && !shift) {
        // The rectangle and the selection are worked out afresh on each such frame, so units join
        // and drop out while the pointer is still moving.
        if (UserDraggingByPosition(mouseDragStartPosition, input.PointerPosition())) {
            mouseDragging = true;
            DrawDragBox();
            SelectUnitsInDrag();
        }
    } else if (input.ButtonReleased(0) && !shift) {
        mouseDragging = false;
    }
}

// One pass does not empty a longer list: each erase shifts the rest down while i moves on, so
// every second entry stays. Five entries become two, then one, then none. Callers therefore keep
// their state and call again on the next frame until the list is empty.
void SelectionManager::RemovalPass() {
    for (size_t i = 0; i < currentlySelectedUnits.size(); ++i) {
        if (eng::Entity* unit = currentlySelectedUnits[i].Get()) {
            RemoveFromCurrentlySelectedUnits(*unit);
        } else {
            // A destroyed unit leaves an empty entry; it goes the same way.
            currentlySelectedUnits.erase(currentlySelectedUnits.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void SelectionManager::SelectSingleUnit() {
    eng::Entity* unit = selectedUnit.Get();
    if (!unit) {
        eng::Log::Message("Whaaat?");
        return;
    }
    // The old selection has to be gone before the unit is added, or the next pass would remove it
    // too. A unit that was already selected is taken out and added again.
    if (!currentlySelectedUnits.empty()) {
        RemovalPass();
        return;
    }
    AddToCurrentlySelectedUnits(*unit);
    selectFSM = SelectFSM::clickOrDrag;
}

void SelectionManager::DeselectAll() {
    if (!currentlySelectedUnits.empty()) {
        RemovalPass();
        return;
    }
    selectFSM = SelectFSM::clickOrDrag;
}

void SelectionManager::DrawDragBox() {
    eng::Camera* camera = world().mainCamera();
    if (!camera) return;
    // The press is kept as a world point and projected anew, so its corner stays on the same spot
    // of the ground if the camera moves during the drag.
    const eng::Vec3 down = camera->WorldToScreenPoint(mouseDownPoint);
    const eng::Vec3 current = camera->WorldToScreenPoint(currentMousePoint);
    const eng::Vec2 pointer = world().input().PointerPosition();

    // Both sizes are signed, press minus pointer: the width is positive when the pointer is left
    // of the press, the height when it is below.
    boxWidth = down.x - current.x;
    boxHeight = down.y - current.y;
    boxLeft = pointer.x;
    // Pointer y counts up from the bottom while boxTop counts down from the top, hence the flip.
    // On a screen 1080 high, a press at y 200 and the pointer at 500 give a height of -300 and a
    // top of 880, the row of the press.
    boxTop = world().screenSize().y - pointer.y - boxHeight;

    // Picks the upper-left corner from the signs. Press (100, 200) and pointer (300, 500) give
    // sizes -200 and -300, so the third case applies: boxStart is (100, 500) and boxFinish (300,
    // 200).
    if (boxWidth > 0 && boxHeight < 0)
        boxStart = pointer;
    else if (boxWidth > 0 && boxHeight > 0)
        boxStart = {pointer.x, pointer.y + boxHeight};
    else if (boxWidth < 0 && boxHeight < 0)
        boxStart = {pointer.x + boxWidth, pointer.y};
    else if (boxWidth < 0 && boxHeight > 0)
        boxStart = {pointer.x + boxWidth, pointer.y + boxHeight};

    boxFinish = {boxStart.x + std::fabs(boxWidth), boxStart.y - std::fabs(boxHeight)};
}

// Makes the selection match the rectangle: units inside are added and visible ones outside are
// removed.
void SelectionManager::SelectUnitsInDrag() {
    UnitManager* orders = UnitManager::instance.Get();
    eng::Camera* camera = world().mainCamera();
    if (!orders || !camera) return;
    // Adding and removing never touches the list of all units, so plain iteration is safe.
    for (const eng::EntityRef& ref : orders->units) {
        eng::Entity* unitObject = ref.Get();
        if (!unitObject) continue;
        Unit* unit = unitObject->Get<Unit>();
        // Units that are not visible are skipped, so one selected earlier stays selected while out
        // of view.
        if (!unit || !unit->RendererVisible()) continue;
        const eng::Vec3 screen = camera->WorldToScreenPoint(unitObject->transform().position());
        // Tests the unit's position, not its outline, and a point exactly on an edge counts as
        // outside.
        const bool inside = screen.x > boxStart.x && screen.x < boxFinish.x && screen.y < boxStart.y &&
                            screen.y > boxFinish.y;
        if (inside)
            AddToCurrentlySelectedUnits(*unitObject);
        else
            RemoveFromCurrentlySelectedUnits(*unitObject);
    }
}

void SelectionManager::OnGui() {
    if (!mouseDragging) return;
    // Passes the signed sizes as they are; boxLeft and boxTop are the corner they extend from.
    eng::Gui::Box(world(), eng::Rect{boxLeft, boxTop, boxWidth, boxHeight}, mouseDragSkin, "");
}
