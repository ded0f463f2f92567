/*
 * Checks the pixel surface from several sides: raw memory seen through a lock, clipped fills,
 * copying, blending and scaling, PNG data and text. The usual path is to fill a surface with known
 * colours, run one operation and then read single pixels or count those of one colour. A size,
 * depth or PNG that cannot be used gives a null surface, which the caller recognises with isNull.
 */
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/surface/surface.h"
#include "tests/platform/window/window_recorder.h"

using namespace platform;

namespace {

constexpr Colour RED = Colour::rgb(0xFF0000);
constexpr Colour GREEN = Colour::rgb(0x00FF00);
constexpr Colour BLUE = Colour::rgb(0x0000FF);
constexpr Colour WHITE = Colour::rgb(0xFFFFFF);

struct DepthCase {
    int bits;
    std::vector<uint8_t> redPixelBytes; // as they lie in memory
};

class SurfaceDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(SurfaceDepth, LockShowsFilledPixelsInTheDocumentedLayout) {
    const DepthCase &depth = GetParam();
    Surface surface(7, 3, depth.bits);
    ASSERT_FALSE(surface.isNull());
    EXPECT_EQ(surface.bitsPerPixel(), depth.bits);
    surface.fill(RED);
    LockedPixels locked = surface.lock();
    ASSERT_NE(locked.pixels, nullptr);
    EXPECT_EQ(locked.bitsPerPixel, depth.bits);
    EXPECT_EQ(locked.width, 7);
    EXPECT_EQ(locked.height, 3);
    size_t bytesPerPixel = depth.redPixelBytes.size();
    // Rows may be padded, so the pitch is only bounded from below: at 24 bits, seven pixels need
    // 21 bytes.
    ASSERT_GE(static_cast<size_t>(locked.pitch), 7 * bytesPerPixel);
    // Row 2, column 6 is the last pixel of the 7 x 3 surface. Stepping by the pitch and not by the
    // width finds it in padded rows too.
    const uint8_t *lastPixel = locked.pixels + 2 * locked.pitch + 6 * bytesPerPixel;
    EXPECT_EQ(std::vector<uint8_t>(lastPixel, lastPixel + bytesPerPixel), depth.redPixelBytes);
    // Writing through the lock changes what the surface shows.
    std::memset(locked.pixels, 0, bytesPerPixel);
    surface.unlock();
    EXPECT_EQ(surface.pixel(0, 0).toRgb(), 0u);
    EXPECT_EQ(surface.pixel(1, 0), RED);
}

// Red tells the byte orders apart. At 16 bits it is 0xF800 with the low byte first; at 24 bits red
// is the first byte; at 32 bits it is the third, followed by alpha.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceDepth,
                         testing::Values(DepthCase{16, {0x00, 0xF8}}, DepthCase{24, {0xFF, 0x00, 0x00}},
                                         DepthCase{32, {0x00, 0x00, 0xFF, 0xFF}}));

TEST(Surface, UnsupportedDepthsAndSizesGiveNullSurfaces) {
    EXPECT_TRUE(Surface(4, 4, 8).isNull());
    EXPECT_TRUE(Surface(0, 4, 32).isNull());
    Surface none(4, -1, 16);
    EXPECT_TRUE(none.isNull());
    // A null surface still answers calls: the lock has no pixels, and reading a pixel gives zero
    // in all four components.
    EXPECT_EQ(none.lock().pixels, nullptr);
    none.fill(RED); // harmless
    EXPECT_EQ(none.pixel(0, 0), (Colour{0, 0, 0, 0}));
}

TEST(Surface, FillRectIsClippedToTheSurface) {
    Surface surface(10, 10, 24);
    surface.fillRect({-5, 8, 3, 20}, GREEN);
    // Right and bottom edges are exclusive, so {-5, 8, 3, 20} is cut to columns 0 to 2 and rows 8
    // to 9, which makes six pixels.
    EXPECT_EQ(countPixels(surface, GREEN), 3 * 2);
    EXPECT_EQ(surface.pixel(2, 9), GREEN);
    EXPECT_EQ(surface.pixel(3, 9), Colour::rgb(0));
}

TEST(Surface, BlitsCopyAndBlend) {
    Surface target(20, 20, 32);
    target.fill(WHITE);
    Surface source(4, 4, 32);
    source.fill(RED);
    // fillRect replaces pixels and does not blend; otherwise a fully transparent colour would
    // leave the red in place.
    source.fillRect({2, 0, 4, 4}, {0, 0, 0, 0}); // right half transparent
    target.blit(source, {10, 10});
    EXPECT_EQ(countPixels(target, RED), 2 * 4);
    EXPECT_EQ(target.pixel(10, 13), RED);
    EXPECT_EQ(target.pixel(12, 13), WHITE); // the transparent half leaves white showing
    // The source part is a single opaque pixel, so the count rises from eight to nine.
    target.blit(source, {0, 0, 1, 1}, {0, 0});
    EXPECT_EQ(countPixels(target, RED), 2 * 4 + 1);
}

TEST(Surface, StretchBlitScalesEachQuadrant) {
    Surface source(2, 2, 32);
    source.fillRect({0, 0, 1, 1}, RED);
    source.fillRect({1, 0, 2, 1}, GREEN);
    source.fillRect({0, 1, 1, 2}, BLUE);
    source.fillRect({1, 1, 2, 2}, WHITE);
    Surface target(40, 40, 16);
    // Each source pixel grows to 20 x 20, so the samples at 5 and 34 lie well away from the seams
    // at 20, where scaling could mix colours. The target has only 16 bits, which full and empty
    // channels survive unchanged.
    target.stretchBlit(source, source.rect(), {0, 0, 40, 40});
    EXPECT_EQ(target.pixel(5, 5), RED);
    EXPECT_EQ(target.pixel(34, 5), GREEN);
    EXPECT_EQ(target.pixel(5, 34), BLUE);
    EXPECT_EQ(target.pixel(34, 34), WHITE);
}

TEST(Surface, PngRoundTripKeepsPixelsAndAlpha) {
    Surface surface(5, 4, 32);
    surface.fillRect({0, 0, 5, 2}, BLUE);
    surface.fillRect({0, 2, 5, 4}, {10, 20, 30, 128});
    std::vector<uint8_t> png = surface.encodePng();
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with an eight-byte signature whose bytes 1 to 3 spell its name.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    Surface decoded = Surface::decodePng(png.data(), png.size());
    ASSERT_EQ(decoded.width(), 5);
    ASSERT_EQ(decoded.height(), 4);
    EXPECT_EQ(decoded.pixel(4, 1), BLUE);
    EXPECT_EQ(decoded.pixel(0, 3), (Colour{10, 20, 30, 128}));

    std::string path = (std::filesystem::temp_directory_path() / "surface-test.png").string();
    ASSERT_TRUE(surface.savePng(path));
    EXPECT_EQ(Surface::loadPng(path).pixel(2, 0), BLUE);
    std::filesystem::remove(path);
}

TEST(Surface, DamagedPngDataGivesANullSurface) {
    Surface surface(3, 3, 32);
    surface.fill(RED);
    std::vector<uint8_t> png = surface.encodePng();
    // Cut-off data, no data, a null pointer with a length and a missing file all have to end in
    // the same null surface.
    EXPECT_TRUE(Surface::decodePng(png.data(), png.size() / 2).isNull());
    EXPECT_TRUE(Surface::decodePng(png.data(), 0).isNull());
    EXPECT_TRUE(Surface::decodePng(nullptr, 10).isNull());
    EXPECT_TRUE(Surface::loadPng("/nonexistent/picture.png").isNull());
}

TEST(Surface, TextIsDrawnInsideItsMeasuredBox) {
    Size box = Surface::measureText("Tempo", 16);
    ASSERT_GT(box.width, 10);
    ASSERT_GT(box.height, 10);
    // Text sizes depend on the font, so only relations are checked: a longer text is wider and a
    // larger size is taller.
    EXPECT_GT(Surface::measureText("Tempo : 100%", 16).width, box.width);
    EXPECT_GT(Surface::measureText("Tempo", 32).height, box.height);
    Surface surface(100, 50, 32);
    surface.fill(WHITE);
    surface.drawText("Tempo", {20, 10}, 16, BLUE);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 100; x++) {
            // Smoothed edges mix blue with white, so whatever is not pure white counts as ink.
            if (surface.pixel(x, y) == WHITE)
                continue;
            // Smoothed glyph edges may spill one pixel past the advance.
            bool inBox = x >= 19 && x <= 20 + box.width && y >= 10 && y < 10 + box.height;
            (inBox ? inside : outside)++;
        }
    // Without this, text that drew nothing at all would pass, since it leaves nothing outside
    // either.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

} // namespace
