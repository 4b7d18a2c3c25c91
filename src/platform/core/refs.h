#pragma once
// Weak references to scene objects and components. They resolve in O(1) through the
// process-wide slot tables and read as empty once the target is destroyed.
#include "platform/base/handle.h"

namespace eng {

class Entity;
class Component;

SlotTable<Entity>& EntityTable();
SlotTable<Component>& ComponentTable();

// Weak handle to a scene object (or a template).
class EntityRef {
  public:
    EntityRef() = default;
    EntityRef(const Entity* entity);  // NOLINT: implicit from a pointer, null gives empty
    Entity* Get() const { return EntityTable().Get(id_); }
    Entity* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SlotId id() const { return id_; }
    friend bool operator==(const EntityRef& a, const EntityRef& b) { return a.Get() == b.Get(); }

  private:
    SlotId id_;
};

// Weak handle to a component of type T (or a type derived from it).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(const T* component);  // NOLINT: implicit from a pointer, null gives empty
    T* Get() const { return static_cast<T*>(ComponentTable().Get(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SlotId id() const { return id_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    SlotId id_;
};

}  // namespace eng
