/*
 * Checks how an LED grid turns its lit LEDs into text, for the whole panel and for part of one
 * row, and that copies compare and clear independently.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "klavex/display/console/led_panel.h"

TEST(LedPanelTest, TextFormsPlaceEachLed) {
    LedPanel panel;
    panel.setLit(0, 0, true);
    panel.setLit(6, 107, true);
    panel.setLit(3, 6, true);
    EXPECT_EQ(panel.litCount(), 3);

    std::string text = panel.toText();
    ASSERT_EQ(text.size(), 7u * 109u);
    EXPECT_EQ(text[0], '#');
    EXPECT_EQ(text[3 * 109 + 6], '#');
    EXPECT_EQ(text[6 * 109 + 107], '#');
    EXPECT_EQ(std::count(text.begin(), text.end(), '#'), 3);

    // With a separator between character positions: 17 more characters a row.
    std::string spaced = panel.toText('o', ' ', '|');
    ASSERT_EQ(spaced.size(), 7u * (108u + 17u + 1u));
    // Row 3 starts at 3 * 126 = 378. Column 6 is the first of position 1, so six dark LEDs and one
    // separator come before its 'o'.
    EXPECT_EQ(spaced.substr(3 * 126, 9), "      |o ");

    EXPECT_EQ(panel.rowText(3, 4, 4), "..#.");
    EXPECT_EQ(panel.rowText(6, 105, 10), "..#") << "stops at the right edge";

    LedPanel other = panel;
    EXPECT_TRUE(other == panel);
    other.clear();
    EXPECT_FALSE(other == panel);
    EXPECT_EQ(other.litCount(), 0);
}
