// The contact tracker on its own: pairs fed in any order, with creation indices of any
// size, come out as events sorted by both indices.
#include "platform/physics/physics_contacts.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace eng::physics {
namespace {

// Stands in for the world when the tracker asks about pairs that were not fed again. Nothing
// counts as still touching, so such a pair is over, and it ends with an event unless one of its
// colliders is gone.
struct AllUnchanged final : PairJudge {
    uint32_t goneIndex = ~0u;  // a collider slot that has gone away
    bool Unchanged(ColliderId id, uint32_t) const override { return id.slot.index != goneIndex; }
    bool StillTouching(const PairContact&) const override { return false; }
};

// Expects a < b, as at every call here. The slot index repeats the creation index, so a test can
// rebuild the key from an event.
PairContact Pair(uint32_t a, uint32_t b) {
    PairContact p;
    p.key = PairKey(a, b);
    p.a = ColliderId{SlotId{a, 1}};
    p.b = ColliderId{SlotId{b, 1}};
    p.trigger = true;
    return p;
}

TEST(ContactTracker, SortsByBothCreationIndicesWhateverTheirSize) {
    // Indices spread over every byte of the key, fed shuffled.
    const uint32_t indices[] = {0,     1,     7,     255,      256,        300,
                                65535, 65536, 70000, 16777216, 0x7fffffff, 0xfffffffe};
    // Every pair is taken once with the smaller index first: 12 indices give 66 pairs.
    std::vector<PairContact> pairs;
    for (uint32_t a : indices) {
        for (uint32_t b : indices) {
            if (a < b) pairs.push_back(Pair(a, b));
        }
    }
    std::vector<uint64_t> expected;
    for (const PairContact& p : pairs) expected.push_back(p.key);
    std::sort(expected.begin(), expected.end());
    // A fixed seed keeps a failing order reproducible.
    std::mt19937 rng(7);
    std::shuffle(pairs.begin(), pairs.end(), rng);

    ContactTracker tracker;
    AllUnchanged judge;
    std::vector<ContactEvent> events;
    // Each step runs Begin, then Add for each touching pair, then Finish, which compares them with
    // the previous step. Nothing came before this one, so all pairs are enters.
    tracker.Begin();
    for (const PairContact& p : pairs) tracker.Add(p);
    tracker.Finish(events, judge);
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, ContactKind::TriggerEnter);
        EXPECT_EQ(PairKey(events[i].a.slot.index, events[i].b.slot.index), expected[i]) << "event " << i;
    }

    // The next step, again shuffled, half of them gone and one collider removed.
    std::shuffle(pairs.begin(), pairs.end(), rng);
    judge.goneIndex = 65536;
    events.clear();
    tracker.Begin();
    // Feeds the even positions only, 33 of the 66 pairs; the other 33 have ended.
    for (size_t i = 0; i < pairs.size(); i += 2) tracker.Add(pairs[i]);
    tracker.Finish(events, judge);
    std::vector<uint64_t> stays, exits;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const PairContact& p = pairs[i];
        // A pair fed again stays, even with the removed collider in it, because the judge matters
        // only for pairs that were not fed.
        if (i % 2 == 0) {
            stays.push_back(p.key);
        } else if (p.a.slot.index != 65536 && p.b.slot.index != 65536) {
            exits.push_back(p.key);
        }
    }
    // The two kinds are compared separately, while the combined list keeps the order of delivery:
    // stays and exits must be interleaved by key, not grouped by kind.
    std::vector<uint64_t> gotStays, gotExits, all;
    for (const ContactEvent& e : events) {
        uint64_t key = PairKey(e.a.slot.index, e.b.slot.index);
        all.push_back(key);
        (e.kind == ContactKind::TriggerStay ? gotStays : gotExits).push_back(key);
    }
    std::sort(stays.begin(), stays.end());
    std::sort(exits.begin(), exits.end());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(gotStays, stays);
    EXPECT_EQ(gotExits, exits) << "no leave for pairs of the removed collider";
}

TEST(ContactTracker, APairReportedTwiceInOneStepGivesOneEvent) {
    ContactTracker tracker;
    AllUnchanged judge;
    std::vector<ContactEvent> events;
    tracker.Begin();
    // The repeat comes after another pair, so the duplicates are not neighbours until the tracker
    // has sorted them.
    tracker.Add(Pair(3, 9));
    tracker.Add(Pair(1, 2));
    tracker.Add(Pair(3, 9));
    tracker.Finish(events, judge);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].a.slot.index, 1u);
    EXPECT_EQ(events[1].a.slot.index, 3u);
}

}  // namespace
}  // namespace eng::physics
