#include <gtest/gtest.h>

#include "klavex/display/renderer/led_panel_renderer.h"

namespace {

struct GeometryCase {
    int width, height;
    int cellWidth, cellHeight;
    platform::Rect first, last; // LED (0, 0) and LED (6, 107)
};

class LedGeometryCases : public testing::TestWithParam<GeometryCase> {};

TEST_P(LedGeometryCases, PanelIsFourteenTimesAsWideAsHighAndCentredVertically) {
    const GeometryCase &expected = GetParam();
    LedGeometry geometry = ledGeometry(expected.width, expected.height);
    EXPECT_EQ(geometry.cellWidth, expected.cellWidth);
    EXPECT_EQ(geometry.cellHeight, expected.cellHeight);
    EXPECT_EQ(geometry.led(0, 0), expected.first);
    EXPECT_EQ(geometry.led(6, 107), expected.last);
    // Every LED lies inside the surface and leaves a pixel of gap to its right neighbour.
    for (int row = 0; row < LedPanel::ROWS; row++)
        for (int column = 0; column < LedPanel::COLUMNS; column++) {
            const platform::Rect &led = geometry.led(row, column);
            ASSERT_GE(led.left, 0);
            ASSERT_LE(led.right, expected.width);
            ASSERT_LE(led.bottom, expected.height);
            if (column > 0) {
                ASSERT_LE(geometry.led(row, column - 1).right, led.left);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LedGeometryCases,
    testing::Values(
        // 1400 x 300: panel 100 high, 100 from the top; cells 12.96 x 14.29.
        GeometryCase{1400, 300, 12, 14, {0, 100, 11, 113}, {1387, 186, 1398, 199}},
        // 1080 x 40: wider than 14 x 40, so the panel fills the height from the top.
        GeometryCase{1080, 40, 10, 5, {0, 0, 9, 4}, {1070, 34, 1079, 38}},
        // 1255 x 126 (a console 98 % of a 1280 screen wide): panel 89.6 high, 18.2 from the top.
        GeometryCase{1255, 126, 11, 12, {0, 18, 10, 29}, {1243, 95, 1253, 106}}));

TEST(LedGeometry, CellsOfOnePixelAreNotDrawable) {
    EXPECT_FALSE(ledGeometry(216, 10).drawable()); // 2 x 1.43 pixels
    EXPECT_FALSE(ledGeometry(100, 100).drawable());
    EXPECT_TRUE(ledGeometry(324, 100).drawable()); // 3 x 3.3 pixels
}

} // namespace
