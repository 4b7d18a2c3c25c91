/*
 * Plays tweens and sequences held in reusable nodes, which handles reach by slot and generation.
 * Tick advances the nodes that have no parent in creation order; Advance runs a driver or passes
 * time down to a sequence's items, and Finish retires the node before running its callbacks.
 * Getters, setters and callbacks may call back into the system at any of these points. Tick, Kill,
 * KillTarget and Clear therefore hold a busy count, and retired nodes are emptied and reused only
 * after the outermost of them leaves.
 */
#include "platform/core/tween.h"

#include <algorithm>

#include "platform/base/assert.h"
#include "platform/core/world.h"

namespace eng {

namespace detail {

struct TweenNode {
    struct Item {
        SlotId node;
        double at;  // start within the sequence's timeline
    };

    TweenSystem* system = nullptr;
    uint32_t index = 0;
    // Raised each time the slot is reused, so an id from an earlier tween no longer matches.
    uint32_t generation = 0;
    bool live = false;  // handles resolve; false once completed or killed
    bool sequence = false;
    bool begun = false;  // the start value has been read
    bool hasTarget = false;
    TweenClock clock = TweenClock::Game;
    Ease ease = kDefaultEase;
    double delay = 0;
    // Excludes the node's own delay, which elapsed includes. For a sequence it grows as items and
    // intervals are added.
    double duration = 0;
    double elapsed = 0;
    uint64_t createdFrame = 0;
    SlotId parent;  // the sequence that plays it
    EntityRef target;
    std::unique_ptr<TweenDriver> driver;
    std::vector<std::function<void()>> onComplete;
    std::vector<Item> items;  // of a sequence
    double lastAt = 0;        // start of the item added last, for Join
};

}  // namespace detail

namespace {

// Elapsed times are sums of float frame times; a tween of exactly n frames must end on the nth.
constexpr double kEndSlack = 1e-6;

SlotTable<TweenSystem>& TweenSystems() {
    static SlotTable<TweenSystem> table;
    return table;
}

class AlphaDriver final : public detail::TweenDriver {
  public:
    AlphaDriver(std::function<Color()> get, std::function<void(Color)> set, float end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    void Begin() override { start_ = get_().a; }
    void Apply(float eased, bool atEnd) override {
        Color c = get_();
        // The end value is written as given, since interpolating at 1 could miss it by a rounding
        // error.
        c.a = atEnd ? end_ : detail::TweenLerp(start_, end_, eased);
        set_(c);
    }

  private:
    std::function<Color()> get_;
    std::function<void(Color)> set_;
    float start_ = 0;
    float end_;
};

}  // namespace

// ---------------------------------------------------------------- handles

detail::TweenNode* TweenHandle::Resolve() const {
    TweenSystem* s = TweenSystems().Get(system_);
    return s ? s->Resolve(id_) : nullptr;
}

bool TweenHandle::IsActive() const {
    return Resolve() != nullptr;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (auto* n = Resolve()) n->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    // Add reads the delay once, so set it before the tween joins a sequence if the sequence's
    // length is to include it.
    if (auto* n = Resolve()) n->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle TweenHandle::SetClock(TweenClock clock) const {
    if (auto* n = Resolve()) n->clock = clock;
    return *this;
}

TweenHandle TweenHandle::SetTarget(EntityRef target) const {
    if (auto* n = Resolve()) {
        n->target = target;
        // Kept apart from the reference so that Advance can tell a tween that was never bound from
        // one whose object is gone.
        n->hasTarget = static_cast<bool>(target);
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    // Empty functions are dropped here because Finish calls each entry unchecked.
    if (auto* n = Resolve(); n && fn) n->onComplete.push_back(std::move(fn));
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    auto* n = Resolve();
    if (!n) return;
    TweenSystem& s = *n->system;
    s.EnterBusy();
    s.KillNode(*n, complete);
    s.LeaveBusy();
}

float TweenHandle::elapsed() const {
    auto* n = Resolve();
    return n ? static_cast<float>(n->elapsed) : 0.0f;
}

float TweenHandle::duration() const {
    auto* n = Resolve();
    return n ? static_cast<float>(n->duration) : 0.0f;
}

SequenceHandle SequenceHandle::Add(Place place, float at, TweenHandle tween) const {
    detail::TweenNode* seq = Resolve();
    detail::TweenNode* child = tween.Resolve();
    if (!seq || !child) return *this;
    ENG_ASSERT(seq->sequence, "items go into a sequence");
    ENG_ASSERT(tween.system_ == system_, "a sequence holds tweens of its own world");
    ENG_ASSERT(!child->parent, "the tween is already in a sequence");
    ENG_ASSERT(!child->begun, "add a tween to a sequence before it starts playing");
    // Climbs from the sequence through its parents; a child found there would make Advance recurse
    // without end.
    for (detail::TweenNode* up = seq; up; up = up->parent ? seq->system->Resolve(up->parent) : nullptr)
        ENG_ASSERT(up != child, "a sequence cannot hold itself");
    // Appending A (1 s), joining B (2 s) and appending C (0.5 s), all without delay, puts A and B
    // at 0 and C at 2, for a length of 2.5.
    double start = place == Place::End        ? seq->duration
                   : place == Place::WithLast ? seq->lastAt
                                              : std::max(0.0f, at);
    seq->items.push_back({tween.id_, start});
    seq->lastAt = start;
    seq->duration = std::max(seq->duration, start + child->delay + child->duration);
    // From here on Tick skips the child and only its sequence advances it.
    child->parent = id_;
    return *this;
}

SequenceHandle SequenceHandle::Append(TweenHandle tween) const {
    return Add(Place::End, 0, tween);
}
SequenceHandle SequenceHandle::Join(TweenHandle tween) const {
    return Add(Place::WithLast, 0, tween);
}
SequenceHandle SequenceHandle::Insert(float at, TweenHandle tween) const {
    return Add(Place::At, at, tween);
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) const {
    // Only the length grows. lastAt stays, so a Join after an interval still starts with the last
    // item, not after the gap.
    if (auto* n = Resolve(); n && n->sequence) n->duration += std::max(0.0f, seconds);
    return *this;
}

SequenceHandle SequenceHandle::AppendCallback(std::function<void()> fn) const {
    auto* n = Resolve();
    // Checked before Custom, which would otherwise leave a free-standing tween that runs the
    // callback by itself.
    if (!n) return *this;
    return Add(Place::End, 0, n->system->Custom(nullptr, 0).OnComplete(std::move(fn)));
}

SequenceHandle SequenceHandle::InsertCallback(float at, std::function<void()> fn) const {
    auto* n = Resolve();
    if (!n) return *this;
    return Add(Place::At, at, n->system->Custom(nullptr, 0).OnComplete(std::move(fn)));
}

// ---------------------------------------------------------------- system

TweenSystem::TweenSystem(World& world) : world_(world), self_(TweenSystems().Insert(this)) {}

TweenSystem::~TweenSystem() {
    // Comes before the removal from the table, so captured state destroyed by the sweep can still
    // use its handles.
    Clear();
    TweenSystems().Remove(self_);
}

TweenSystem::Node* TweenSystem::Resolve(SlotId id) const {
    if (!id || id.index >= nodes_.size()) return nullptr;
    Node* n = nodes_[id.index].get();
    // The live flag rejects a retired node whose slot is not yet reused, the generation one whose
    // slot is.
    return (n->live && n->generation == id.generation) ? n : nullptr;
}

SlotId TweenSystem::IdOf(const Node& n) const {
    return SlotId{n.index, n.generation};
}

TweenSystem::Node& TweenSystem::Allocate() {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(std::make_unique<Node>());
        nodes_.back()->system = this;
        nodes_.back()->index = index;
    }
    Node& n = *nodes_[index];
    // Skips 0 when the counter wraps.
    if (++n.generation == 0) n.generation = 1;
    // Only plain fields are reset here; driver, items, target and callbacks were already emptied
    // by Sweep before the slot became free.
    n.live = true;
    n.sequence = false;
    n.begun = false;
    n.hasTarget = false;
    n.clock = TweenClock::Game;
    n.ease = kDefaultEase;
    n.delay = n.duration = n.elapsed = n.lastAt = 0;
    n.createdFrame = world_.time().frameCount;
    n.parent = {};
    ++activeCount_;
    order_.push_back(IdOf(n));
    return n;
}

TweenHandle TweenSystem::Custom(std::unique_ptr<detail::TweenDriver> driver, float duration) {
    Node& n = Allocate();
    n.driver = std::move(driver);
    n.duration = std::max(0.0f, duration);
    return TweenHandle(self_, IdOf(n));
}

TweenHandle TweenSystem::Alpha(std::function<Color()> get, std::function<void(Color)> set, float endAlpha,
                               float duration) {
    return Custom(std::make_unique<AlphaDriver>(std::move(get), std::move(set), endAlpha), duration);
}

SequenceHandle TweenSystem::Sequence() {
    Node& n = Allocate();
    n.sequence = true;
    return SequenceHandle(self_, IdOf(n));
}

void TweenSystem::Advance(Node& n, double t) {
    // Kept because any getter, setter or callback below may kill n; each such call is followed by
    // an Alive check.
    const SlotId id = IdOf(n);
    n.elapsed = t;
    if (n.hasTarget && !n.target.Get()) {  // the object is gone: touch nothing of it
        KillNode(n, false);
        return;
    }
    // With a delay of 0.5 and a duration of 1, t = 0.75 gives local = 0.25, a quarter of the way.
    double local = t - n.delay;
    if (local + kEndSlack < 0) return;  // still in its delay
    local = std::max(local, 0.0);
    if (n.sequence) {
        n.begun = true;
        // Items in the order added; a callback may add more, so no reference is kept.
        for (size_t i = 0; i < n.items.size(); ++i) {
            const Node::Item item = n.items[i];
            Node* child = Resolve(item.node);
            // Finished or killed items no longer resolve. The loop goes on past an item not yet
            // due, as Insert may have put a later one earlier in time.
            if (!child || local - item.at + kEndSlack < 0) continue;
            // The child gets its own absolute time, not a step: at 2.25 in the sequence, an item
            // starting at 2 is moved to 0.25.
            Advance(*child, std::max(local - item.at, 0.0));
            if (!Alive(id)) return;
        }
    } else if (n.driver) {
        if (!n.begun) {
            n.begun = true;
            n.driver->Begin();
            if (!Alive(id)) return;
        }
        bool atEnd = local + kEndSlack >= n.duration;
        // A duration of 0 makes atEnd true at once, so the division is never reached with 0.
        float eased = atEnd ? 1.0f : EvaluateEase(n.ease, static_cast<float>(local / n.duration));
        n.driver->Apply(eased, atEnd);
        if (!Alive(id)) return;
    }
    // Reads the duration afresh: a callback that has just appended to this sequence keeps it
    // playing.
    if (local + kEndSlack >= n.duration) Finish(n);
}

void TweenSystem::Finish(Node& n) {
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(n.onComplete);
    Retire(n);  // stale inside its own callbacks: killing it there does nothing
    for (auto& fn : callbacks) fn();
    KeepBuffer(n, callbacks);
}

void TweenSystem::KeepBuffer(Node& n, std::vector<std::function<void()>>& callbacks) {
    // The list's memory stays with the node for its next tween, unless that has begun one.
    callbacks.clear();
    // Sweep frees the slot before calling this, so destroying a capture may already have started a
    // tween here with callbacks of its own; its list must not be replaced.
    if (n.onComplete.capacity() == 0) n.onComplete.swap(callbacks);
}

void TweenSystem::KillNode(Node& n, bool complete) {
    if (!n.live) return;
    if (complete) {
        const SlotId id = IdOf(n);
        // One step to the end of the node's time: delay 0.5 and duration 2 give t = 2.5. Items of
        // a sequence that fall due on the way complete too.
        Advance(n, n.delay + n.duration);
        // A callback on the way may have lengthened a sequence; it still ends here.
        if (Node* still = Resolve(id)) Finish(*still);
        return;
    }
    // Items go down with their sequence, since Tick would never advance them on their own.
    if (n.sequence)
        for (const Node::Item& item : n.items)
            if (Node* child = Resolve(item.node)) KillNode(*child, false);
    Retire(n);
}

void TweenSystem::Retire(Node& n) {
    // Makes a second call harmless: the index enters retired_ once and the count drops once. Clear
    // relies on this, as it passes free nodes too.
    if (!n.live) return;
    n.live = false;
    --activeCount_;
    retired_.push_back(n.index);
}

void TweenSystem::LeaveBusy() {
    // A Kill inside a callback during Tick takes the count from 1 to 2 and back to 1, so the sweep
    // waits for Tick.
    if (--busy_ == 0) Sweep();
}

void TweenSystem::Sweep() {
    if (busy_ > 0 || retired_.empty()) return;
    // Keeps a destructor that kills tweens from starting a nested sweep; what it retires is picked
    // up by this same loop.
    ++busy_;
    while (!retired_.empty()) {
        Node& n = *nodes_[retired_.back()];
        retired_.pop_back();
        // Taken out first: destroying captured state may call back into the tweens.
        std::unique_ptr<detail::TweenDriver> driver = std::move(n.driver);
        std::vector<std::function<void()>> callbacks;
        callbacks.swap(n.onComplete);
        n.items.clear();
        n.target = {};
        n.hasTarget = false;
        free_.push_back(n.index);
        KeepBuffer(n, callbacks);
    }
    size_t kept = 0;
    // Compacts in place and keeps creation order. If a slot was reused during the loop above, its
    // old id is dropped and its new one stays.
    for (SlotId id : order_)
        if (Resolve(id)) order_[kept++] = id;
    order_.resize(kept);
    --busy_;
}

void TweenSystem::KillTarget(EntityRef target, bool complete) {
    if (!target.id()) return;
    EnterBusy();
    // Indexed, with the size read each time, because completion callbacks may append to order_.
    // Comparing ids needs no lookup of the object.
    for (size_t i = 0; i < order_.size(); ++i)
        if (Node* n = Resolve(order_[i]); n && n->hasTarget && n->target.id() == target.id())
            KillNode(*n, complete);
    LeaveBusy();
}

void TweenSystem::Tick(float gameDeltaTime, float realDeltaTime) {
    EnterBusy();
    const uint64_t frame = world_.time().frameCount;
    // Tweens made during this tick (beyond n) or this frame wait for the next frame.
    for (size_t i = 0, n = order_.size(); i < n; ++i) {
        Node* node = Resolve(order_[i]);
        // Items are left to their sequence, which sets their time.
        if (!node || node->parent || node->createdFrame >= frame) continue;
        double dt = node->clock == TweenClock::Real ? realDeltaTime : gameDeltaTime;
        Advance(*node, node->elapsed + dt);
    }
    LeaveBusy();
}

void TweenSystem::Clear() {
    EnterBusy();
    // Retire runs no outside code, so nodes_ cannot grow during this loop; captured state is
    // destroyed later, in the sweep.
    for (auto& n : nodes_) Retire(*n);
    LeaveBusy();
}

}  // namespace eng
