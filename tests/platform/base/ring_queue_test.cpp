#include "platform/base/ring_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace {

// Counts the live copies, to see every element built is destroyed once.
struct Counted {
    static inline int live = 0;
    std::string text;
    explicit Counted(std::string t) : text(std::move(t)) { ++live; }
    Counted(const Counted& o) : text(o.text) { ++live; }
    Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }
};

void ExpectSame(const RingQueue<Counted>& ring, const std::deque<std::string>& model, int step) {
    ASSERT_EQ(ring.size(), model.size()) << "step " << step;
    ASSERT_EQ(ring.empty(), model.empty());
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring[i].text, model[i]) << "step " << step;
    ASSERT_TRUE(std::equal(ring.begin(), ring.end(), model.begin(), model.end(),
                           [](const Counted& c, const std::string& s) { return c.text == s; }));
    if (!model.empty()) {
        EXPECT_EQ(ring.front().text, model.front());
        EXPECT_EQ(ring.back().text, model.back());
    }
}

TEST(RingQueue, BehavesAsADequeUsedAtBothEnds) {
    // Each case: how often (in 8) a step takes from the front rather than adds at the back, and
    // whether the steps clear, copy or shrink now and then.
    struct Case {
        int popsIn8;
        bool clears, copies, shrinks;
    };
    const Case cases[] = {{0, false, false, false}, {3, false, false, false}, {4, false, true, false},
                          {5, true, false, false},  {4, false, false, true},  {7, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popsIn8);
        {
            RingQueue<Counted> ring;
            std::deque<std::string> model;
            uint32_t seed = 99;
            for (int step = 0; step < 3000; ++step) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t r = seed >> 8;
                if (c.clears && r % 501 == 0) {
                    ring.clear();
                    model.clear();
                } else if (c.copies && r % 301 == 0) {
                    RingQueue<Counted> copy = ring;
                    ExpectSame(copy, model, step);
                    ring = std::move(copy);
                } else if (c.shrinks && r % 211 == 0) {
                    ring.shrink_to_fit();
                    EXPECT_EQ(ring.capacity(), ring.size());
                } else if (!model.empty() && static_cast<int>(r % 8) < c.popsIn8) {
                    ring.pop_front();
                    model.pop_front();
                } else {
                    // Long enough to live on the heap, so a lost or doubled string shows.
                    std::string text = "element number " + std::to_string(step);
                    ring.push_back(Counted(text));
                    model.push_back(text);
                }
                ExpectSame(ring, model, step);
                ASSERT_EQ(Counted::live, static_cast<int>(model.size()));
            }
        }
        EXPECT_EQ(Counted::live, 0) << "the queue destroys what it holds";
    }
}

TEST(RingQueue, ASteadyLengthKeepsItsBuffer) {
    RingQueue<int> ring;
    for (int i = 0; i < 100; ++i) ring.push_back(i);
    const size_t capacity = ring.capacity();
    const auto base = reinterpret_cast<std::uintptr_t>(&ring.front());  // the buffer's start
    for (int i = 100; i < 10000; ++i) {
        ring.push_back(ring.front());  // the front goes to the back, as a pool hands out in turn
        ring.pop_front();
    }
    EXPECT_EQ(ring.capacity(), capacity);
    EXPECT_EQ(ring.size(), 100u);
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(&ring[i]);
        EXPECT_TRUE(at >= base && at < base + capacity * sizeof(int)) << "still in the first buffer";
        EXPECT_EQ(ring[i], static_cast<int>(i)) << "after whole turns the order is back";
    }
}

TEST(RingQueue, AddingOneOfItsOwnElementsWhileGrowing) {
    RingQueue<std::shared_ptr<int>> ring;
    ring.push_back(std::make_shared<int>(1));
    while (ring.size() < ring.capacity()) ring.push_back(std::make_shared<int>(2));
    ring.push_back(ring.front());  // the buffer grows here: the argument must be copied first
    ASSERT_TRUE(ring.back());
    EXPECT_EQ(*ring.back(), 1);
    EXPECT_EQ(ring.front().use_count(), 2);
}

// Reading or dropping past the ends would reach memory that holds no element.
TEST(RingQueueDeathTest, NothingIsReadOrDroppedPastItsEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(RingQueue<Counted>&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"an index one past the back", [](RingQueue<Counted>& q) { (void)q[q.size()]; },
         "index out of range"},
        {"the front of an empty queue",
         [](RingQueue<Counted>& q) {
             q.clear();
             (void)q.front();
         },
         "index out of range"},
        {"the back of an empty queue",
         [](RingQueue<Counted>& q) {
             q.clear();
             (void)q.back();
         },
         "index out of range"},
        {"popped once too often",
         [](RingQueue<Counted>& q) {
             while (!q.empty()) q.pop_front();
             q.pop_front();
         },
         "pop_front on an empty ring queue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingQueue<Counted> queue;
        // Wrapped round its buffer, so the ends are not where the buffer's are.
        for (int i = 0; i < 6; ++i) queue.emplace_back("x");
        for (int i = 0; i < 4; ++i) queue.pop_front();
        for (int i = 0; i < 4; ++i) queue.emplace_back("y");
        EXPECT_DEATH(c.ask(queue), c.message);
    }
}

}  // namespace
}  // namespace eng
