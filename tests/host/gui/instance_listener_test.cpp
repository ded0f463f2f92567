// One window per profile: a socket another window listens on is never taken from it, a stale one
// left by a dead program is replaced, and a request alone brings the window to the front.
#include "host/gui/instance_handoff.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/window/event_loop.h"
#include "tests/support/temporary_folder.h"

namespace {

// Lets the listeners take what arrived.
void settle() {
    for (int i = 0; i < 5; i++)
        platform::processEventsFor(20);
}

TEST(InstanceListener, NeverTakesTheSocketOfALiveWindow) {
    support::TemporaryFolder folder{"studio-instance"};
    std::string path = host::instanceSocketPath(folder.path(""));
    std::optional<std::vector<std::string>> toFirst;
    host::InstanceListener first(path, [&](std::vector<std::string> inputs) { toFirst = inputs; });
    ASSERT_TRUE(first.listening());
    settle();
    {
        // A second window finds the first one listening and leaves the socket to it.
        host::InstanceListener second(
            path, [](std::vector<std::string>) { ADD_FAILURE() << "reached the second"; });
        EXPECT_FALSE(second.listening());
        settle();
        EXPECT_FALSE(toFirst) << "looking whether a window listens is no request";
    }
    // The second one's end left the socket in place: songs still reach the first window.
    ASSERT_TRUE(host::handToRunningInstance(path, {"/songs/a.mid"}));
    settle();
    ASSERT_TRUE(toFirst);
    EXPECT_EQ(*toFirst, std::vector<std::string>{"/songs/a.mid"});
    // Without songs the request alone arrives, so the window comes to the front.
    toFirst.reset();
    ASSERT_TRUE(host::handToRunningInstance(path, {}));
    settle();
    ASSERT_TRUE(toFirst);
    EXPECT_TRUE(toFirst->empty());
}

TEST(InstanceListener, ReplacesTheSocketOfADeadProgram) {
    support::TemporaryFolder folder{"studio-instance"};
    std::string path = host::instanceSocketPath(folder.path(""));
    // A socket bound and never cleaned up: nobody listens behind it.
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(stale);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(host::handToRunningInstance(path, {"/songs/a.mid"}));

    bool reached = false;
    host::InstanceListener window(path, [&](std::vector<std::string>) { reached = true; });
    EXPECT_TRUE(window.listening());
    ASSERT_TRUE(host::handToRunningInstance(path, {"/songs/a.mid"}));
    settle();
    EXPECT_TRUE(reached);
}

} // namespace
