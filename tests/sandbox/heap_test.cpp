/*
 * Checks a heap of search nodes: the order in which items come out, how an item is repositioned
 * after its cost drops, and what membership and slot numbers say after removals and a clear. Nodes
 * are made from cost pairs, added by pointer and recognised on the way out by gridX, which holds
 * their index. The item that compares greater leaves first, and that means the cheaper one.
 */
#include "sandbox/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "sandbox/node.h"

namespace {

// Nodes with the given (gCost, hCost); the grid position is the index, to tell them apart.
std::deque<Node> MakeNodes(const std::vector<std::pair<int, int>>& costs) {
    // The heap is handed pointers to these nodes. A deque does not move its elements when it grows
    // at the end, so their addresses hold, but it must outlive its use by the heap.
    std::deque<Node> nodes;
    for (size_t i = 0; i < costs.size(); i++) {
        nodes.emplace_back(true, eng::Vec3(0), static_cast<int>(i), 0);
        nodes.back().gCost = costs[i].first;
        nodes.back().hCost = costs[i].second;
    }
    return nodes;
}

std::vector<int> Drain(Heap<Node>& heap) {
    std::vector<int> order;
    while (heap.Count() > 0) order.push_back(heap.RemoveFirst()->gridX);
    return order;
}

TEST(NodeCompare, LowerFCostThenLowerHCostComparesGreater) {
    struct Case {
        std::pair<int, int> a, b;
        int expected;
    };
    const Case cases[] = {
        {{10, 20}, {10, 30}, 1},   // lower fCost
        {{10, 30}, {10, 20}, -1},  // higher fCost
        {{20, 10}, {10, 20}, 1},   // same fCost, lower hCost
        {{10, 20}, {20, 10}, -1},  // same fCost, higher hCost
        {{15, 15}, {15, 15}, 0},   // the same costs
    };
    for (const Case& c : cases) {
        std::deque<Node> n = MakeNodes({c.a, c.b});
        // The exact values 1, 0 and -1 are required, not just the sign.
        EXPECT_EQ(n[0].CompareTo(n[1]), c.expected) << c.a.first << "+" << c.a.second;
        EXPECT_EQ(n[0].fCost(), c.a.first + c.a.second);
    }
}

TEST(HeapOrder, HandsOutLowestFCostFirstAndTiesToLowerHCost) {
    // fCosts 50, 30, 40, 30, 60, 30 with hCosts making the three 30s distinct.
    std::deque<Node> nodes = MakeNodes({{20, 30}, {10, 20}, {30, 10}, {25, 5}, {0, 60}, {15, 15}});
    Heap<Node> heap(static_cast<int>(nodes.size()));
    for (Node& n : nodes) heap.Add(&n);
    EXPECT_EQ(heap.Count(), 6);
    // Nodes 3, 5 and 1 all total 30 and leave by hCost 5, 15, 20; then come the totals 40, 50 and
    // 60.
    EXPECT_EQ(Drain(heap), (std::vector<int>{3, 5, 1, 2, 0, 4}));
}

TEST(HeapOrder, MatchesASortedReferenceOverManyInsertionOrders) {
    // Distinct (fCost, hCost) pairs in scrambled orders: the heap must give the sorted order.
    for (int seed = 1; seed <= 40; seed++) {
        std::vector<std::pair<int, int>> costs;
        const int count = 5 + seed % 23;
        // Using i as the hCost means two nodes with the same fCost still differ, so there is
        // exactly one right order. For seed 1 the gCosts begin 11, 48, 32.
        for (int i = 0; i < count; i++) costs.push_back({(i * 37 + seed * 11) % 53, i});
        std::deque<Node> nodes = MakeNodes(costs);
        Heap<Node> heap(count);
        for (Node& n : nodes) heap.Add(&n);

        std::vector<int> expected(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) expected[static_cast<size_t>(i)] = i;
        // A positive CompareTo means that a leaves the heap before b, so this sorts the best item
        // to the front.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return nodes[static_cast<size_t>(a)].CompareTo(nodes[static_cast<size_t>(b)]) > 0;
        });
        EXPECT_EQ(Drain(heap), expected) << "seed " << seed;
    }
}

TEST(HeapOrder, InterleavedAddsAndRemovesKeepOrder) {
    std::deque<Node> nodes = MakeNodes({{40, 0}, {10, 0}, {30, 0}, {5, 0}, {20, 0}, {1, 0}});
    Heap<Node> heap(6);
    heap.Add(&nodes[0]);
    heap.Add(&nodes[1]);
    heap.Add(&nodes[2]);
    EXPECT_EQ(heap.RemoveFirst(), &nodes[1]);
    heap.Add(&nodes[3]);
    heap.Add(&nodes[4]);
    // Node 3 arrived after the first removal, yet at cost 5 it must overtake 20, 30 and 40, which
    // were all waiting.
    EXPECT_EQ(heap.RemoveFirst(), &nodes[3]);
    heap.Add(&nodes[5]);
    EXPECT_EQ(Drain(heap), (std::vector<int>{5, 4, 2, 0}));
}

TEST(HeapUpdate, ACheaperItemMovesUpToItsPlace) {
    std::deque<Node> nodes = MakeNodes({{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}});
    Heap<Node> heap(7);
    for (Node& n : nodes) heap.Add(&n);
    // The deepest item becomes the cheapest; without UpdateItem it would stay behind.
    nodes[6].gCost = 5;
    heap.UpdateItem(&nodes[6]);
    // The cost has to be written before UpdateItem is called, since the heap is only told about
    // the change there. At 25 the item belongs between 20 and 30, so it comes out fourth.
    nodes[4].gCost = 25;
    heap.UpdateItem(&nodes[4]);
    EXPECT_EQ(Drain(heap), (std::vector<int>{6, 0, 1, 4, 2, 3, 5}));
}

TEST(HeapMembership, ContainsOnlyItemsStillInTheHeap) {
    std::deque<Node> nodes = MakeNodes({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    Heap<Node> heap(4);
    EXPECT_FALSE(heap.Contains(&nodes[0])) << "an empty heap holds nothing";
    heap.Add(&nodes[0]);
    heap.Add(&nodes[1]);
    heap.Add(&nodes[2]);
    EXPECT_TRUE(heap.Contains(&nodes[1]));
    EXPECT_FALSE(heap.Contains(&nodes[3])) << "never added, though its index names a used slot";

    Node* first = heap.RemoveFirst();
    EXPECT_EQ(first, &nodes[0]);
    EXPECT_FALSE(heap.Contains(first)) << "a removed item keeps its old index";
    EXPECT_TRUE(heap.Contains(&nodes[2])) << "the item that moved out of the last slot";

    // Slot 1 still holds its old item after the next removal; it must not read as a member.
    heap.RemoveFirst();
    heap.RemoveFirst();
    for (const Node& n : nodes) EXPECT_FALSE(heap.Contains(&n));

    heap.Clear();
    heap.Add(&nodes[3]);
    EXPECT_TRUE(heap.Contains(&nodes[3]));
    // One slot is in use again, so node 2 must not count as a member merely because its leftover
    // index may name that slot.
    EXPECT_FALSE(heap.Contains(&nodes[2])) << "left over from before the clear";
}

TEST(HeapIndexes, EveryItemKnowsItsSlot) {
    std::deque<Node> nodes = MakeNodes({{9, 0}, {3, 0}, {7, 0}, {1, 0}, {5, 0}});
    Heap<Node> heap(5);
    for (Node& n : nodes) heap.Add(&n);
    heap.RemoveFirst();
    std::vector<int> slots;
    for (const Node& n : nodes)
        if (heap.Contains(&n)) slots.push_back(n.HeapIndex());
    // Which item sits in which slot is left open; sorting leaves only the demand that the four
    // remaining items fill slots 0 to 3 with no gap or repeat.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
