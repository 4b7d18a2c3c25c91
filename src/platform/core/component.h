#pragma once
// Components: the behaviour attached to a scene object. The engine calls the steps below
// in the order of the frame loop; a type only pays for the steps it overrides (see
// StepMask in reflect.h), so a collider never sits in the per-frame list.
#include <cstdint>

#include "platform/base/slab.h"
#include "platform/core/refs.h"

namespace eng {

class Entity;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

// Engine base classes that look-ups by type meet most (every physics change walks an object's
// colliders) mark their components, so such a look-up passes over all others without a
// dynamic_cast. A class opts in with `static constexpr uint8_t kEngineKind`.
enum ComponentKind : uint8_t { kKindCollider = 1, kKindRigidbody = 2 };

template <class T>
constexpr uint8_t KindOf() {
    if constexpr (requires { T::kEngineKind; })
        return T::kEngineKind;
    else
        return 0;
}

class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components live in size-class slabs (see slab.h); the virtual destructor gives delete the size.
    static void* operator new(std::size_t size) { return slab::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { slab::Free(p, size); }

    Entity& entity() const { return *entity_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    SlotId slot() const { return slot_; }
    uint8_t kinds() const { return kinds_; }
    // False only when this component is surely not a T: the cheap test before a dynamic_cast.
    template <class T>
    bool MayBe() const {
        return KindOf<T>() == 0 || (kinds_ & KindOf<T>()) != 0;
    }

    // The enabled flag. Disabling runs the disable step but does not end timed routines.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and created.
    bool IsLive() const;
    bool started() const { return started_; }
    // Its destroy has been asked: lookups skip it, though it stays on its object till the frame's end.
    bool destroyed() const { return destroyed_; }
    // Its stay step is the default one (known once it has run).
    bool ignoresStays() const { return ignoresStays_; }
    // How many components have been marked that way so far, in every world: while it holds
    // still, no object's answer to "may a component here handle stays?" has changed.
    static uint64_t StayMarks() { return stayMarks_; }

    // Engine steps; see the frame loop in world.h.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnGui() {}
    virtual void OnDestroy() {}

    // Contact events from the physics step (the other collider). The default stay step marks
    // the component the first time it runs, so the physics step can spare it stay events.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {
        if (!ignoresStays_) ++stayMarks_;
        ignoresStays_ = true;
    }
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    // A pointer press and release on this object (UI widget or collider).
    virtual void OnPointerClick() {}

  protected:
    uint8_t kinds_ = 0;  // ComponentKind bits, set by the marked bases' constructors

  private:
    friend class Entity;
    friend class World;
    Entity* entity_ = nullptr;
    const TypeInfo* type_ = nullptr;
    SlotId slot_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledSeen_ = false;       // the enable step ran and the disable step has not
    bool firstFrameQueued_ = false;  // in the world's first-frame queue
    bool destroyed_ = false;
    bool runs_ = false;  // enabledSeen_ && started_ && !destroyed_: the one test of the step loops
    bool ignoresStays_ = false;
    static inline uint64_t stayMarks_ = 0;
};

template <class T>
Ref<T>::Ref(const T* component) : id_(component ? component->slot() : SlotId{}) {}

}  // namespace eng
