/*
 * Combines the live canvas groups on an object and its ancestors into one answer per setting. The
 * three queries share one upward walk, whose callback says whether to go on. Without any group the
 * answers are full alpha, interactable and blocking.
 */
#include "platform/ui/ui_canvas_group.h"

#include <algorithm>

#include "platform/core/describe.h"

namespace eng {

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha, Between(0, 1))
        .Doc("opacity of everything below, 0 to 1; nested groups multiply")
        .Field("interactable", &CanvasGroup::interactable)
        .Doc("false makes every button below unclickable")
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Doc("false lets the pointer through the whole subtree");
}

namespace {
// Calls fn for every enabled group on e and upward; stops when fn returns false.
template <class Fn>
void EachGroupUp(const Entity& e, Fn&& fn) {
    for (const Entity* x = &e; x; x = x->parent())
        for (const auto& c : x->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->IsLive())
                if (!fn(*g)) return;
}
}  // namespace

float CanvasGroup::AlphaAt(const Entity& e) {
    float a = 1;
    EachGroupUp(e, [&](const CanvasGroup& g) {
        // Clamped per group, so an alpha of 2 can't cancel a 0.5 elsewhere; two groups at 0.5 give
        // 0.25.
        a *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const Entity& e) {
    bool ok = true;
    // The assignment both keeps the answer and ends the walk at the first false.
    EachGroupUp(e, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::BlocksRaycastsAt(const Entity& e) {
    bool ok = true;
    EachGroupUp(e, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace eng
