/*
 * Checks a table that hands out handles to items it refers to by pointer. A handle pairs a slot
 * index with a generation; the slot is reused after removal but the generation changes, so an old
 * handle resolves to null and not to the new item. Looking up a dead handle is allowed, while
 * removing one, or inserting null, ends the process with a message.
 */
#include "platform/base/handle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace eng {
namespace {

TEST(SlotTable, DefaultHandleIsEmptyAndResolvesToNull) {
    SlotTable<int> table;
    SlotId empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(table.Get(empty), nullptr);
}

TEST(SlotTable, ReusedSlotDoesNotReviveOldHandle) {
    SlotTable<int> table;
    int a = 1, b = 2;
    SlotId first = table.Insert(&a);
    EXPECT_EQ(table.Get(first), &a);
    table.Remove(first);
    EXPECT_EQ(table.Get(first), nullptr);
    SlotId second = table.Insert(&b);
    EXPECT_EQ(second.index, first.index) << "the freed slot is reused";
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(table.Get(first), nullptr) << "stale handle must stay dead";
    EXPECT_EQ(table.Get(second), &b);
}

// Nothing was inserted, so index 42 lies past the table's end and the lookup has to check the
// index before it reads a slot's generation.
TEST(SlotTable, OutOfRangeHandleResolvesToNull) {
    SlotTable<int> table;
    EXPECT_EQ(table.Get(SlotId{42, 1}), nullptr);
}

// Freeing what a handle no longer names would free the slot's new item, or put the slot on the
// free list twice and hand it to two items.
TEST(SlotTableDeathTest, OnlyALiveHandleIsRemovedAndOnlyAnItemInserted) {
    // In this style the death test's child runs the test binary afresh instead of continuing from
    // a bare fork, which is sounder when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(SlotTable<int>&, int&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"removed twice",
         [](SlotTable<int>& t, int& x) {
             const SlotId id = t.Insert(&x);
             t.Remove(id);
             t.Remove(id);
         },
         "removing a stale or empty handle"},
        {"removed after its slot was reused",
         [](SlotTable<int>& t, int& x) {
             const SlotId id = t.Insert(&x);
             t.Remove(id);
             // This insert takes the freed slot, so the old handle's index is live again and only
             // its generation gives it away.
             t.Insert(&x);
             t.Remove(id);
         },
         "removing a stale or empty handle"},
        {"an empty handle removed", [](SlotTable<int>& t, int&) { t.Remove(SlotId{}); },
         "removing a stale or empty handle"},
        {"a handle past the table removed",
         [](SlotTable<int>& t, int&) {
             t.Remove(SlotId{42, 1});
         },
         "removing a stale or empty handle"},
        {"null inserted", [](SlotTable<int>& t, int&) { t.Insert(nullptr); }, "cannot insert a null item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh table, and the fatal call runs in a child process, so this
        // process goes on to the next case.
        SlotTable<int> table;
        int item = 1;
        EXPECT_DEATH(c.ask(table, item), c.message);
    }
}

}  // namespace
}  // namespace eng
