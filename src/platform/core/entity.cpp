/*
 * Ties a scene object's lifetime to its slot in the entity table and passes activation and
 * component creation to its World. Look-ups of other objects go through the transform tree and
 * give null when nothing is found.
 */
#include "platform/core/entity.h"

#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace eng {

Entity::Entity(World& world, std::string name) : world_(&world), transform_(*this), name_(std::move(name)) {
    slot_ = EntityTable().Insert(this);
}

Entity::~Entity() {
    components_.clear();  // components first: they may still look at their object
    EntityTable().Remove(slot_);
}

void Entity::SetLayer(int layer) {
    ENG_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
    layer_ = layer;
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    world_->RefreshActive(*this);
}

// On an object not yet created or not active, the component is only attached and no step runs
// here.
Component& Entity::Add(const TypeInfo& type) {
    ENG_ASSERT(!destroyed_, "adding a component to a destroyed object");
    Component& c = world_->AttachComponent(*this, type);
    if (created_ && activeInHierarchy_) {
        world_->CreateComponent(c);
        // Tested again because the creation step may have disabled the component, deactivated its
        // object or destroyed it.
        if (c.enabled() && activeInHierarchy_ && !c.destroyed_) world_->EnableComponent(c);
    }
    return c;
}

// Components marked destroyed can still be in the list, so they are skipped.
Component* Entity::Get(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && type.isInstance(*c)) return c.get();
    return nullptr;
}

Entity* Entity::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->entity() : nullptr;
}

Entity* Entity::Child(size_t index) const {
    return index < transform_.childCount() ? &transform_.child(index).entity() : nullptr;
}

Entity* Entity::FindChild(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->entity() : nullptr;
}

}  // namespace eng
