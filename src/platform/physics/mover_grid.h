#pragma once
// The broadphase's grid for small colliders that move: columns of kCell by kCell over the
// ground plane (x, z), hashed into buckets, built afresh from the colliders' bounds whenever
// it is needed after a move. A crowd moves every step; filing it anew costs a pass over it,
// where a tree would take each mover that left its node out and put it back in.
//
// A collider fits when its bounds span at most kCell in x and in z, so it stands in at most
// four columns. Heights are not cut into cells (crowds stand side by side, not stacked): the
// exact bounds decide in y. Each pair is visited once, in the column of the low corner of the
// two bounds' overlap.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace eng::physics {

class MoverGrid {
  public:
    static constexpr btScalar kCell = 1;

    struct Box {
        btVector3 min, max;       // exact bounds as last set
        int32_t low[2], high[2];  // columns (x, z) of the bounds' corners
        btBroadphaseProxy* proxy;
        int group;       // the caller's, e.g. which tree of kinds it stands for
        uint32_t kind;   // index of its group among those present
        uint32_t index;  // the caller's, e.g. where it keeps more of the collider
    };

    static bool Fits(const btVector3& min, const btVector3& max) {
        return max.x() - min.x() <= kCell && max.z() - min.z() <= kCell;
    }

    // Filing: Begin, Add each, Finish. `meet(groupA, groupB)` says whether two groups pair;
    // it is asked once per two groups present. Memory is kept for the next time.
    void Begin() {
        boxes_.clear();
        groups_.clear();
    }
    // Nothing filed since Begin.
    bool empty() const { return boxes_.empty(); }
    void Add(btBroadphaseProxy* proxy, int group, uint32_t index, const btVector3& min, const btVector3& max);
    template <class Meet>
    void Finish(Meet&& meet);

    const std::vector<Box>& boxes() const { return boxes_; }

    // Every pair of boxes whose bounds overlap and whose groups meet, once: f(const Box&, const Box&).
    // The caller still judges groups past the first kMaxKinds.
    template <class F>
    void ForEachPair(F&& f) const;
    // Every box whose bounds overlap [min, max], once: f(const Box&).
    template <class F>
    void ForEachIn(const btVector3& min, const btVector3& max, F&& f) const;

  private:
    struct Entry {
        int32_t x, z;
        uint32_t box;
        uint32_t kind;  // index of its group in groups_
    };
    static constexpr size_t kMaxKinds = 64;  // groups beyond share the last kind, which meets all
    void Sort();
    static int32_t Column(btScalar v) {
        constexpr btScalar kFar = 1e9f;  // past this, columns merge (and never overflow)
        if (!(v == v)) return 0;
        // Rounded down by hand: std::floor is a library call without SSE4.1.
        const btScalar c = std::clamp(v * (1 / kCell), -kFar, kFar);
        const auto i = static_cast<int32_t>(c);
        return i - (c < static_cast<btScalar>(i));
    }
    uint32_t Bucket(int32_t x, int32_t z) const {
        return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 83492791u) & mask_;
    }
    static bool Overlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                        const btVector3& bmax) {
        return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
               amin.z() <= bmax.z() && bmin.z() <= amax.z();
    }

    std::vector<Box> boxes_;
    std::vector<Entry> entries_;  // by bucket
    std::vector<uint32_t> ends_;  // per bucket: one past its last entry
    std::vector<uint32_t> bucketOf_;
    std::vector<Entry> unsorted_;
    std::vector<int> groups_;  // distinct groups present, in order of first appearance
    bool meets_[kMaxKinds][kMaxKinds] = {};
    uint32_t mask_ = 0;
};

template <class Meet>
void MoverGrid::Finish(Meet&& meet) {
    const size_t n = groups_.size();
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = a; b < n; ++b) {
            const bool any = a == kMaxKinds - 1 || b == kMaxKinds - 1;
            meets_[a][b] = meets_[b][a] = any || meet(groups_[a], groups_[b]);
        }
    }
    Sort();
}

template <class F>
void MoverGrid::ForEachPair(F&& f) const {
    uint32_t begin = 0;
    for (uint32_t b = 0; b <= mask_ && !entries_.empty(); ++b) {
        const uint32_t end = ends_[b];
        for (uint32_t i = begin; i + 1 < end; ++i) {
            const Entry& ei = entries_[i];
            const Box& a = boxes_[ei.box];
            for (uint32_t j = i + 1; j < end; ++j) {
                const Entry& ej = entries_[j];
                if (ei.x != ej.x || ei.z != ej.z || !meets_[ei.kind][ej.kind]) continue;
                const Box& o = boxes_[ej.box];
                if (ei.x != std::max(a.low[0], o.low[0]) || ei.z != std::max(a.low[1], o.low[1])) continue;
                if (!Overlap(a.min, a.max, o.min, o.max)) continue;
                f(a, o);
            }
        }
        begin = end;
    }
}

template <class F>
void MoverGrid::ForEachIn(const btVector3& min, const btVector3& max, F&& f) const {
    if (boxes_.empty()) return;
    const int32_t lx = Column(min.x()), hx = Column(max.x()), lz = Column(min.z()), hz = Column(max.z());
    // A query wider than the crowd is cheaper as a look at every box.
    const double columns = (double(hx) - lx + 1) * (double(hz) - lz + 1);
    if (!(columns <= double(boxes_.size()))) {
        for (const Box& box : boxes_)
            if (Overlap(box.min, box.max, min, max)) f(box);
        return;
    }
    for (int32_t x = lx; x <= hx; ++x) {
        for (int32_t z = lz; z <= hz; ++z) {
            const uint32_t b = Bucket(x, z);
            for (uint32_t k = b ? ends_[b - 1] : 0; k < ends_[b]; ++k) {
                const Entry& e = entries_[k];
                if (e.x != x || e.z != z) continue;
                const Box& box = boxes_[e.box];
                if (x != std::max(box.low[0], lx) || z != std::max(box.low[1], lz)) continue;
                if (Overlap(box.min, box.max, min, max)) f(box);
            }
        }
    }
}

}  // namespace eng::physics
