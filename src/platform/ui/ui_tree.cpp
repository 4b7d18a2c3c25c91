/*
 * Places and visits the live widgets with one recursive walk, which both the hit test and the draw
 * list run on. VisitUiWidgets picks the starting objects and seeds the group state from above
 * them; Walk then hands layout, alpha and pointer flags down by value, so a branch can't affect
 * its siblings. The hit test keeps overwriting its match, which leaves the widget visited last.
 */
#include "platform/ui/ui_tree.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_canvas_group.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace eng {

namespace {

using WidgetFn = std::function<void(UiWidget&, const UiWidgetState&)>;

// Layout and groups are carried down the walk, so each object is placed once.
void Walk(const Entity& e, bool onCanvas, UiWidgetState state, const WidgetFn& fn) {
    if (!e.activeInHierarchy()) return;
    if (const UiCanvas* canvas = e.Get<UiCanvas>(); canvas && canvas->enabled()) {
        onCanvas = true;
        // A nested canvas starts a fresh placement but keeps the alpha and flags gathered so far.
        state.placement = canvas->Placement();
    } else if (onCanvas) {
        state.placement = UiRect::PlaceChild(state.placement, e);
    }
    const auto& components = e.components();
    // Groups are applied before the object's widgets are visited, so a group also affects widgets
    // on its own object. Alphas multiply: 0.5 under 0.5 gives 0.25.
    for (const auto& c : components)
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->IsLive()) {
            state.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            state.interactable = state.interactable && g->interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        }
    if (onCanvas)
        for (const auto& c : components)
            if (auto* w = dynamic_cast<UiWidget*>(c.get()); w && w->IsLive()) fn(*w, state);
    for (const Transform* child : e.transform().children()) Walk(child->entity(), onCanvas, state, fn);
}

}  // namespace

void VisitUiWidgets(const World& world, const WidgetFn& fn) {
    const UiSystem* ui = world.system<UiSystem>();
    if (!ui) {  // a bare world: search the whole scene
        for (const Entity* root : world.roots()) Walk(*root, false, UiWidgetState{}, fn);
        return;
    }
    for (const UiCanvas* canvas : ui->TopCanvases()) {
        UiWidgetState state;
        // The walk starts at the canvas itself, so groups on the objects above it have to be
        // folded in here.
        if (const Entity* parent = canvas->entity().parent()) {
            state.alpha = CanvasGroup::AlphaAt(*parent);
            state.interactable = CanvasGroup::InteractableAt(*parent);
            state.blocksRaycasts = CanvasGroup::BlocksRaycastsAt(*parent);
        }
        Walk(canvas->entity(), false, state, fn);
    }
}

UiWidget* HitTestUi(const World& world, Vec2 screenPoint) {
    UiWidget* top = nullptr;
    VisitUiWidgets(world, [&](UiWidget& w, const UiWidgetState& s) {
        // Alpha and interactable are not tested: a fully faded or non-interactable widget still
        // catches the pointer.
        if (w.raycastTarget && s.blocksRaycasts && s.placement.rect().Contains(screenPoint)) top = &w;
    });
    return top;
}

void CollectUiDrawList(const World& world, std::vector<UiDrawItem>& out) {
    out.clear();
    VisitUiWidgets(world, [&](UiWidget& w, const UiWidgetState& s) { w.AppendDraw(s, out); });
}

}  // namespace eng
