// drawart: draws the toolkit's default skin images and the toolbar icons as PNG files, so that
// the committed pictures can be rebuilt and changed from this source.
//
//   drawart <skin folder> <icon folder>
//
// The skin folder receives studio.seekbar.*.png and studio.basetexture.png; the icon folder the
// six 44 x 34 toolbar icons 156.png ... 161.png (each window's picture and the same with a glow).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/surface/surface.h"

using platform::Colour;
using platform::Surface;

namespace {

// Inside test of a shape at a point, in pixel units (pixel x covers x .. x + 1).
using Inside = std::function<bool(double x, double y)>;

// Blends colour with the given opacity over the pixel (straight alpha, 32 bits: B, G, R, A).
void blendPixel(Surface &surface, int x, int y, Colour colour, double opacity) {
    if (opacity <= 0 || x < 0 || y < 0 || x >= surface.width() || y >= surface.height())
        return;
    platform::LockedPixels pixels = surface.lock();
    uint8_t *pixel = pixels.pixels + y * pixels.pitch + x * 4;
    double sourceAlpha = std::min(1.0, opacity * colour.alpha / 255.0);
    double targetAlpha = pixel[3] / 255.0;
    double alpha = sourceAlpha + targetAlpha * (1 - sourceAlpha);
    const double source[3] = {double(colour.blue), double(colour.green), double(colour.red)};
    for (int channel = 0; channel < 3; channel++) {
        double mixed = (source[channel] * sourceAlpha + pixel[channel] * targetAlpha * (1 - sourceAlpha)) /
                       (alpha > 0 ? alpha : 1);
        pixel[channel] = static_cast<uint8_t>(std::lround(std::clamp(mixed, 0.0, 255.0)));
    }
    pixel[3] = static_cast<uint8_t>(std::lround(alpha * 255));
    surface.unlock();
}

// Paints a shape with 4 x 4 samples per pixel, so its edges are smooth.
void paint(Surface &surface, const Inside &inside, Colour colour) {
    for (int y = 0; y < surface.height(); y++)
        for (int x = 0; x < surface.width(); x++) {
            int hits = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
            blendPixel(surface, x, y, colour, hits / 16.0);
        }
}

Inside circle(double cx, double cy, double radius) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; };
}

Inside box(double left, double top, double right, double bottom) {
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

Inside roundedBox(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double y) {
        double cx = std::clamp(x, left + radius, right - radius);
        double cy = std::clamp(y, top + radius, bottom - radius);
        return std::hypot(x - cx, y - cy) <= radius;
    };
}

// A stroke of the given half width from (x1, y1) to (x2, y2), with round ends.
Inside stroke(double x1, double y1, double x2, double y2, double halfWidth) {
    return [=](double x, double y) {
        double dx = x2 - x1, dy = y2 - y1;
        double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= halfWidth;
    };
}

bool save(const Surface &surface, const std::string &folder, const std::string &name) {
    std::string path = folder + "/" + name;
    if (!surface.savePng(path)) {
        std::fprintf(stderr, "drawart: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// --- Skin ---------------------------------------------------------------------------------

constexpr Colour GROOVE = Colour::rgb(0x0E131B);
constexpr Colour GROOVE_EDGE = Colour::rgb(0x5A6B82);
constexpr int SLIDER_HEIGHT = 15;
constexpr int CAP_LENGTH = 4;

// The groove along a horizontal slider: a dark channel with a light lower edge, rounded at the
// ends (end: -1 left cap, 0 middle, 1 right cap).
Surface grooveImage(int end, bool vertical) {
    int length = end == 0 ? 4 : CAP_LENGTH;
    Surface image(vertical ? SLIDER_HEIGHT : length, vertical ? length : SLIDER_HEIGHT, 32);
    double top = 5.5, bottom = 9.5;
    // Along runs over the slider, across over its height; cap ends are rounded with radius 2.
    auto along = [&](Inside horizontalShape) {
        return vertical ? Inside([=](double x, double y) { return horizontalShape(y, x); }) : horizontalShape;
    };
    double left = end == -1 ? 1.0 : -4.0;
    double right = end == 1 ? length - 1.0 : length + 4.0;
    paint(image, along(roundedBox(left, top - 1, right, bottom + 1, 2.5)), GROOVE_EDGE);
    paint(image, along(roundedBox(left + 0.8, top, right - 0.8, bottom, 2)), GROOVE);
    return image;
}

Surface thumbImage(bool pressed) {
    Surface image(16, SLIDER_HEIGHT, 32);
    paint(image, roundedBox(1, 1, 15, 14, 3.5), Colour::rgb(pressed ? 0x3E5E8C : 0x2A3446));
    paint(image, roundedBox(2, 2, 14, 13, 2.5), Colour::rgb(pressed ? 0xCFE2FF : 0xA9BAD2));
    paint(image, box(7, 4, 8, 11), Colour::rgb(pressed ? 0x3E5E8C : 0x55647A));
    paint(image, box(9, 4, 10, 11), Colour::rgb(pressed ? 0x3E5E8C : 0x55647A));
    return image;
}

Surface baseTexture() {
    Surface image(8, 8, 32);
    image.fill(Colour::rgb(0x26303F));
    for (int i = 0; i < 8; i++)
        image.fillRect({i, (i * 5) % 8, i + 1, (i * 5) % 8 + 1}, Colour::rgb(0x2B3647));
    return image;
}

bool drawSkin(const std::string &folder) {
    return save(grooveImage(-1, false), folder, "studio.seekbar.left.png") &&
           save(grooveImage(0, false), folder, "studio.seekbar.middle.png") &&
           save(grooveImage(1, false), folder, "studio.seekbar.right.png") &&
           save(grooveImage(-1, true), folder, "studio.seekbar.top.png") &&
           save(grooveImage(1, true), folder, "studio.seekbar.bottom.png") &&
           save(thumbImage(false), folder, "studio.seekbar.button.nonpressed.png") &&
           save(thumbImage(true), folder, "studio.seekbar.button.pressed.png") &&
           save(baseTexture(), folder, "studio.basetexture.png");
}

// --- Toolbar icons ------------------------------------------------------------------------

constexpr int ICON_WIDTH = 44;
constexpr int ICON_HEIGHT = 34;
constexpr double CENTRE_X = 22, CENTRE_Y = 17, DIAMOND_RADIUS = 15;
constexpr Colour WHITE = Colour::rgb(0xFFFFFF);

// How far a point lies outside the diamond standing on one corner, in pixels (negative inside).
double diamondDistance(double x, double y) {
    return (std::abs(x - CENTRE_X) + std::abs(y - CENTRE_Y) - DIAMOND_RADIUS) / std::sqrt(2.0);
}

Surface diamond(bool glow) {
    Surface image(ICON_WIDTH, ICON_HEIGHT, 32);
    if (glow) {
        for (int y = 0; y < ICON_HEIGHT; y++)
            for (int x = 0; x < ICON_WIDTH; x++) {
                double distance = diamondDistance(x + 0.5, y + 0.5);
                if (distance > 0 && distance < 5)
                    blendPixel(image, x, y, Colour::rgb(0xB4B4B4), 0.75 * std::pow(1 - distance / 5, 1.5));
            }
    }
    paint(
        image, [](double x, double y) { return diamondDistance(x, y) <= 0; }, Colour::rgb(0x000000));
    paint(
        image,
        [](double x, double y) {
            double distance = diamondDistance(x, y);
            return distance <= 0 && distance > -0.9;
        },
        Colour::rgb(0x4A4A4A));
    return image;
}

// A white script capital P: a slanted stem with a curl at its foot and a round bowl.
void drawScriptP(Surface &image) {
    paint(image, stroke(21.5, 10, 19, 24.5, 1.2), WHITE);
    paint(
        image,
        [](double x, double y) {
            double distance = std::hypot((x - 23.5) / 1.15, y - 13.5);
            return distance <= 4.4 && distance >= 2.6 && !(x < 21.2 && y > 13.5);
        },
        WHITE);
    paint(
        image,
        [](double x, double y) {
            double distance = std::hypot(x - 16.8, y - 23.2);
            return distance <= 2.9 && distance >= 1.6 && y > 22.5;
        },
        WHITE);
    paint(image, stroke(17.5, 11.2, 21.5, 9.3, 0.9), WHITE);
}

// A hanging strip of perforated paper roll under its spool.
void drawPaperRoll(Surface &image) {
    paint(image, box(17, 9, 27, 27), Colour::rgb(0xF2EEDD));
    paint(image, roundedBox(14, 6, 30, 11, 2.5), Colour::rgb(0xC8C8C8));
    paint(image, box(14.5, 8, 29.5, 8.8), Colour::rgb(0x8A8A8A));
    const double holes[][2] = {{19, 13}, {23, 13.8}, {21, 16.5}, {25, 17.2}, {19, 20.3}, {23, 21}, {21, 24}};
    for (const auto &hole : holes)
        paint(image, roundedBox(hole[0] - 0.4, hole[1] - 0.6, hole[0] + 1.6, hole[1] + 0.6, 0.6),
              Colour::rgb(0x000000));
}

// A square ring of white LED dots around a glowing centre with three dots.
void drawLedRing(Surface &image) {
    for (int step = 0; step < 4; step++)
        for (double offset : {-6.0, -3.0, 0.0, 3.0}) {
            double along = offset;
            double x = 0, y = 0;
            switch (step) {
            case 0:
                x = CENTRE_X + along, y = CENTRE_Y - 6;
                break;
            case 1:
                x = CENTRE_X + 6, y = CENTRE_Y + along;
                break;
            case 2:
                x = CENTRE_X - along, y = CENTRE_Y + 6;
                break;
            default:
                x = CENTRE_X - 6, y = CENTRE_Y - along;
                break;
            }
            paint(image, circle(x + 0.5, y + 0.5, 1.0), WHITE);
        }
    for (int y = 0; y < ICON_HEIGHT; y++)
        for (int x = 0; x < ICON_WIDTH; x++) {
            double distance = std::hypot(x + 0.5 - CENTRE_X, y + 0.5 - CENTRE_Y);
            if (distance < 4)
                blendPixel(image, x, y, Colour::rgb(0xFF6A2A), 0.8 * (1 - distance / 4));
        }
    for (double dx : {-2.0, 0.0, 2.0})
        paint(image, circle(CENTRE_X + dx, CENTRE_Y + 0.5, 0.8), Colour::rgb(0xFFE0B0));
}

bool drawIcons(const std::string &folder) {
    using Picture = void (*)(Surface &);
    const struct {
        Picture picture;
        const char *normal;
        const char *glowing;
    } icons[] = {{drawScriptP, "156.png", "157.png"},
                 {drawPaperRoll, "158.png", "159.png"},
                 {drawLedRing, "160.png", "161.png"}};
    for (const auto &icon : icons)
        for (bool glow : {false, true}) {
            Surface image = diamond(glow);
            icon.picture(image);
            if (!save(image, folder, glow ? icon.glowing : icon.normal))
                return false;
        }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: drawart <skin folder> <icon folder>\n");
        return 2;
    }
    if (!drawSkin(argv[1]) || !drawIcons(argv[2]))
        return 1;
    return 0;
}
