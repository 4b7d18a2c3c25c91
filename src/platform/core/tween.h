#pragma once
// Tweens: a value driven from its present state (read by a getter when the tween begins) to
// an end value (written by a setter) over a duration, at frame step 5.
//
//   TweenHandle h = world.tweens().To([&] { return group.alpha; }, [&](float a) { group.alpha = a; },
//                                     1.0f, 0.5f);
//   h.SetEase(Ease::Linear).OnComplete([&] { group.interactable = true; });
//
// Rules:
// - Default ease: quadratic ease-out (kDefaultEase). Default clock: game time, so a tween
//   freezes while the time scale is 0. SetClock(TweenClock::Real) counts real time instead.
//   A tween of the time scale itself on the game clock advances by the very value it writes:
//   from 0 it never moves, and from a small value it takes far longer than its duration in
//   real time. Use the real clock when that matters.
// - A tween is first advanced on the frame after it was made (so it ends `duration` seconds
//   after the call, and one started from a completion callback runs on without overlap). On
//   its last step the setter receives exactly the end value, then the completion callbacks
//   run in the order added. Duration 0 completes on its first step.
// - Kill stops a tween where it is: no more setter calls, no callbacks. Kill(true) jumps it
//   to the end and runs the callbacks. A tween bound to a target object (SetTarget) is
//   killed silently once that object is destroyed, before any getter or setter call.
// - Handles are slot plus generation: a default one is empty, one whose tween completed or
//   was killed is stale, and every call on it does nothing.
// - Sequences play their items on one timeline: Append puts a tween after everything so
//   far, Join starts it with the item added last, Insert at a given time. An item's start
//   value is read when the timeline reaches it. A sequence is a tween too: an empty one
//   completes on its first step like any tween of duration 0, and appending to a sequence
//   that has completed leaves the tween playing on its own.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/base/block_pool.h"
#include "platform/base/ease.h"
#include "platform/base/handle.h"
#include "platform/base/mathx.h"
#include "platform/base/types.h"
#include "platform/core/refs.h"

namespace eng {

class World;
class TweenSystem;

enum class TweenClock : uint8_t { Game, Real };

namespace detail {
struct TweenNode;

// Reads the start value when the tween begins and writes the value for each step.
class TweenDriver {
  public:
    virtual ~TweenDriver() = default;
    // Each tween makes one: the memory is recycled (block_pool.h), so that tweens started per
    // event cost no heap allocation once warm. The virtual destructor gives delete the size.
    static void* operator new(std::size_t size) { return block_pool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { block_pool::Free(p, size); }
    virtual void Begin() = 0;
    // eased: the eased fraction (may overshoot 0..1); atEnd: the last step, write the end value.
    virtual void Apply(float eased, bool atEnd) = 0;
};

inline float TweenLerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 TweenLerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
inline Vec3 TweenLerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Vec4 TweenLerp(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * t;
}
inline Color TweenLerp(Color a, Color b, float t) {
    return {TweenLerp(a.r, b.r, t), TweenLerp(a.g, b.g, t), TweenLerp(a.b, b.b, t), TweenLerp(a.a, b.a, t)};
}
inline Quat TweenLerp(Quat a, Quat b, float t) {
    return SlerpUnclamped(a, b, t);
}  // the short way

template <class T>
concept Tweenable = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
    std::is_same_v<T, Vec4> || std::is_same_v<T, Color> || std::is_same_v<T, Quat>;

template <class T>
class ValueDriver final : public TweenDriver {
  public:
    ValueDriver(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    void Begin() override { start_ = get_(); }
    void Apply(float eased, bool atEnd) override { set_(atEnd ? end_ : TweenLerp(start_, end_, eased)); }

  private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{};
    T end_;
};

template <class G>
using TweenValueOf = std::decay_t<std::invoke_result_t<G&>>;
}  // namespace detail

// A tween or a sequence. Fluent: each setter returns the handle.
class TweenHandle {
  public:
    TweenHandle() = default;
    bool empty() const { return !id_; }
    // Still waiting its delay or playing: not completed, not killed.
    bool IsActive() const;

    TweenHandle SetEase(Ease ease) const;  // sequences play their timeline linearly and ignore it
    TweenHandle SetDelay(float seconds) const;
    TweenHandle SetClock(TweenClock clock) const;  // ignored inside a sequence: it follows the sequence
    TweenHandle SetTarget(EntityRef target) const;
    // Appends a completion callback.
    TweenHandle OnComplete(std::function<void()> fn) const;

    // Stops it where it is (no callbacks), or with complete = true at its end (with callbacks).
    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }

    // Seconds played, the delay included; the length without the delay. 0 when stale.
    float elapsed() const;
    float duration() const;

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

  protected:
    friend class TweenSystem;
    friend class SequenceHandle;
    TweenHandle(SlotId system, SlotId id) : system_(system), id_(id) {}
    detail::TweenNode* Resolve() const;

    SlotId system_;  // the owning TweenSystem, so a handle outliving its world stays harmless
    SlotId id_;
};

class SequenceHandle : public TweenHandle {
  public:
    SequenceHandle() = default;
    // After everything added so far.
    SequenceHandle Append(TweenHandle tween) const;
    // At the same start as the item added last.
    SequenceHandle Join(TweenHandle tween) const;
    // At `at` seconds into the sequence.
    SequenceHandle Insert(float at, TweenHandle tween) const;
    SequenceHandle AppendInterval(float seconds) const;
    SequenceHandle AppendCallback(std::function<void()> fn) const;
    SequenceHandle InsertCallback(float at, std::function<void()> fn) const;

  private:
    friend class TweenSystem;
    SequenceHandle(SlotId system, SlotId id) : TweenHandle(system, id) {}
    enum class Place { End, WithLast, At };
    SequenceHandle Add(Place place, float at, TweenHandle tween) const;
};

class TweenSystem {
  public:
    explicit TweenSystem(World& world);
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Drives get() to end over duration seconds through set(); for float, Vec2, Vec3, Vec4,
    // Color (every channel) and Quat (spherical, the shortest way).
    template <class G, class S>
    TweenHandle To(G get, S set, std::type_identity_t<detail::TweenValueOf<G>> end, float duration) {
        using T = detail::TweenValueOf<G>;
        static_assert(detail::Tweenable<T>, "tweens drive float, Vec2, Vec3, Vec4, Color or Quat");
        return Custom(std::make_unique<detail::ValueDriver<T>>(std::move(get), std::move(set), end),
                      duration);
    }
    // Drives only the alpha of a colour; the other channels are re-read at every step.
    TweenHandle Alpha(std::function<Color()> get, std::function<void(Color)> set, float endAlpha,
                      float duration);
    // Any value through a driver of one's own.
    TweenHandle Custom(std::unique_ptr<detail::TweenDriver> driver, float duration);
    // An empty sequence to append to.
    SequenceHandle Sequence();

    // Kills every tween bound to the target.
    void KillTarget(EntityRef target, bool complete = false);

    // Frame step 5: advance every tween by its clock.
    void Tick(float gameDeltaTime, float realDeltaTime);
    // Scene teardown: kill everything without completing.
    void Clear();

    // Tweens and sequences (their items included) still playing.
    size_t activeCount() const { return activeCount_; }

  private:
    friend class TweenHandle;
    friend class SequenceHandle;
    using Node = detail::TweenNode;

    Node* Resolve(SlotId id) const;
    Node& Allocate();
    SlotId IdOf(const Node& n) const;
    bool Alive(SlotId id) const { return Resolve(id) != nullptr; }
    // Moves n to `t` seconds of its own time (delay included), running what falls due.
    void Advance(Node& n, double t);
    void Finish(Node& n);
    // Destroys the callbacks taken from n and hands their memory back to n's list.
    void KeepBuffer(Node& n, std::vector<std::function<void()>>& callbacks);
    void KillNode(Node& n, bool complete);
    void Retire(Node& n);  // no longer active; freed by the next sweep
    void Sweep();
    void EnterBusy() { ++busy_; }
    void LeaveBusy();

    World& world_;
    SlotId self_;
    std::vector<std::unique_ptr<Node>> nodes_;  // stable addresses; freed slots are reused
    std::vector<uint32_t> free_;
    std::vector<SlotId> order_;      // creation order of every node
    std::vector<uint32_t> retired_;  // waiting for the sweep
    size_t activeCount_ = 0;
    int busy_ = 0;  // > 0 while tween code is on the stack: nothing is freed then
};

}  // namespace eng
