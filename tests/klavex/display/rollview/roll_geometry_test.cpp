#include <gtest/gtest.h>

#include "klavex/display/rollview/roll_geometry.h"

namespace {

TEST(RollGeometry, ColumnsOfAPitchOfTenPixelsGiveBarsSevenAndAHalfWide) {
    RollGeometry geometry = rollGeometry(830, 280);                    // pitch 10, rows 2 high
    EXPECT_EQ(geometry.keyTick[0], (platform::Rect{5, 139, 13, 141})); // nearest(5) .. nearest(12.5)
    EXPECT_EQ(geometry.keyTick[1], (platform::Rect{15, 139, 23, 141}));
    EXPECT_EQ(geometry.cell[0][0], (platform::Rect{5, 0, 13, 2}));
    EXPECT_EQ(geometry.cell[139][81], (platform::Rect{815, 278, 823, 280}));
    EXPECT_EQ(geometry.band, (platform::Rect{0, 133, 829, 147}));
}

TEST(RollGeometry, FractionalPitchAndRowsRoundToTheNearestPixel) {
    RollGeometry geometry = rollGeometry(361, 241); // pitch 4.349, rows 1.721
    EXPECT_EQ(geometry.keyTick[0], (platform::Rect{2, 120, 5, 122}));
    EXPECT_EQ(geometry.cell[1][1], (platform::Rect{7, 2, 10, 3}));
    EXPECT_EQ(geometry.cell[139][81], (platform::Rect{354, 239, 358, 241}));
    EXPECT_EQ(geometry.band, (platform::Rect{0, 114, 360, 126}));
    // Rows meet without a gap from the top to the bottom.
    for (int row = 1; row < RollGeometry::ROWS; row++)
        ASSERT_EQ(geometry.cell[row][0].top, geometry.cell[row - 1][0].bottom) << row;
}

TEST(RollGeometry, ColumnsShowThePedalsAndTheKeysLowestFirst) {
    EXPECT_EQ(rollColumnBit(0), 0);
    EXPECT_EQ(rollColumnBit(1), 1);
    EXPECT_EQ(rollColumnBit(2), 16);
    EXPECT_EQ(rollColumnBit(41), 55);
    EXPECT_EQ(rollColumnBit(42), 72);
    EXPECT_EQ(rollColumnBit(81), 111);
}

} // namespace
