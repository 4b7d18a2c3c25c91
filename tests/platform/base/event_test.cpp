/*
 * Checks who is called, and in what order, when an event is raised, including when subscribers
 * alter the list or raise the event again from inside a call. The callbacks write to a local log
 * or counter, which is then compared with the expected sequence.
 */
#include "platform/base/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

TEST(Event, RaiseCallsSubscribersInOrderAndUnsubscribeRemovesOne) {
    Event e;
    e.Raise();  // nobody listens: nothing happens
    std::vector<int> calls;
    Event::Id a = e.Subscribe([&] { calls.push_back(1); });
    Event::Id b = e.Subscribe([&] { calls.push_back(2); });
    e.Subscribe([&] { calls.push_back(1); });  // the same behaviour twice is two subscribers
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

    calls.clear();
    EXPECT_TRUE(e.Unsubscribe(a));
    EXPECT_FALSE(e.Unsubscribe(a)) << "already removed";
    EXPECT_FALSE(e.Unsubscribe(0));
    e.Raise();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    EXPECT_EQ(e.count(), 2u);
    EXPECT_TRUE(e.Unsubscribe(b));
    EXPECT_NE(a, b);
}

TEST(Event, ChangesDuringARaise) {
    Event e;
    std::vector<std::string> calls;
    // The callbacks capture these by reference, so they see the ids assigned further down, after
    // the first callback has been subscribed.
    Event::Id later = 0, self = 0;
    e.Subscribe([&] {
        calls.push_back("first");
        e.Unsubscribe(later);                                     // removed before its turn
        e.Subscribe([&] { calls.push_back("added in raise"); });  // waits for the next raise
    });
    self = e.Subscribe([&] {
        calls.push_back("self");
        e.Unsubscribe(self);  // removing the running one is safe
        calls.push_back("self still running");
    });
    later = e.Subscribe([&] { calls.push_back("later"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "self still running"}));

    calls.clear();
    // The first callback subscribes yet another listener here, but that one waits too, so "added
    // in raise" appears once.
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added in raise"}));
}

TEST(Event, NestedRaiseAndClearDuringRaise) {
    Event e;
    int depth = 0, calls = 0;
    e.Subscribe([&] {
        ++calls;
        // The counter lets only the first call raise again; without it the callback would recurse
        // without end.
        if (depth++ == 0) e.Raise();
    });
    e.Subscribe([&] {
        ++calls;
        e.Clear();
    });
    e.Raise();
    EXPECT_EQ(calls, 3) << "outer first, inner first and second; outer second was cleared";
    EXPECT_TRUE(e.empty());
    e.Raise();
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace eng
