#pragma once
// The coroutine type of timed routines and the waits a routine can co_await. Only
// coroutines returning Routine can await these; the scheduler (routine.h) runs them.
#include <functional>
#include <memory>
#include <utility>
#include "platform/base/block_pool.h"
#include "platform/base/compat.h"

namespace eng {

struct LoadOperation;
class Routine;

namespace detail {
struct RoutineTask;  // the scheduler's record of one started routine
struct RoutineWaits;

struct RoutinePromise {
    RoutineTask* task = nullptr;                   // set when started or awaited
    std::coroutine_handle<RoutinePromise> parent;  // the routine awaiting this one, if nested

    // Frames come from recycled blocks: a routine started per event (each death, each hit)
    // then costs no heap allocation once as many have run at once as ever will.
    static void* operator new(std::size_t size) { return block_pool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { block_pool::Free(p, size); }

    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> self) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    // The routine ends and the error is logged; the exception never reaches the frame loop.
    void unhandled_exception() noexcept;
};
using RoutineCoro = std::coroutine_handle<RoutinePromise>;
}  // namespace detail

// The return type of a timed routine. Owns the coroutine frame until started (or awaited).
class [[nodiscard]] Routine {
  public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    Routine(Routine&& other) noexcept : coro_(std::exchange(other.coro_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool empty() const { return !coro_; }
    // Hands the frame over to its new owner.
    detail::RoutineCoro Release() { return std::exchange(coro_, {}); }

    // co_await Child(): runs the child at once, as part of the same routine; the parent
    // resumes right after the child finishes. Stopping the parent ends the child too.
    struct Awaiter {
        detail::RoutineCoro child;
        Awaiter(detail::RoutineCoro c) : child(c) {}
        Awaiter(Awaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
        Awaiter(const Awaiter&) = delete;
        ~Awaiter();
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(detail::RoutineCoro parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && noexcept { return Awaiter(Release()); }

  private:
    friend struct detail::RoutinePromise;
    explicit Routine(detail::RoutineCoro coro) : coro_(coro) {}
    detail::RoutineCoro coro_;
};

// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro self) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of game time have passed (time scale applies; 0 or less: next frame).
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro self) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes once `seconds` of real time have passed, whatever the time scale.
struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro self) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes on the first later frame on which the condition holds (checked at step 4).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro self) noexcept;
    void await_resume() const noexcept {}
};

// co_await op: resumes on the first later frame on which the operation reports done.
struct WaitOperation {
    std::shared_ptr<LoadOperation> op;
    bool await_ready() const noexcept { return false; }
    void await_suspend(detail::RoutineCoro self) noexcept;
    void await_resume() const noexcept {}
};
inline WaitOperation operator co_await(std::shared_ptr<LoadOperation> op) noexcept {
    return {std::move(op)};
}

}  // namespace eng
