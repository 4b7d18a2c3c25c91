#include "platform/physics/physics_contacts.h"

#include <algorithm>

namespace eng::physics {

namespace {

// Least significant byte first; stable, so repeats keep their order. Bytes that every key
// shares are skipped: with a few thousand colliders only three or four passes are left.
void RadixSortByKey(std::vector<PairContact>& items, std::vector<PairContact>& scratch) {
    const size_t n = items.size();
    if (n < 2) return;
    uint32_t counts[8][256] = {};
    for (const PairContact& p : items) {
        for (int d = 0; d < 8; ++d) ++counts[d][(p.key >> (8 * d)) & 0xff];
    }
    scratch.resize(n);
    PairContact* from = items.data();
    PairContact* to = scratch.data();
    for (int d = 0; d < 8; ++d) {
        const int shift = 8 * d;
        if (counts[d][(from[0].key >> shift) & 0xff] == n) continue;
        uint32_t offsets[256];
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            offsets[b] = sum;
            sum += counts[d][b];
        }
        for (size_t i = 0; i < n; ++i) to[offsets[(from[i].key >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data()) items.swap(scratch);
}

}  // namespace

void ContactTracker::SortCurrent() {
    // Keys are unique per pair (a pair can be reported twice only through a compound
    // body's parts); a stable sort followed by dropping repeats keeps the first reported.
    RadixSortByKey(current_, scratch_);
    auto last = std::unique(current_.begin(), current_.end(),
                            [](const PairContact& x, const PairContact& y) { return x.key == y.key; });
    current_.erase(last, current_.end());
}

void ContactTracker::Finish(std::vector<ContactEvent>& out, const PairJudge& judge) {
    // The three lists trade buffers as they go; growing them together keeps a step with
    // no more pairs than any before it from allocating.
    const size_t capacity = std::max({current_.capacity(), previous_.capacity(), scratch_.capacity()});
    current_.reserve(capacity);
    previous_.reserve(capacity);
    scratch_.reserve(capacity);
    SortCurrent();
    auto enter = [&out, this](const PairContact& p) {
        ContactEvent e;
        e.kind = p.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter;
        e.a = p.a;
        e.b = p.b;
        if (!p.trigger) {
            e.point = points_[p.contact].point;
            e.normal = points_[p.contact].normal;
        }
        out.push_back(e);
    };
    carried_.clear();
    auto leave = [&out, &judge, this](const PairContact& p) {
        if (!judge.Unchanged(p.a, p.epochA) || !judge.Unchanged(p.b, p.epochB)) return;
        if (!p.trigger) {
            if (judge.StillTouching(p)) carried_.push_back(p);
            return;
        }
        ContactEvent e;
        e.kind = ContactKind::TriggerExit;
        e.a = p.a;
        e.b = p.b;
        out.push_back(e);
    };
    size_t i = 0, j = 0;
    while (i < previous_.size() || j < current_.size()) {
        if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
            leave(previous_[i++]);
        } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
            enter(current_[j++]);
        } else {
            const PairContact& was = previous_[i++];
            const PairContact& now = current_[j++];
            if (was.epochA != now.epochA || was.epochB != now.epochB || was.trigger != now.trigger) {
                enter(now);
            } else if (now.trigger && now.stay) {
                ContactEvent e;
                e.kind = ContactKind::TriggerStay;
                e.a = now.a;
                e.b = now.b;
                out.push_back(e);
            }
        }
    }
    if (!carried_.empty()) {
        current_.insert(current_.end(), carried_.begin(), carried_.end());
        SortCurrent();
    }
    previous_.swap(current_);
    current_.clear();
}

void ContactTracker::Clear() {
    current_.clear();
    previous_.clear();
}

}  // namespace eng::physics
