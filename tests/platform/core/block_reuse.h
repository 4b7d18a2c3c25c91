#pragma once
// For tests of what recycles its memory through block_pool: the same load, round after round.
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

#include "platform/base/block_pool.h"

namespace eng::testing {

// Runs `round` three times on a thread of its own, whose free lists start empty: the first round
// must leave `what` waiting for reuse, and later rounds take no new blocks.
template <class Round>
void ExpectRoundsReuseBlocks(const char* what, Round&& round) {
    std::thread run([&] {
        std::size_t spareAfterFirst = 0;
        for (int i = 0; i < 3; ++i) {
            round();
            if (!block_pool::Recycles()) continue;
            if (i == 0) {
                spareAfterFirst = block_pool::SpareBlocks();
                EXPECT_GT(spareAfterFirst, 0u) << what << " wait for reuse";
            } else {
                EXPECT_EQ(block_pool::SpareBlocks(), spareAfterFirst) << "later rounds reuse the same blocks";
            }
        }
    });
    run.join();
}

}  // namespace eng::testing
