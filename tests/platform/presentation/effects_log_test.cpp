/*
 * Fills the static effects log past its capacity and checks which events survive, in what order,
 * under which sequence numbers, and what a reader who asks for news since a given number receives.
 * The log is shared by the whole process, so the fixture empties it before each test and puts its
 * capacity back afterwards.
 */
#include "platform/presentation/effects_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace eng {
namespace {

struct EffectsLogTest : ::testing::Test {
    void SetUp() override { EffectsLog::Clear(); }
    void TearDown() override {
        EffectsLog::SetCapacity(saved);
        EffectsLog::Clear();
    }
    // Read while the fixture is constructed, before a test body can change the capacity.
    size_t saved = EffectsLog::capacity();
};

TEST_F(EffectsLogTest, KeepsTheLatestEventsInOrderAcrossManyWrapArounds) {
    struct Case {
        size_t capacity;
        int recorded;
    };
    // Covers a log that is partly filled, exactly filled, and wrapped from a few times to over a
    // hundred.
    const Case cases[] = {{1, 5}, {3, 2}, {3, 3}, {3, 10}, {8, 100}, {100, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " kept, " + std::to_string(c.recorded) + " recorded");
        EffectsLog::Clear();
        EffectsLog::SetCapacity(c.capacity);
        // Expected numbers are counted from here, so the test does not depend on Clear restarting
        // the sequence.
        const uint64_t before = EffectsLog::LastSequence();
        for (int i = 0; i < c.recorded; ++i)
            EffectsLog::Record({EffectEventKind::SoundPlay, "a sound with a long name " + std::to_string(i)});
        const auto& events = EffectsLog::Events();
        const size_t kept = std::min(c.capacity, static_cast<size_t>(c.recorded));
        ASSERT_EQ(events.size(), kept);
        EXPECT_EQ(EffectsLog::LastSequence(), before + c.recorded);
        for (size_t i = 0; i < kept; ++i) {
            // Index of the event expected in slot i. With 3 kept of 10 recorded, slot 0 holds
            // number 7 and sequence before + 8, as sequences run one ahead of the names.
            const int n = c.recorded - static_cast<int>(kept) + static_cast<int>(i);
            EXPECT_EQ(events[i].name, "a sound with a long name " + std::to_string(n));
            EXPECT_EQ(events[i].sequence, before + n + 1);
        }
        // A reader that saw up to each point gets exactly what followed, of what is kept.
        for (uint64_t seen = before; seen <= before + c.recorded; ++seen) {
            const auto since = EffectsLog::Since(seen);
            // A reader who fell behind starts at the oldest event kept. With 3 of 10, seen =
            // before + 2 gives before + 8 and three events; seen = before + 10 gives before + 11
            // and none.
            const uint64_t first = std::max(seen + 1, events.front().sequence);
            ASSERT_EQ(since.size(), before + c.recorded + 1 - first) << "after " << seen;
            if (!since.empty()) {
                EXPECT_EQ(since.front().sequence, first);
            }
        }
    }
}

TEST_F(EffectsLogTest, ASmallerCapacityDropsTheOldest) {
    EffectsLog::SetCapacity(10);
    for (int i = 0; i < 10; ++i) EffectsLog::Record({EffectEventKind::ParticlePlay, std::to_string(i)});
    // Shrinking from 10 to 4 keeps 6 to 9; the next record then pushes out 6.
    EffectsLog::SetCapacity(4);
    ASSERT_EQ(EffectsLog::Events().size(), 4u);
    EXPECT_EQ(EffectsLog::Events().front().name, "6");
    EffectsLog::Record({EffectEventKind::ParticleStop, "10"});
    ASSERT_EQ(EffectsLog::Events().size(), 4u);
    EXPECT_EQ(EffectsLog::Events().front().name, "7");
    EXPECT_EQ(EffectsLog::Events().back().name, "10");
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::ParticlePlay, "9"), 1u);
    // Count looks at kept events alone, so a dropped one no longer counts.
    EXPECT_EQ(EffectsLog::Count(EffectEventKind::ParticlePlay, "6"), 0u);
}

}  // namespace
}  // namespace eng
