// Test programs that show windows run them on Qt's offscreen platform: nothing reaches a screen,
// yet every window paints and can be grabbed as a person would see it.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/window/event_loop.h"

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    if (!platform::initEventLoop()) {
        std::fprintf(stderr, "the offscreen window system did not start\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    platform::shutdownEventLoop();
    return result;
}
