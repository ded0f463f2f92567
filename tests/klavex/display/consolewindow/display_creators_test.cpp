// The content creators of the roll view and the console make their windows.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "klavex/accessories/control/window_creator.h"
#include "klavex/display/console/window/console_window.h"
#include "klavex/display/rollview/roll_view.h"
#include "runtime/dispatchcall.h"
#include "tests/runtime/assertion_log.h"
#include "tests/toolkit/toolkit_test_host.h"

namespace {

// A GUID from its registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
GUID guidFromText(const char *text) {
    GUID guid{};
    unsigned data2 = 0, data3 = 0, bytes[8] = {};
    EXPECT_EQ(std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &guid.Data1, &data2, &data3,
                          &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6],
                          &bytes[7]),
              11);
    guid.Data2 = static_cast<uint16_t>(data2);
    guid.Data3 = static_cast<uint16_t>(data3);
    for (int i = 0; i < 8; i++)
        guid.Data4[i] = static_cast<uint8_t>(bytes[i]);
    return guid;
}

int32_t testGuid(WindowCreator &creator, const GUID &guid) {
    int32_t words[4];
    std::memcpy(words, &guid, sizeof words);
    return dispatchCall<int32_t>(&creator, WindowCreatorCode::testGuid, -1, words[0], words[1], words[2],
                                 words[3]);
}

struct DisplayCreators : ToolkitTest {
    AssertionLog assertions;
    platform::Window screen{{nullptr, "screen", "Creators", {0, 0, 1300, 300}}};

    // Makes the window for guid, shows it, checks its count and destroys it again.
    template <class Window>
    void createsAndDestroys(WindowCreator &creator, const GUID &guid, const char *name) {
        EXPECT_EQ(testGuid(creator, guid), 1);
        Dispatchable *made = dispatchCall<Dispatchable *>(&creator, WindowCreatorCode::createByGuid, nullptr,
                                                          guid, static_cast<Dispatchable *>(nullptr));
        auto *window = dynamic_cast<Window *>(made);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->getName(), name);
        EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::windowCount, -1), 1);
        window->resize({0, 0, 1200, 240});
        EXPECT_EQ(window->init(&screen), 1);
        platform::processPendingEvents();
        EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::destroyWindow, 0, made), 1);
        EXPECT_EQ(dispatchCall<int32_t>(&creator, WindowCreatorCode::windowCount, -1), 0);
    }
};

TEST_F(DisplayCreators, PianoRollCreatorMakesTheRollView) {
    PianoRollWindowCreator creator;
    const GUID guid = guidFromText("{184C9AA2-CBF3-4613-B2AF-C59B28D0350C}");
    EXPECT_EQ(testGuid(creator, guidFromText("{6529A0D1-45F3-4B12-B9C6-6E2A42E32241}")), 0);
    createsAndDestroys<RollView>(creator, guid, "Piano Roll View");
    EXPECT_FALSE(currentRollView.isSet());
    EXPECT_TRUE(assertions.assertions().empty());
}

TEST_F(DisplayCreators, SuperscanCreatorMakesTheConsole) {
    SuperscanWindowCreator creator;
    const GUID guid = guidFromText("{6529A0D1-45F3-4B12-B9C6-6E2A42E32241}");
    EXPECT_EQ(testGuid(creator, guidFromText("{184C9AA2-CBF3-4613-B2AF-C59B28D0350C}")), 0);
    createsAndDestroys<ConsoleWindow>(creator, guid, "Superscan Display Console");
    EXPECT_FALSE(SuperscanConsole::instance.isSet());
    EXPECT_TRUE(assertions.assertions().empty());
}

} // namespace
