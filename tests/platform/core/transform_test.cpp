// Kept world values against a walk up the chain: random trees of transforms moved, turned,
// scaled, moved in world space and re-parented, read in between at random. A kept value must
// be the walk's to the bit, however the reads and changes interleave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../base/test_lcg.h"
#include "platform/core/world.h"

namespace eng {
namespace {

// The walk, as the transform would do it with nothing kept.
Vec3 WalkPosition(const Transform& t) {
    // Climbs from the local position: each ancestor scales the point, turns it, then moves it. A
    // point at x = 1 under an unturned parent with scale 2 at x = 3 comes out at 2 * 1 + 3 = 5.
    // The comparison is exact, so this order of operations must match the transform's own.
    Vec3 p = t.localPosition();
    for (const Transform* a = t.parent(); a; a = a->parent())
        p = a->localRotation() * (a->localScale() * p) + a->localPosition();
    return p;
}
Quat WalkRotation(const Transform& t) {
    // Multiplies from the root down. Float products depend on their grouping, so building from the
    // leaf up could differ in the last bits and fail the exact comparison.
    return t.parent() ? WalkRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 WalkScale(const Transform& t) {
    return t.parent() ? WalkScale(*t.parent()) * t.localScale() : t.localScale();
}
uint64_t WalkStamp(const Transform& t) {
    // A change to an ancestor moves what is below it, so the newest stamp on the chain counts: an
    // own stamp of 7 under a parent's 12 gives 12.
    uint64_t s = t.stamp();
    for (const Transform* a = t.parent(); a; a = a->parent()) s = std::max(s, a->stamp());
    return s;
}

Quat RandomRotation(Lcg& rng) {
    // The small offset keeps an all-zero draw from being normalized, which would divide by zero.
    const Vec3 axis = glm::normalize(Vec3(rng.In(-1, 1), rng.In(-1, 1), rng.In(-1, 1)) + Vec3(1e-3f));
    return glm::angleAxis(rng.In(0, 6.2831853f), axis);
}

TEST(TransformKeptPoses, MatchAWalkUpTheChainThroughChangesAndReparenting) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        World world;
        Lcg rng{seed};
        std::vector<Transform*> all;
        for (int i = 0; i < 40; ++i) {
            // Picks a parent among the transforms already made; the first has none to pick and
            // becomes a root.
            Entity* parent = i > 0 && rng.Next() < 0.8f ? &all[rng.Below(i)]->entity() : nullptr;
            all.push_back(&world.Create("t", parent).transform());
        }
        for (int op = 0; op < 3000; ++op) {
            Transform& t = *all[rng.Below(static_cast<int>(all.size()))];
            switch (rng.Below(7)) {
                case 0:
                    t.SetLocalPosition(Vec3(rng.In(-5, 5), rng.In(-5, 5), rng.In(-5, 5)));
                    break;
                case 1:
                    t.SetLocalRotation(RandomRotation(rng));
                    break;
                case 2:
                    t.SetLocalScale(Vec3(rng.In(0.5f, 2), rng.In(0.5f, 2), rng.In(0.5f, 2)));
                    break;
                case 3:
                    t.SetPositionAndRotation(Vec3(rng.In(-5, 5), 0, rng.In(-5, 5)), RandomRotation(rng));
                    break;
                case 4: {
                    // This may be t or lie below it, and SetParent refuses a loop by ending the
                    // process, so such picks are skipped.
                    Transform& to = *all[rng.Below(static_cast<int>(all.size()))];
                    if (rng.Next() < 0.2f) {
                        t.SetParent(nullptr, rng.Next() < 0.5f);
                    } else if (!to.IsChildOf(t)) {
                        t.SetParent(&to, rng.Next() < 0.5f);
                    }
                    break;
                }
                default: {  // reads, some of a whole branch at once
                    // Stops at random on the way up, so later changes meet chains read to
                    // different heights.
                    for (const Transform* x = &t; x; x = x->parent()) {
                        ASSERT_EQ(x->position(), WalkPosition(*x)) << "seed " << seed << " op " << op;
                        ASSERT_EQ(x->rotation(), WalkRotation(*x)) << "seed " << seed << " op " << op;
                        ASSERT_EQ(x->lossyScale(), WalkScale(*x)) << "seed " << seed << " op " << op;
                        ASSERT_EQ(x->lastChange(), WalkStamp(*x)) << "seed " << seed << " op " << op;
                        if (rng.Next() < 0.5f) break;
                    }
                    break;
                }
            }
        }
        // Covers transforms that the random reads passed over since their last change.
        for (const Transform* x : all) {
            EXPECT_EQ(x->position(), WalkPosition(*x)) << "seed " << seed;
            EXPECT_EQ(x->rotation(), WalkRotation(*x)) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace eng
