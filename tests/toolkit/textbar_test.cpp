#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/platform/window/window_recorder.h"
#include "tests/toolkit/toolkit_test_host.h"
#include "toolkit/skin.h"
#include "toolkit/textbar.h"

namespace {

using platform::Colour;

TEST(TextBar, FontSizeOutsideOneToSeventyTwoIsRefused) {
    TextBar bar;
    const struct {
        int size;
        int answer;
        int stored;
    } cases[] = {{0, 0, 16}, {1, 1, 1}, {72, 1, 72}, {73, 0, 72}, {-4, 0, 72}};
    for (const auto &sizeCase : cases) {
        EXPECT_EQ(bar.setFontSize(sizeCase.size), sizeCase.answer) << sizeCase.size;
        EXPECT_EQ(bar.getFontSize(), sizeCase.stored) << sizeCase.size;
    }
}

// A pixel a person would take for this colour: mostly opaque and close to it (smoothed glyph
// edges mix the colours).
bool looksLike(Colour pixel, Colour colour) {
    return pixel.alpha >= 128 && std::abs(pixel.red - colour.red) < 48 &&
           std::abs(pixel.green - colour.green) < 48 && std::abs(pixel.blue - colour.blue) < 48;
}

// First and last columns of a picture that hold a pixel that looks like colour.
std::pair<int, int> columnsWith(const platform::Surface &picture, Colour colour) {
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); x++)
        for (int y = 0; y < picture.height(); y++)
            if (looksLike(picture.pixel(x, y), colour)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// A mid-grey window behind the bar, far from both of the bar's colours.
struct Backdrop : BaseWnd {
    int onPaint(platform::Surface &canvas) override {
        canvas.fill(Colour::rgb(0x808080));
        return 1;
    }
};

struct TextBarPicture : ToolkitTest {
    Backdrop backdrop;
    TextBar bar;
    Colour text = skin::colour("studio.textBar.text");
    Colour background = skin::colour("studio.textBar.background");
    void SetUp() override {
        ToolkitTest::SetUp();
        bar.setName("Tempo");
        backdrop.resize({0, 0, 100, 30});
        backdrop.init(&container);
        bar.resize({0, 0, 100, 30});
        bar.init(&backdrop);
    }
    platform::Surface picture() { return backdrop.getOsWindow()->grab(); }
};

TEST_F(TextBarPicture, TextStartsTwoPixelsInOrCentred) {
    platform::Size measured = platform::Surface::measureText("Tempo", 16);
    EXPECT_EQ(bar.getTextPosition(), (platform::Point{2, (30 - measured.height) / 2}));
    auto [left, right] = columnsWith(picture(), text);
    EXPECT_GE(left, 2);
    EXPECT_LE(left, 4);
    bar.setCentered(true);
    EXPECT_EQ(bar.getTextPosition().x, (100 - measured.width) / 2);
    std::tie(left, right) = columnsWith(picture(), text);
    // As much space left of the text as right of it, within the glyphs' own side bearings.
    EXPECT_NEAR(left, 99 - right, 3);
}

TEST_F(TextBarPicture, ShadowOutlineAndFillInTheBackgroundColour) {
    auto [textLeft, textRight] = columnsWith(picture(), text);
    auto [shadowLeft, shadowRight] = columnsWith(picture(), background);
    // The shadow lies one pixel right (and down): it starts after the text and ends beyond it.
    EXPECT_GT(shadowLeft, textLeft);
    EXPECT_GT(shadowRight, textRight);
    EXPECT_LE(shadowRight, textRight + 2);
    bar.setOutline(true);
    std::tie(shadowLeft, shadowRight) = columnsWith(picture(), background);
    // The outline shows on both sides.
    EXPECT_LT(shadowLeft, textLeft);
    EXPECT_GE(shadowLeft, textLeft - 2);
    EXPECT_GT(shadowRight, textRight);
    bar.setFillBackground(true);
    platform::Surface filled = picture();
    EXPECT_EQ(filled.pixel(0, 0), background);
    EXPECT_EQ(filled.pixel(99, 29), background);
    EXPECT_EQ(columnsWith(filled, text).first, textLeft);
}

TEST_F(TextBarPicture, SkinTextureIsTiledBehindTheText) {
    const platform::Surface *texture = skin::image("studio.basetexture");
    ASSERT_NE(texture, nullptr);
    bar.setUseSkinTexture(true);
    platform::Surface shown = picture();
    for (platform::Point at : {platform::Point{0, 0}, platform::Point{99, 29}, platform::Point{97, 1}})
        EXPECT_EQ(shown.pixel(at.x, at.y), texture->pixel(at.x % texture->width(), at.y % texture->height()));
}

TEST_F(TextBarPicture, EmptyNameDrawsNothing) {
    bar.setName("");
    EXPECT_EQ(countPixels(picture(), text), 0);
    EXPECT_EQ(countPixels(picture(), background), 0);
}

} // namespace
