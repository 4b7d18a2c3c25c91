#pragma once
// A scene object: name, tag, layer, active flag, transform and an ordered list of
// components. Owned by its World; everything else refers to it through EntityRef.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace eng {

class World;
struct TypeInfo;

class Entity {
  public:
    Entity(World& world, std::string name);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SlotId slot() const { return slot_; }
    EntityRef ref() const { return EntityRef(this); }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Active and every ancestor active. Templates are never active in the hierarchy.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs the enable or disable steps of the subtree when its state in the hierarchy changes.
    void SetActive(bool active);
    bool isTemplate() const { return template_; }
    bool destroyPending() const { return destroyPending_; }

    // Adds a component; on a live object its creation and enable steps run at once.
    template <class T>
    T& Add();
    Component& Add(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added or removed: a cheap way to notice either.
    uint32_t componentsVersion() const { return componentsVersion_; }

    // First component of type T (or derived) on this object, in component order.
    template <class T>
    T* Get() const;
    Component* Get(const TypeInfo& type) const;
    // This object, then its descendants depth-first in child order.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object, then upward.
    template <class T>
    T* GetInParents() const;
    template <class T>
    void GetAll(std::vector<T*>& out) const;

    Entity* parent() const;
    Entity* Child(size_t index) const;
    size_t childCount() const { return transform_.childCount(); }
    Entity* FindChild(std::string_view path) const;  // by names, "A/B"

  private:
    friend class World;
    friend class Transform;
    template <class T, class Fn>
    bool VisitDepthFirst(bool includeInactive, Fn&& fn) const;

    World* world_;
    SlotId slot_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool created_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;
    bool dying_ = false;     // its destroy has begun: it stays inactive from then on
    bool building_ = false;  // made by a loader; runs no step until the scene starts
    size_t storeIndex_ = 0;  // position in the world's entity store
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentsVersion_ = 0;  // one more at each component added or removed
};

template <class T, class Fn>
bool Entity::VisitDepthFirst(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_) return false;
    for (const auto& c : components_)
        if (c->template MayBe<T>())
            if (T* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                if (fn(t)) return true;
    for (Transform* child : transform_.children())
        if (child->entity().VisitDepthFirst<T>(includeInactive, fn)) return true;
    return false;
}

template <class T>
T* Entity::Get() const {
    for (const auto& c : components_)
        if (c->template MayBe<T>())
            if (T* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
T* Entity::GetInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDepthFirst<T>(includeInactive, [&](T* t) {
        found = t;
        return true;
    });
    return found;
}

template <class T>
void Entity::GetAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    VisitDepthFirst<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return false;
    });
}

template <class T>
T* Entity::GetInParents() const {
    for (const Entity* e = this; e; e = e->parent())
        if (T* t = e->Get<T>()) return t;
    return nullptr;
}

template <class T>
void Entity::GetAll(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (c->template MayBe<T>())
            if (T* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
}

}  // namespace eng
