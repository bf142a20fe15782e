// The multicast event: a raise works on the subscribers as they stood when it began.
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Event, HandlersMayChangeTheListWhileItIsRaised) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    engine::SubscriptionId self = 0, later = 0;
    self = event.Subscribe([&](int v) {
        calls.push_back("self " + std::to_string(v));
        event.Unsubscribe(self);
    });
    event.Subscribe([&](int v) {
        calls.push_back("remover " + std::to_string(v));
        event.Unsubscribe(later);
        event.Subscribe([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    later = event.Subscribe([&](int v) { calls.push_back("later " + std::to_string(v)); });

    event.Raise(1);
    // The raise had begun with all three: the removed later handler still runs, the added one waits.
    EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "remover 1", "later 1"}));
    calls.clear();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"remover 2", "added 2"}));
}

TEST(Event, ClearStopsARaiseInProgress) {
    engine::Event<> event;
    int after = 0;
    event.Subscribe([&] { event.Clear(); });
    event.Subscribe([&] { ++after; });
    event.Raise();
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(event.HasSubscribers());
    event.Raise();
}

} // namespace
