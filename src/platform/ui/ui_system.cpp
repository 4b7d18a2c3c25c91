/*
 * Turns pointer button 0 into clicks on UI objects, and keeps the frame's GUI boxes and the list
 * of enabled canvases. BeforeFrame remembers the receiver under a press and delivers a click only
 * if the release finds the same receiver. Canvases add and remove themselves, and TopCanvases
 * gives the outermost live ones in hierarchy order. Objects are held through Refs, which are
 * tested before use.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_tree.h"

namespace eng {

namespace {

int Depth(const Entity* e) {
    int d = 0;
    for (; e->parent(); e = e->parent()) ++d;
    return d;
}

// Whether a comes before b in hierarchy order (depth-first, parents before children).
bool HierarchyBefore(const World& world, const Entity* a, const Entity* b) {
    int da = Depth(a), db = Depth(b);
    for (; da > db; --da)
        if ((a = a->parent()) == b) return false;  // b is an ancestor of a
    for (; db > da; --db)
        if ((b = b->parent()) == a) return true;
    if (a == b) return false;
    // Both are now at the same depth, so climbing in step ends at two siblings, or at two roots,
    // whose order decides.
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    if (a->parent()) return a->transform().siblingIndex() < b->transform().siblingIndex();
    const auto& roots = world.roots();
    return std::find(roots.begin(), roots.end(), a) < std::find(roots.begin(), roots.end(), b);
}

}  // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    world_.input().SetPointerOverUiQuery([this](Vec2 p) { return IsPointerOverUi(p); });
}

UiSystem::~UiSystem() {
    // The query captures this, so it must not outlive the system.
    world_.input().SetPointerOverUiQuery(nullptr);
}

bool UiSystem::IsPointerOverUi(Vec2 screenPoint) const {
    return HitTestUi(world_, screenPoint) != nullptr;
}

// The nearest live button at or above the hit takes the click, so pressing an image inside a
// button clicks the button. The search includes the first canvas object it meets but goes no
// higher; without a button the hit object itself receives the click.
Entity& UiSystem::ClickReceiver(UiWidget& hit) {
    for (Entity* e = &hit.entity(); e; e = e->parent()) {
        if (Button* b = e->Get<Button>(); b && b->IsLive()) return *e;
        if (e->Get<UiCanvas>()) break;
    }
    return hit.entity();
}

Entity* UiSystem::ReceiverAt(Vec2 screenPoint) const {
    UiWidget* hit = HitTestUi(world_, screenPoint);
    return hit ? &ClickReceiver(*hit) : nullptr;
}

void UiSystem::DeliverClick(Entity& receiver) {
    // Handlers may add components; the ones present at the click are told.
    std::vector<Component*> targets;
    for (const auto& c : receiver.components()) targets.push_back(c.get());
    for (Component* c : targets)
        if (c->IsLive()) c->OnPointerClick();
}

void UiSystem::BeforeFrame() {
    // Done before the early return, so boxes are dropped on frames without pointer edges too.
    guiBoxes_.clear();
    const Input& input = world_.input();
    if (!input.ButtonPressed(0) && !input.ButtonReleased(0)) return;
    Vec2 at = input.PointerPosition();
    auto release = [&] {
        Entity* pressed = pressed_.Get();
        // Cleared before delivery, so the click handlers run with no press pending.
        pressed_ = {};
        if (pressed && pressed == ReceiverAt(at)) DeliverClick(*pressed);
    };
    // Both edges in one frame: still held means it went up, then down again.
    bool upFirst = input.ButtonReleased(0) && input.ButtonHeld(0);
    if (upFirst) release();
    if (input.ButtonPressed(0)) pressed_ = ReceiverAt(at);
    // Reached when the button went down and up within one frame, so that press was recorded just
    // above and still counts as a click.
    if (input.ButtonReleased(0) && !upFirst) release();
}

void UiSystem::OnSceneUnload() {
    pressed_ = {};
    guiBoxes_.clear();
    canvases_.clear();
}

void UiSystem::AddCanvas(UiCanvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
    // Also sweeps out references whose canvas is gone.
    std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
}

const std::vector<UiCanvas*>& UiSystem::TopCanvases() const {
    // The result is one reused member, so the next call overwrites the list a caller still holds
    // by reference.
    topCanvases_.clear();
    for (const Ref<UiCanvas>& ref : canvases_) {
        UiCanvas* c = ref.Get();
        if (!c || !c->IsLive()) continue;
        Entity* parent = c->entity().parent();
        if (parent && UiCanvas::Of(*parent)) continue;  // its walk is inside the outer canvas's
        topCanvases_.push_back(c);
    }
    // canvases_ is in the order of enabling, which need not match the hierarchy.
    std::sort(topCanvases_.begin(), topCanvases_.end(),
              [&](UiCanvas* a, UiCanvas* b) { return HierarchyBefore(world_, &a->entity(), &b->entity()); });
    return topCanvases_;
}

}  // namespace eng
