/*
 * Files boxes under the ground columns they cover: adding records each with its corner columns and
 * group index, then sorting lays one entry per covered column into an array grouped by hash
 * bucket.
 */
#include "platform/physics/mover_grid.h"

namespace eng::physics {

void MoverGrid::Add(btBroadphaseProxy* proxy, int group, uint32_t index, const btVector3& min,
                    const btVector3& max) {
    Box b;
    b.min = min;
    b.max = max;
    b.low[0] = Column(b.min.x());
    b.low[1] = Column(b.min.z());
    b.high[0] = Column(b.max.x());
    b.high[1] = Column(b.max.z());
    b.proxy = proxy;
    b.group = group;
    b.index = index;
    // Few groups: most often the one before's.
    uint32_t kind = 0;
    if (!boxes_.empty() && boxes_.back().group == group) {
        kind = boxes_.back().kind;
    } else {
        while (kind < groups_.size() && groups_[kind] != group) ++kind;
        if (kind == groups_.size()) {
            if (groups_.size() < kMaxKinds) {
                groups_.push_back(group);
            } else {
                // The 65th distinct group and later ones share index 63 with the 64th, which
                // Finish lets meet every kind.
                kind = kMaxKinds - 1;
            }
        }
    }
    b.kind = kind;
    boxes_.push_back(b);
}

void MoverGrid::Sort() {
    unsorted_.clear();
    for (uint32_t i = 0; i < boxes_.size(); ++i) {
        const Box& b = boxes_[i];
        for (int32_t x = b.low[0]; x <= b.high[0]; ++x)
            for (int32_t z = b.low[1]; z <= b.high[1]; ++z) unsorted_.push_back({x, z, i, b.kind});
    }
    // A power of two, so the mask can pick a bucket; 20 entries need 40, hence 64.
    uint32_t buckets = 16;
    while (buckets < 2 * unsorted_.size()) buckets *= 2;
    mask_ = buckets - 1;
    // Counting sort by bucket: counts, then starts, which filling turns into ends.
    ends_.assign(buckets, 0);
    bucketOf_.resize(unsorted_.size());
    for (size_t e = 0; e < unsorted_.size(); ++e) {
        bucketOf_[e] = Bucket(unsorted_[e].x, unsorted_[e].z);
        ++ends_[bucketOf_[e]];
    }
    uint32_t sum = 0;
    for (uint32_t& n : ends_) {
        const uint32_t count = n;
        n = sum;
        sum += count;
    }
    entries_.resize(unsorted_.size());
    // Counts 2, 0, 1 gave starts 0, 2, 2 and end as 2, 2, 3, so each bucket begins where the one
    // before ends; inside it, boxes keep the order they were added.
    for (size_t e = 0; e < unsorted_.size(); ++e) entries_[ends_[bucketOf_[e]]++] = unsorted_[e];
}

}  // namespace eng::physics
