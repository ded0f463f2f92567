// The fake host answers as the host in host/api does where the two meet: texts copied into short,
// missing or empty buffers, setting lengths, nameless settings and translations.
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FakeHost, CopiesTextsIntoBuffersAsTheHostDoes) {
    support::FakeHost host;
    host.settings["Greeting"] = "hello";
    struct Case {
        int32_t size;
        bool withBuffer;
        int32_t answer;
        const char *copied;
    };
    // The size includes the terminator: 4 leaves room for "hel", 1 for the terminator alone, and 0
    // writes nothing at all.
    for (const Case &c : {Case{16, true, 5, "hello"}, Case{4, true, 3, "hel"}, Case{1, true, 0, ""},
                          Case{0, true, 0, "untouched"}, Case{16, false, 0, nullptr}}) {
        // Refilled for each case, so a buffer left alone can be told from one set to an empty
        // text.
        char buffer[16] = "untouched";
        EXPECT_EQ(host.readSettingText("Greeting", c.withBuffer ? buffer : nullptr, c.size, "x"), c.answer)
            << c.size;
        if (c.copied != nullptr) {
            EXPECT_STREQ(buffer, c.copied) << c.size;
        }
    }
    char buffer[16];
    EXPECT_EQ(host.readSettingText("Missing", buffer, 16, "fallback"), 8);
    EXPECT_STREQ(buffer, "fallback");
    // Without a buffer the answer is 0, not the fallback's length of 8.
    EXPECT_EQ(host.getPrivateString("Missing", nullptr, 16, "fallback"), 0);
}

TEST(FakeHost, LengthsNamelessSettingsAndTranslationsAsTheHostAnswers) {
    support::FakeHost host;
    host.storeSettingText("TempoPercent", "120");
    host.storeSettingText("", "lost");
    EXPECT_EQ(host.settingTextLength("TempoPercent"), 3); // no terminator counted
    EXPECT_EQ(host.settingTextLength("Missing"), -1);
    // Looked up with count because operator[] would create the very entry that must be absent.
    EXPECT_EQ(host.settings.count(""), 0u);
    EXPECT_STREQ(host.translateText("Recurse subdirectories"), "Recurse subdirectories");
    // Both stores appear, the discarded one too, since recording does not depend on what was kept.
    // The direct look into settings adds no code.
    EXPECT_EQ(host.codes(), (std::vector<int>{HostApiCode::storeSettingText, HostApiCode::storeSettingText,
                                              HostApiCode::settingTextLength, HostApiCode::settingTextLength,
                                              HostApiCode::translateText}));
}

} // namespace
