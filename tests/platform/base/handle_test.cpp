/*
 * Checks that a table lookup answers only for the handle of a slot's present occupant, and with
 * null for empty, removed or out-of-range handles. The table hands back the very pointers it was
 * given.
 */
#include "platform/base/handle.h"

#include <gtest/gtest.h>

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
    // The index alone cannot tell the two handles apart, so the generation has to differ.
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(table.Get(first), nullptr) << "stale handle must stay dead";
    EXPECT_EQ(table.Get(second), &b);
}

TEST(SlotTable, OutOfRangeHandleResolvesToNull) {
    SlotTable<int> table;
    EXPECT_EQ(table.Get(SlotId{42, 1}), nullptr);
}

}  // namespace
}  // namespace eng
