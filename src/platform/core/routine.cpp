/*
 * Runs coroutines and delayed calls on behalf of components, within one world. Each task sits in a
 * slot that is reused through a free list, so handles and the start-order list name it by index
 * and generation. Start runs a routine up to its first wait; the awaiters write onto the task what
 * it waits for, and Tick asks Due about each task and resumes the innermost routine or makes the
 * call. Code inside a task may stop that same task, so ending a running one only marks it, and
 * whoever resumed it releases it once control is back.
 */
#include "platform/core/routine.h"

#include <exception>
#include <string>

#include "platform/base/assert.h"
#include "platform/base/log.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace eng {

namespace detail {

// None holds while a routine runs between waits. Call is set by Invoke, not by an awaiter.
enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime, Until, Operation, Call };

// One slot of the scheduler. Slots are allocated singly and kept for reuse, so a task's address
// stays valid when slots_ grows, which the raw pointer in every promise of the chain relies on.
struct RoutineTask {
    RoutineScheduler* scheduler = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;
    bool live = false;
    bool running = false;  // code inside it is on the stack: ending must wait until it returns
    bool ended = false;    // finished, failed or stopped while running
    bool isCall = false;   // a delayed call rather than a routine
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;  // frame in which the wait began; it is not looked at before the next
    // On the game clock or the unscaled clock, depending on wait.
    double due = 0;
    SlotId owner;        // the component
    SlotId ownerEntity;  // its object, for EndForEntity
    std::string name;
    // The one coroutine handle the task owns; nested routines are owned by the awaiter in their
    // parent's frame.
    RoutineCoro root;
    RoutineCoro leaf;  // the innermost routine of a nested chain: the one that waits
    std::function<bool()> until;
    std::shared_ptr<LoadOperation> op;
    std::function<void()> call;
};

// Lets the awaiters record their wait on the scheduler's task.
struct RoutineWaits {
    // Called by the routine that is about to suspend. Recording it as the leaf makes Tick resume
    // it and not the root, and stamping the current frame keeps even a zero wait from ending in
    // the same frame.
    static RoutineTask& Begin(RoutineCoro self, WaitKind kind) {
        RoutineTask* task = self.promise().task;
        ENG_ASSERT(task != nullptr, "a routine waits without having been started");
        task->leaf = self;
        task->wait = kind;
        task->waitFrame = task->scheduler->world_.time().frameCount;
        return *task;
    }
    static const Time& TimeOf(const RoutineTask& task) { return task.scheduler->world_.time(); }
};

Routine RoutinePromise::get_return_object() noexcept {
    return Routine(RoutineCoro::from_promise(*this));
}

// Decides what runs after a routine's last statement. A nested one hands control straight to its
// parent; a root marks the task as ended for the scheduler to release. If the task was ended
// meanwhile, the parent is not resumed and control returns to whoever resumed the task.
std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoro self) noexcept {
    RoutinePromise& p = self.promise();
    RoutineTask* started = p.task;
    if (!started) return std::noop_coroutine();
    if (p.parent && !started->ended) {
        started->leaf = p.parent;
        return p.parent;  // the awaiting routine goes on inside the same resume
    }
    if (!p.parent) started->ended = true;
    return std::noop_coroutine();
}

// An exception ends the whole task, even from a nested routine: with ended set, FinalAwaiter does
// not go on to the parent, so a try block around the co_await there does not see it.
void RoutinePromise::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        // Rethrown just to learn its type; this is valid because the coroutine calls this function
        // from inside its handler.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string where;
    if (task) {
        task->ended = true;
        where = " \"" + task->name + "\"";
        // The owner may have been destroyed by now, so it is looked up by its slot.
        if (Component* c = ComponentTable().Get(task->owner)) where += " on \"" + c->entity().name() + "\"";
    }
    Log::Error("Routine" + where + " ended by an exception: " + what);
}

}  // namespace detail

using detail::RoutineTask;
using detail::RoutineWaits;
using detail::WaitKind;

// ---------------------------------------------------------------- coroutine type and waits

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (coro_) coro_.destroy();
        coro_ = std::exchange(other.coro_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (coro_) coro_.destroy();
}

// Runs when the co_await expression is done and also when a suspended parent frame is destroyed.
// Destroying the root therefore frees the whole chain.
Routine::Awaiter::~Awaiter() {
    if (child) child.destroy();  // the child's locals go before the parent's
}

// Starts the child at once, inside the parent's resume, by returning its handle. The child shares
// the parent's task, so its own waits land there.
std::coroutine_handle<> Routine::Awaiter::await_suspend(detail::RoutineCoro parent) noexcept {
    RoutineTask* task = parent.promise().task;
    ENG_ASSERT(task != nullptr, "a routine awaits another without having been started");
    if (task->ended) return std::noop_coroutine();  // stopped from inside: end here
    child.promise().parent = parent;
    child.promise().task = task;
    task->leaf = child;
    return child;
}

void NextFrame::await_suspend(detail::RoutineCoro self) const noexcept {
    RoutineWaits::Begin(self, WaitKind::Frame);
}

void WaitSeconds::await_suspend(detail::RoutineCoro self) const noexcept {
    RoutineTask& t = RoutineWaits::Begin(self, WaitKind::GameTime);
    // Negative and NaN durations count as zero, which still means waiting for the next frame.
    t.due = RoutineWaits::TimeOf(t).time + (seconds > 0 ? seconds : 0.0);
}

void WaitRealSeconds::await_suspend(detail::RoutineCoro self) const noexcept {
    RoutineTask& t = RoutineWaits::Begin(self, WaitKind::RealTime);
    t.due = RoutineWaits::TimeOf(t).unscaledTime + (seconds > 0 ? seconds : 0.0);
}

void WaitUntil::await_suspend(detail::RoutineCoro self) noexcept {
    RoutineTask& t = RoutineWaits::Begin(self, WaitKind::Until);
    // Due tests the condition from the next frame on, so one that already holds still costs a
    // frame.
    t.until = std::move(condition);
}

void WaitOperation::await_suspend(detail::RoutineCoro self) noexcept {
    RoutineTask& t = RoutineWaits::Begin(self, WaitKind::Operation);
    t.op = std::move(op);
}

// ---------------------------------------------------------------- scheduler

namespace {
// Due times are sums of float frame times; a wait of exactly n frames must not slip by one.
constexpr double kDueSlack = 1e-5;

// Gives each scheduler a number of its own, so that Find turns down a handle issued by another
// one. Zero is skipped on wrap-around.
uint32_t NextSchedulerSerial() {
    static uint32_t serial = 0;
    if (++serial == 0) ++serial;
    return serial;
}
}  // namespace

RoutineScheduler::RoutineScheduler(World& world) : world_(world), serial_(NextSchedulerSerial()) {}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

// Null for a stale handle: if slot 3 is released at generation 5 and reused at 6, a handle to {3,
// 5} no longer matches. A task stopped while running is still found here until it is released.
RoutineScheduler::Task* RoutineScheduler::Find(RoutineHandle handle) const {
    if (handle.scheduler_ != serial_ || !handle.id_ || handle.id_.index >= slots_.size()) return nullptr;
    Task* t = slots_[handle.id_.index].get();
    return (t->live && t->generation == handle.id_.generation) ? t : nullptr;
}

RoutineHandle RoutineScheduler::HandleOf(const Task& task) const {
    return RoutineHandle(serial_, SlotId{task.index, task.generation});
}

RoutineScheduler::Task& RoutineScheduler::Allocate(Component& owner, std::string_view name) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Task>());
        slots_.back()->scheduler = this;
        slots_.back()->index = index;
    }
    Task& t = *slots_[index];
    if (++t.generation == 0) t.generation = 1;
    t.live = true;
    t.running = false;
    t.ended = false;
    t.wait = WaitKind::None;
    t.waitFrame = world_.time().frameCount;
    t.owner = owner.slot();
    t.ownerEntity = owner.entity().slot();
    // Counts tasks by the object's slot index alone, ignoring its generation. It serves as a quick
    // test in EndForEntity, which then compares full ids.
    if (t.ownerEntity.index >= perEntity_.size()) perEntity_.resize(t.ownerEntity.index + 1, 0);
    ++perEntity_[t.ownerEntity.index];
    t.name.assign(name);
    order_.push_back(SlotId{index, t.generation});
    ++liveCount_;
    return t;
}

bool RoutineScheduler::CanStart(Component& owner, std::string_view what, std::string_view name) const {
    ENG_ASSERT(&owner.world() == &world_, "a routine runs in its owner's world");
    if (owner.entity().activeInHierarchy()) return true;
    Log::Warning("Cannot start " + std::string(what) + " \"" + std::string(name) + "\" on \"" +
                 owner.entity().name() + "\": the object is inactive");
    return false;
}

// Runs the routine up to its first wait before returning. Release hands over ownership of the
// coroutine, so every path from here must destroy it or store it in a task.
RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::string_view name) {
    detail::RoutineCoro coro = routine.Release();
    if (!coro) return {};
    if (!CanStart(owner, "routine", name)) {
        coro.destroy();
        return {};
    }
    Task& t = Allocate(owner, name);
    t.isCall = false;
    t.root = coro;
    t.leaf = coro;
    // Must precede the resume, as the awaiters assert that a task is set.
    coro.promise().task = &t;
    // Taken before the resume, because releasing the task can run destructors that start something
    // new in this slot under a new generation.
    RoutineHandle handle = HandleOf(t);
    t.running = true;
    coro.resume();
    t.running = false;
    // Finished or stopped before its first wait; the returned handle then finds nothing.
    if (t.ended) Release(t);
    return handle;
}

// Nothing is called here, even for zero seconds: the earliest moment is a Tick in a later frame.
RoutineHandle RoutineScheduler::Invoke(Component& owner, std::function<void()> fn, float seconds,
                                       std::string_view name) {
    if (!fn || !CanStart(owner, "delayed call", name)) return {};
    Task& t = Allocate(owner, name);
    t.isCall = true;
    t.wait = WaitKind::Call;
    t.due = world_.time().time + (seconds > 0 ? seconds : 0.0);
    t.call = std::move(fn);
    return HandleOf(t);
}

// A coroutine frame must not be destroyed while it executes, nor a condition while it is being
// evaluated, so a running task is only marked.
void RoutineScheduler::End(Task& task) {
    if (!task.live) return;
    if (task.running) {
        task.ended = true;
        return;
    }
    Release(task);
}

void RoutineScheduler::Release(Task& task) {
    detail::RoutineCoro root = std::exchange(task.root, {});
    // Moved out first: their destructors, like the frame's, may call back into the scheduler.
    std::function<bool()> until = std::move(task.until);
    std::function<void()> call = std::move(task.call);
    task.op.reset();
    task.leaf = {};
    task.live = false;
    task.ended = false;
    task.running = false;
    task.wait = WaitKind::None;
    task.name.clear();
    --perEntity_[task.ownerEntity.index];
    free_.push_back(task.index);
    --liveCount_;
    orderDirty_ = true;
    // Comes after all bookkeeping, since a destructor in the frame may start a task that takes
    // this very slot; task is not touched from here on.
    if (root) root.destroy();
}

// Walks by index because ending a task can run destructors that append to order_, which would
// invalidate iterators. Entries appended this way are tested too. The generation check passes over
// entries whose slot was released or reused.
template <class Pred>
void RoutineScheduler::EndWhere(Pred pred) {
    // Start order, so that destructors run in a repeatable order; the list may grow meanwhile.
    for (size_t i = 0; i < order_.size(); ++i) {
        SlotId id = order_[i];
        Task& t = *slots_[id.index];
        if (t.live && t.generation == id.generation && pred(t)) End(t);
    }
}

// A task marked as ended but still on the stack does not count.
template <class Pred>
bool RoutineScheduler::AnyWhere(Pred pred) const {
    for (SlotId id : order_) {
        const Task& t = *slots_[id.index];
        if (t.live && !t.ended && t.generation == id.generation && pred(t)) return true;
    }
    return false;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (Task* t = Find(handle)) End(*t);
}

// Ends every routine of the owner with this name; delayed calls with the same name are left to
// CancelInvoke.
void RoutineScheduler::Stop(Component& owner, std::string_view name) {
    SlotId o = owner.slot();
    EndWhere([&](const Task& t) { return !t.isCall && t.owner == o && t.name == name; });
}

void RoutineScheduler::StopAll(Component& owner) {
    SlotId o = owner.slot();
    EndWhere([&](const Task& t) { return !t.isCall && t.owner == o; });
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    Task* t = Find(handle);
    return t && !t->ended;
}

bool RoutineScheduler::IsRunning(const Component& owner, std::string_view name) const {
    SlotId o = owner.slot();
    return AnyWhere([&](const Task& t) { return !t.isCall && t.owner == o && t.name == name; });
}

void RoutineScheduler::CancelInvoke(Component& owner, std::string_view name) {
    SlotId o = owner.slot();
    EndWhere([&](const Task& t) { return t.isCall && t.owner == o && t.name == name; });
}

void RoutineScheduler::CancelInvoke(Component& owner) {
    SlotId o = owner.slot();
    EndWhere([&](const Task& t) { return t.isCall && t.owner == o; });
}

bool RoutineScheduler::IsInvoking(const Component& owner, std::string_view name) const {
    SlotId o = owner.slot();
    return AnyWhere([&](const Task& t) { return t.isCall && t.owner == o && t.name == name; });
}

bool RoutineScheduler::IsInvoking(const Component& owner) const {
    SlotId o = owner.slot();
    return AnyWhere([&](const Task& t) { return t.isCall && t.owner == o; });
}

// Ends routines and delayed calls alike, for all components of the object.
void RoutineScheduler::EndForEntity(Entity& entity) {
    SlotId e = entity.slot();
    // Most objects that go inactive (pooled ones above all) have none: no walk for them.
    if (e.index >= perEntity_.size() || perEntity_[e.index] == 0) return;
    EndWhere([&](const Task& t) { return t.ownerEntity == e; });
}

void RoutineScheduler::EndForComponent(Component& component) {
    if (liveCount_ == 0) return;
    SlotId c = component.slot();
    EndWhere([&](const Task& t) { return t.owner == c; });
}

void RoutineScheduler::Clear() {
    EndWhere([](const Task&) { return true; });
    // During a tick the list must stay, as Tick is still walking it and compacts it afterwards.
    if (!ticking_) {
        order_.clear();
        orderDirty_ = false;
    }
}

bool RoutineScheduler::Due(Task& t) {
    const Time& time = world_.time();
    if (time.frameCount <= t.waitFrame) return false;
    switch (t.wait) {
        case WaitKind::None:
        case WaitKind::Frame:
            return true;
        case WaitKind::GameTime:
        case WaitKind::Call:
            // The slack absorbs rounding: for a wait of 0.5 s at 60 frames per second, the 30th
            // frame may read 0.499998, and adding 0.00001 lets it resume there instead of one
            // frame later.
            return time.time + kDueSlack >= t.due;
        case WaitKind::RealTime:
            return time.unscaledTime + kDueSlack >= t.due;
        case WaitKind::Operation:
            return !t.op || t.op->isDone;
        case WaitKind::Until: {
            if (!t.until) return true;
            // The condition may stop its own task. Marked as running, the task survives until the
            // condition returns and is then released here, with false telling Tick not to resume
            // it.
            t.running = true;
            bool met = t.until();
            t.running = false;
            if (t.ended) {
                Release(t);
                return false;
            }
            return met;
        }
    }
    return false;
}

void RoutineScheduler::Tick() {
    ticking_ = true;
    // Only what was started before this tick; later entries wait for the next frame.
    for (size_t i = 0, n = order_.size(); i < n && i < order_.size(); ++i) {
        SlotId id = order_[i];
        Task& t = *slots_[id.index];
        if (!t.live || t.generation != id.generation) continue;
        if (!ComponentTable().Get(t.owner)) {  // the owner is gone: nothing may touch it
            End(t);
            continue;
        }
        if (!Due(t) || !t.live || t.generation != id.generation) continue;
        if (t.isCall) {
            std::function<void()> fn = std::move(t.call);
            // Released before the call, so inside it IsInvoking no longer reports this task, and
            // the function may schedule itself again under the same name.
            Release(t);
            fn();
            continue;
        }
        t.wait = WaitKind::None;
        t.waitFrame = world_.time().frameCount;
        t.running = true;
        // If A awaits B and B was waiting, this resumes B. When B finishes, FinalAwaiter makes A
        // the leaf and A runs on to its next wait, all within this one resume.
        t.leaf.resume();
        t.running = false;
        if (t.ended) Release(t);
    }
    ticking_ = false;
    // Compacts only after the walk, since removing entries earlier would shift the indices in use.
    // Order is kept: a, b, c with b released becomes a, c.
    if (orderDirty_) {
        size_t kept = 0;
        for (SlotId id : order_) {
            const Task& t = *slots_[id.index];
            if (t.live && t.generation == id.generation) order_[kept++] = id;
        }
        order_.resize(kept);
        orderDirty_ = false;
    }
}

}  // namespace eng
