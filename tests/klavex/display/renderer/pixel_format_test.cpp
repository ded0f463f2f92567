#include <gtest/gtest.h>

#include "klavex/display/renderer/pixel_format.h"
#include "tests/klavex/display/renderer/display_snapshot.h"

namespace {

using platform::Colour;
using platform::Surface;

TEST(PixelFormat, ColoursBecomeValuesOfEachDepth) {
    struct Case {
        Colour colour;
        int bits;
        uint32_t value;
    };
    const Case cases[] = {
        {{18, 0, 0, 255}, 16, 0x1000},      // red 18 / 8 = 2 in the top five bits
        {{220, 220, 200, 255}, 16, 0xDEF9}, // 27 << 11 | 55 << 5 | 25
        {{183, 199, 119, 255}, 16, 0xB62E}, // 22 << 11 | 49 << 5 | 14
        {{255, 255, 255, 255}, 16, 0xFFFF},   {{18, 0, 0, 255}, 24, 0x120000},
        {{159, 165, 133, 255}, 24, 0x9FA585}, {{18, 0, 0, 255}, 32, 0xFF120000},
        {{0, 0, 0, 255}, 32, 0xFF000000},     {{220, 220, 200, 255}, 8, 0},
        {{220, 220, 200, 255}, 15, 0},
    };
    for (const Case &one : cases)
        EXPECT_EQ(pixelValue(one.colour, one.bits), one.value)
            << one.bits << " bits, red " << int(one.colour.red);
}

class FillAtDepth : public testing::TestWithParam<int> {};

TEST_P(FillAtDepth, FillShowsTheColourInsideTheRectangleOnly) {
    const int bits = GetParam();
    const Colour band{183, 199, 119, 255};
    Surface surface(20, 10, bits);
    surface.fill({0, 0, 0, 255});
    ASSERT_EQ(colourFill(surface, {3, 2, 8, 5}, pixelValue(band, bits)), RenderResult::ok);
    EXPECT_EQ(surface.pixel(3, 2), shownColour(band, bits));
    EXPECT_EQ(surface.pixel(7, 4), shownColour(band, bits));
    EXPECT_EQ(surface.pixel(8, 4), (Colour{0, 0, 0, 255})) << "right edge lies outside";
    EXPECT_EQ(surface.pixel(7, 5), (Colour{0, 0, 0, 255})) << "bottom edge lies outside";
    EXPECT_EQ(surface.pixel(2, 2), (Colour{0, 0, 0, 255}));
}

TEST_P(FillAtDepth, CopyMovesPixelsUnscaled) {
    const int bits = GetParam();
    const Colour red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    Surface source(4, 3, bits), target(10, 10, bits);
    colourFill(source, source.rect(), pixelValue(red, bits));
    colourFill(source, {3, 0, 4, 3}, pixelValue(blue, bits));
    colourFill(target, target.rect(), 0);
    ASSERT_EQ(copyPixels(target, {5, 6}, source, {0, 0, 4, 3}), RenderResult::ok);
    EXPECT_EQ(target.pixel(5, 6), red);
    EXPECT_EQ(target.pixel(8, 8), blue);
    EXPECT_EQ(target.pixel(4, 6).red, 0);
    EXPECT_EQ(target.pixel(5, 9).red, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, FillAtDepth, testing::Values(16, 24, 32));

TEST(PixelFormat, RectanglesOutsideTheSurfaceAndMixedDepthsAreRefused) {
    Surface surface(10, 10, 24), other(4, 4, 32);
    surface.fill({0, 0, 0, 255});
    EXPECT_EQ(colourFill(surface, {5, 5, 11, 6}, 0xFFFFFF), RenderResult::invalidRect);
    EXPECT_EQ(colourFill(surface, {-1, 0, 3, 3}, 0xFFFFFF), RenderResult::invalidRect);
    EXPECT_EQ(surface.pixel(5, 5), (Colour{0, 0, 0, 255})) << "a refused fill changes nothing";
    EXPECT_EQ(colourFill(surface, {4, 4, 4, 9}, 0xFFFFFF), RenderResult::ok) << "an empty rectangle is fine";
    EXPECT_EQ(copyPixels(surface, {0, 0}, other, other.rect()), RenderResult::invalidPixelFormat);
    Surface same(4, 4, 24);
    EXPECT_EQ(copyPixels(surface, {7, 7}, same, same.rect()), RenderResult::invalidRect);
    Surface none;
    EXPECT_EQ(colourFill(none, {0, 0, 1, 1}, 0), RenderResult::invalidObject);
}

} // namespace
