/*
 * Shows a hint object until the pointer has been dragged sideways far enough. OnEnable decides
 * from the stored level whether the hint is needed, OnFrame measures the drag, and Hide ends it.
 * They share done_, which is only ever set, so a finished hint stays down when the component is
 * enabled again.
 */
#include "ui/steer_hint.h"

#include <cmath>

#include "flow/save_or_load_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

eng::Ref<SteerHint> SteerHint::instance;

void SteerHint::Describe(eng::TypeBuilder<SteerHint>& t) {
    t.Field("hint", &SteerHint::hint)
        .Doc("object shown until the first drag")
        .Field("lastLevel", &SteerHint::lastLevel)
        .Doc("the hint shows on levels up to this one")
        .Field("dragPixels", &SteerHint::dragPixels, eng::AtLeast(0))
        .Doc("screen pixels sideways that count as a drag")
        .Property("shown", &SteerHint::Shown)
        .Doc("the hint is up");
}

void SteerHint::OnCreate() {
    instance = this;
}

void SteerHint::OnEnable() {
    const SaveOrLoadManager* store = SaveOrLoadManager::instance.Get();
    // With lastLevel 1, level 2 skips the hint; without a store the hint shows.
    if (store && store->CurrentLevel() > lastLevel) done_ = true;
    if (eng::Entity* e = hint.Get()) e->SetActive(!done_);
}

void SteerHint::OnFrame() {
    if (done_) return;
    const eng::Input& input = world().input();
    const float x = input.PointerPosition().x;
    // The second test catches a button already held when its press was not seen here, which would
    // otherwise be measured from an old pressX_.
    if (input.ButtonPressed(0) || (input.ButtonHeld(0) && !pressed_)) {
        pressed_ = true;
        pressX_ = x;
    }
    // Release is handled before the distance test, so movement in the release frame does not
    // count. With 24 pixels, a press at x 100 hides the hint at 124 or at 76.
    if (!input.ButtonHeld(0)) pressed_ = false;
    if (pressed_ && std::abs(x - pressX_) >= dragPixels) Hide();
}

bool SteerHint::Shown() const {
    const eng::Entity* e = hint.Get();
    return !done_ && e && e->activeInHierarchy();
}

void SteerHint::Hide() {
    done_ = true;
    if (eng::Entity* e = hint.Get()) e->SetActive(false);
}
