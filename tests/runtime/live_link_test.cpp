// The live link: calls reach the named object only, and clearing waits for a call under way.
#include "runtime/live_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
struct Target {
    int calls = 0;
};
} // namespace

TEST(LiveLink, CallsReachTheNamedObjectOnly) {
    LiveLink<Target> link;
    Target first, second;
    EXPECT_FALSE(link.with([](Target &target) { target.calls++; }));
    EXPECT_EQ(link.withOr(-1, [](Target &target) { return target.calls; }), -1);

    link.set(&first);
    EXPECT_TRUE(link.with([](Target &target) { target.calls++; }));
    EXPECT_EQ(link.withOr(-1, [](Target &target) { return target.calls; }), 1);

    // Clearing for another owner leaves the link alone; clearing for its own owner empties it.
    link.clearAndWait(&second);
    EXPECT_TRUE(link.names(&first));
    link.clearAndWait(&first);
    EXPECT_FALSE(link.isSet());
    EXPECT_FALSE(link.with([](Target &target) { target.calls++; }));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
}

TEST(LiveLink, ClearingWaitsForTheCallUnderWay) {
    LiveLink<Target> link;
    Target target;
    link.set(&target);
    std::atomic<bool> cleared{false};
    std::thread clearer;
    link.with([&](Target &) {
        clearer = std::thread([&] {
            link.clearAndWait();
            cleared = true;
        });
        // The clearer has emptied the link but must still be waiting for this call.
        while (link.isSet())
            std::this_thread::yield();
        for (int i = 0; i < 1000; i++)
            std::this_thread::yield();
        EXPECT_FALSE(cleared.load());
    });
    clearer.join();
    EXPECT_TRUE(cleared.load());
}
