/*
 * Checks the console's glyph table, indexed by character code with six column bytes per glyph. A
 * few rows are compared byte for byte, and then rules that hold over the whole range are tested,
 * so that a damaged row is noticed even where no exact value is given.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "klavex/display/console/builtin_font.h"

TEST(BuiltinFontTest, TellingRows) {
    struct Case {
        int code;
        GlyphColumns columns;
    };
    // Bit 0 is the bottom row, as the underscore's 0x01 shows, and 0x40 the top one. The 0x7D of
    // '!' leaves only bit 1 dark, the gap above its dot.
    const Case cases[] = {
        {0x21, {0x00, 0x00, 0x7D, 0x00, 0x00, 0x00}}, // !
        {0x30, {0x3E, 0x45, 0x49, 0x51, 0x3E, 0x00}}, // 0
        {0x41, {0x1F, 0x24, 0x44, 0x24, 0x1F, 0x00}}, // A
        {0x5C, {0x20, 0x10, 0x08, 0x04, 0x02, 0x00}}, // backslash
        {0x5F, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01}}, // _
        {0x61, {0x02, 0x15, 0x15, 0x15, 0x0F, 0x00}}, // a
        {0x7E, {0x20, 0x40, 0x40, 0x20, 0x20, 0x40}}, // ~
    };
    for (const Case &c : cases)
        EXPECT_EQ(builtinFont[c.code], c.columns) << "code 0x" << std::hex << c.code;
}

TEST(BuiltinFontTest, BlankCodesAndPrintableShapes) {
    const GlyphColumns blank{};
    for (int code = 0; code <= 0x20; code++)
        EXPECT_EQ(builtinFont[code], blank) << code;
    EXPECT_EQ(builtinFont[0x7F], blank);

    for (int code = 0x21; code <= 0x7E; code++) {
        bool anyLit = false;
        for (int column = 0; column < 6; column++) {
            EXPECT_EQ(builtinFont[code][column] & 0x80, 0) << code; // only seven rows
            anyLit = anyLit || builtinFont[code][column] != 0;
        }
        EXPECT_TRUE(anyLit) << "code " << code << " is blank";
        // These two fill the sixth column, which otherwise stays dark to separate neighbouring
        // characters.
        if (code != '_' && code != '~') {
            EXPECT_EQ(builtinFont[code][5], 0) << "code " << code << " uses the spacing column";
        }
    }
    // Distinct letters and digits stay distinct.
    for (int a = '0'; a <= 'z'; a++)
        for (int b = a + 1; b <= 'z'; b++)
            if (std::isalnum(a) && std::isalnum(b)) {
                EXPECT_NE(builtinFont[a], builtinFont[b]) << char(a) << " and " << char(b);
            }
}
