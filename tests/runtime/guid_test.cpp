// GUID text forms.
#include "runtime/guid.h"
#include "runtime/host_codes.h"

#include <gtest/gtest.h>

namespace {

// Checks GUID text in both directions: guidToString writes it, nameToGuid reads it back along with
// keywords, and a round trip joins the two. In the text, the first two bytes of the final array
// form the fourth group and the other six the fifth.
const GUID SAMPLE = {0xC958D069, 0xD5A1, 0x41D0, {0x9D, 0xD8, 0x51, 0x43, 0xD2, 0x6C, 0x4A, 0x65}};

TEST(RuntimeGuidText, ToStringIsUpperCaseBracedAnd38Characters) {
    String text = guidToString(SAMPLE);
    EXPECT_STREQ(text.getValue(), "{C958D069-D5A1-41D0-9DD8-5143D26C4A65}");
    // 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(text.len(), 38);
    EXPECT_STREQ(guidToString(INVALID_GUID).getValue(), "{00000000-0000-0000-0000-000000000000}");
    char small[10];
    // Ten bytes hold nine characters and the terminator, so the text is cut, not refused.
    guidToString(SAMPLE, small, sizeof small);
    EXPECT_STREQ(small, "{C958D069");
}

TEST(RuntimeGuidText, NameToGuidReadsTextsKeywordsAndRejectsTheRest) {
    const GUID all = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const GUID playlist = {0x45F3F7C1, 0xA6F3, 0x4EE6, {0xA1, 0x5E, 0x12, 0x5E, 0x92, 0xFC, 0x3F, 0x8D}};
    const GUID library = {0x6B0EDF80, 0xC9A5, 0x11D3, {0x9F, 0x26, 0x00, 0xC0, 0x4F, 0x39, 0xFF, 0xC6}};
    const GUID qob = {0x0000000A, 0x000C, 0x0010, {0xFF, 0x7B, 0x01, 0x01, 0x42, 0x63, 0x45, 0x0C}};
    // Reading stops at "zz" but keeps the groups before it, so a damaged text gives neither
    // INVALID_GUID nor the full value.
    const GUID partial = {0xC958D069, 0xD5A1, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    // Letter case, inner spaces and the prefix are tolerated, but the braces are required: the
    // same digits without them give INVALID_GUID. Empty and null texts do too.
    struct Case {
        const char *text;
        GUID expected;
    } cases[] = {
        {"{C958D069-D5A1-41D0-9DD8-5143D26C4A65}", SAMPLE},
        {"{c958d069-d5a1-41d0-9dd8-5143d26c4a65}", SAMPLE},
        {"guid:{C958D069-D5A1-41D0-9DD8-5143D26C4A65}", SAMPLE},
        {"GUID:{C958D069-D5A1-41D0-9DD8-5143D26C4A65}", SAMPLE},
        {"  {  C958D069 - D5A1 - 41D0 - 9DD8 - 5143D26C4A65 }  ", SAMPLE},
        {"{C958D069-D5A1-zz}", partial},
        {"C958D069-D5A1-41D0-9DD8-5143D26C4A65", INVALID_GUID},
        {"@ALL@", all},
        {"guid:default", all},
        {"GUID:PL", playlist},
        {"guid:Playlist", playlist},
        {"guid:ml", library},
        {"guid:musiclibrary", library},
        {"guid:LIBRARY", library},
        {"guid:qob", qob},
        {"guid:unknown", INVALID_GUID},
        {"", INVALID_GUID},
        {nullptr, INVALID_GUID},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameToGuid(c.text), c.expected) << (c.text != nullptr ? c.text : "NULL");
    EXPECT_EQ(nameToGuid(guidToString(SAMPLE).getValue()), SAMPLE);
}

} // namespace
