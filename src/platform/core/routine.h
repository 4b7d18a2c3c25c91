#pragma once
// Timed routines (C++20 coroutines) owned by components, and delayed calls.
//
//   Routine Boom() {
//       for (Explosion* e : explosions) {
//           co_await WaitSeconds{delay};
//           e->Explode();
//       }
//   }
//   world().routines().Start(*this, Boom(), "Boom");
//
// A routine runs inside the start call up to its first wait; afterwards the scheduler
// resumes it at frame step 4, routines and delayed calls together in the order they were
// started. No wait ends in the frame it began: a wait begun during step 3 of frame k is
// looked at first in step 4 of frame k + 1. All routines and delayed calls of an object end
// when the object goes inactive or is destroyed (their coroutine frames are destroyed, so
// locals' destructors run); disabling only the component does not end them. Those of a
// destroyed component end once it is gone, without being resumed again.
//
// Write routines as functions or member functions taking their inputs by value: a lambda
// with captures makes a poor coroutine, as the captures live in the lambda, not the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handle.h"
#include "platform/core/routine_awaiters.h"

namespace eng {

class World;
class Entity;
class Component;

// Names one started routine or delayed call. Default: empty; once it has ended: stale.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    bool empty() const { return !id_; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

  private:
    friend class RoutineScheduler;
    RoutineHandle(uint32_t scheduler, SlotId id) : scheduler_(scheduler), id_(id) {}
    uint32_t scheduler_ = 0;  // handles of another world's scheduler never match
    SlotId id_;
};

class RoutineScheduler {
  public:
    explicit RoutineScheduler(World& world);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait. On an inactive object nothing runs, a
    // warning is logged and the handle is empty. The name is copied into a slot that keeps its
    // memory, so names started again and again cost no allocation once warm.
    RoutineHandle Start(Component& owner, Routine routine, std::string_view name = {});
    // Ends the routine or delayed call; stale or empty handles are ignored. A routine that
    // stops itself runs on to its next wait and ends there.
    void Stop(RoutineHandle handle);
    // Ends every routine of owner started with that name.
    void Stop(Component& owner, std::string_view name);
    // Ends every routine of owner (its delayed calls stay).
    void StopAll(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    bool IsRunning(const Component& owner, std::string_view name) const;

    // Calls fn after `seconds` of game time (the next frame at the earliest).
    RoutineHandle Invoke(Component& owner, std::function<void()> fn, float seconds,
                         std::string_view name = {});
    // Cancels owner's pending delayed calls with that name, or all of them.
    void CancelInvoke(Component& owner, std::string_view name);
    void CancelInvoke(Component& owner);
    bool IsInvoking(const Component& owner, std::string_view name) const;
    bool IsInvoking(const Component& owner) const;

    // Frame step 4: resume due routines and fire due delayed calls, in start order.
    void Tick();
    // The object went inactive or is being destroyed: end its routines and delayed calls.
    void EndForEntity(Entity& entity);
    // The component is being destroyed: end its routines and delayed calls.
    void EndForComponent(Component& component);
    // Scene teardown: end everything.
    void Clear();

    // Routines and delayed calls still pending.
    size_t liveCount() const { return liveCount_; }
    World& world() const { return world_; }

  private:
    friend struct detail::RoutineWaits;
    using Task = detail::RoutineTask;

    Task* Find(RoutineHandle handle) const;
    Task& Allocate(Component& owner, std::string_view name);
    RoutineHandle HandleOf(const Task& task) const;
    bool CanStart(Component& owner, std::string_view what, std::string_view name) const;
    bool Due(Task& task);
    // Ends a task now, or when the code running inside it returns.
    void End(Task& task);
    void Release(Task& task);
    template <class Pred>
    void EndWhere(Pred pred);
    template <class Pred>
    bool AnyWhere(Pred pred) const;

    World& world_;
    uint32_t serial_;
    std::vector<std::unique_ptr<Task>> slots_;  // stable addresses; freed slots are reused
    std::vector<uint32_t> free_;
    // Tasks not yet released, by their object's slot index (the entity table's index).
    std::vector<uint32_t> perEntity_;
    std::vector<SlotId> order_;  // start order; entries of ended tasks are dropped after a tick
    size_t liveCount_ = 0;
    bool ticking_ = false;
    bool orderDirty_ = false;
};

}  // namespace eng
