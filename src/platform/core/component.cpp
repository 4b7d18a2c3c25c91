/*
 * Links a component to its object and world, and turns changes of the enabled flag into enable and
 * disable steps.
 */
#include "platform/core/component.h"

#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace eng {

Component::~Component() {
    if (slot_) ComponentTable().Remove(slot_);
}

Transform& Component::transform() const {
    return entity_->transform();
}
World& Component::world() const {
    return entity_->world();
}

bool Component::IsLive() const {
    return enabledSeen_;
}

// Before creation, or on an inactive object, only the flag changes; enabledSeen_ keeps either step
// from running twice in a row.
void Component::SetEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    World& w = world();
    if (on && created_ && entity_->activeInHierarchy() && !enabledSeen_)
        w.EnableComponent(*this);
    else if (!on && enabledSeen_)
        w.DisableComponent(*this);
}

}  // namespace eng
