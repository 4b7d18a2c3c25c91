/*
 * Exercises the block pool through its allocate and free calls and its count of spare blocks. A
 * freed block waits on a list of its size class, belonging to the thread that freed it, until that
 * thread asks for the class again or ends. Free is given the size that was asked for, so callers
 * here keep each pointer together with its size. Where the pool reports that it does not recycle,
 * the tests that depend on reuse are skipped or expect no spare blocks.
 */
#include "platform/base/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace eng {
namespace {

namespace bp = block_pool;

TEST(BlockPool, AFreedBlockServesTheNextRequestOfItsSizeClassOnly) {
    if (!bp::Recycles()) GTEST_SKIP() << "every block goes back to the heap in this build";
    struct Case {
        std::size_t first, second;
        bool shared;  // the second request gets the first's block
    };
    // The rows sit on both sides of class borders: 33, 40 and 48 share a class while 49 is in the
    // next, and 90 and 100 are in different ones. A request for 0 bytes shares the class of 1
    // byte, so it too yields a block that must be freed.
    const Case cases[] = {
        {40, 40, true},      {40, 33, true},
        {33, 48, true},      {48, 49, false},
        {16, 1, true},       {0, 1, true},
        {100, 90, false},    {2048, 2040, true},
        {2048, 2049, false}, {bp::kLargest + 1, bp::kLargest + 1, false},
    };
    for (const Case& c : cases) {
        const std::size_t spare = bp::SpareBlocks();
        void* a = bp::Allocate(c.first);
        std::memset(a, 0xab, c.first);
        bp::Free(a, c.first);
        void* b = bp::Allocate(c.second);
        std::memset(b, 0xcd, c.second);
        bp::Free(b, c.second);
        // The address is not compared for large blocks, because the heap is free to return the
        // same one again. Only the spare count tells that the pool kept nothing.
        if (c.first > bp::kLargest) {
            EXPECT_EQ(bp::SpareBlocks(), spare) << "a large block goes back to the heap";
            continue;
        }
        EXPECT_EQ(a == b, c.shared) << c.first << " then " << c.second;
        // The count may grow, since the first request of a class can find its list empty and bring
        // in new memory, but it must not shrink once both blocks are back.
        EXPECT_GE(bp::SpareBlocks(), spare) << "freed blocks wait for reuse";
    }
}

TEST(BlockPool, LiveBlocksNeverOverlapAndKeepTheirContents) {
    struct Live {
        unsigned char* p;
        std::size_t size;
        unsigned char mark;
    };
    std::vector<Live> live;
    uint32_t seed = 12345;
    auto next = [&] {
        // The sequence is fixed, so a failing step can be repeated. The low eight bits are dropped
        // because in a generator of this kind they repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const std::size_t sizes[] = {1, 8, 16, 24, 88, 184, 500, 1024, 2048, 3000};
    auto check = [](const Live& l) {
        for (std::size_t i = 0; i < l.size; ++i)
            if (l.p[i] != l.mark) return false;
        return true;
    };
    for (int step = 0; step < 4000; ++step) {
        // About one step in three frees, so the live set keeps growing and blocks of many ages are
        // held together.
        if (!live.empty() && next() % 3 == 0) {
            const std::size_t i = next() % live.size();
            ASSERT_TRUE(check(live[i])) << "a block was written while in use, step " << step;
            bp::Free(live[i].p, live[i].size);
            // The last entry fills the gap, as the order of live blocks does not matter.
            live[i] = live.back();
            live.pop_back();
            continue;
        }
        const std::size_t size = sizes[next() % std::size(sizes)];
        auto* p = static_cast<unsigned char*>(bp::Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        // Ranges are half open, so two blocks may touch but not share a byte. The marks alone
        // would not prove this: they wrap at 256, so steps 0 and 256 write the same value.
        for (const Live& l : live)
            ASSERT_TRUE(p + size <= l.p || l.p + l.size <= p) << "a block handed out twice, step " << step;
        const auto mark = static_cast<unsigned char>(step);
        std::memset(p, mark, size);
        live.push_back({p, size, mark});
    }
    for (const Live& l : live) {
        EXPECT_TRUE(check(l));
        bp::Free(l.p, l.size);
    }
}

TEST(BlockPool, RepeatingALoadTakesNoNewBlocks) {
    if (!bp::Recycles()) GTEST_SKIP() << "every block goes back to the heap in this build";
    auto load = [] {
        std::vector<std::pair<void*, std::size_t>> blocks;
        for (std::size_t i = 0; i < 300; ++i) {
            // Sizes run from 8 up to at most 1507 and mix the classes; i = 41 gives 8 + 1517 %
            // 1500 = 25. All 300 blocks are held before any is freed, so the first run leaves
            // enough spares in each class for the second.
            const std::size_t size = 8 + (i * 37) % 1500;
            blocks.push_back({bp::Allocate(size), size});
        }
        for (auto [p, size] : blocks) bp::Free(p, size);
    };
    load();
    const std::size_t spare = bp::SpareBlocks();
    load();
    EXPECT_EQ(bp::SpareBlocks(), spare) << "the second run is served from the first one's blocks";
}

// Blocks freed on another thread wait on that thread's lists and serve its requests; its lists
// go back to the heap as it ends. (The sanitizer build checks the memory itself.)
TEST(BlockPool, BlocksMayBeFreedOnAnotherThreadAndThreadsMayEnd) {
    const bool recycles = bp::Recycles();
    std::vector<void*> taken;
    for (int i = 0; i < 50; ++i) taken.push_back(bp::Allocate(64));
    // The other thread overwrites the entries of taken, so the original addresses are kept for the
    // comparison after the join.
    const std::vector<void*> first = taken;
    const std::size_t spareHere = bp::SpareBlocks();
    std::size_t spareThere[3] = {};
    std::thread other([&] {
        for (void* p : taken) bp::Free(p, 64);
        spareThere[0] = bp::SpareBlocks();
        for (int i = 0; i < 50; ++i) taken[i] = bp::Allocate(64);  // from this thread's lists
        spareThere[1] = bp::SpareBlocks();
        // 200 bytes is not in the class of 64, whose list is empty by now, so exactly one spare
        // block is left when the thread ends.
        void* own = bp::Allocate(200);
        bp::Free(own, 200);  // left on the lists the thread gives back as it ends
        spareThere[2] = bp::SpareBlocks();
    });
    other.join();
    EXPECT_EQ(bp::SpareBlocks(), spareHere) << "the other thread's frees did not reach this thread's lists";
    if (recycles) {
        EXPECT_EQ(spareThere[0], 50u) << "the freed blocks wait on the other thread's lists";
        EXPECT_EQ(spareThere[1], 0u) << "and serve its next requests";
        EXPECT_EQ(spareThere[2], 1u);
        // Sorted because the order in which a list hands blocks back is not part of the promise.
        std::vector<void*> a = first, b = taken;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "the same blocks came back";
    } else {
        EXPECT_EQ(spareThere[2], 0u) << "nothing waits when every block goes back to the heap";
    }
    // These blocks were last handed out by a thread that has ended. They must still be writable,
    // and freeing them here adds them to this thread's lists.
    for (void* p : taken) {
        std::memset(p, 0x5a, 64);
        bp::Free(p, 64);
    }
    EXPECT_EQ(bp::SpareBlocks(), spareHere + (recycles ? 50 : 0));
}

}  // namespace
}  // namespace eng
