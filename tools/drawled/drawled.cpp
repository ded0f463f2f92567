// drawled: draws the picture the Superscan console shows for every lit LED: one round red LED,
// lit and glowing, on the console's dark red background, 100 x 100 pixels at 24 bits.
//
//   drawled <file.png>
//
// The console's picture is klavex/display/console/led_image/led.png, built into the component.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/surface/surface.h"

namespace {

constexpr int SIZE = 100;
constexpr double CENTRE = SIZE / 2.0;
constexpr double BODY_RADIUS = 31; // the LED's lens
constexpr double GLOW_RADIUS = 49; // where its glow has faded into the background
constexpr double BACKGROUND[3] = {18, 0, 0};

double mix(double from, double to, double amount) {
    return from + (to - from) * std::clamp(amount, 0.0, 1.0);
}

// The colour at a point (pixel units), as red, green, blue in 0..255.
void colourAt(double x, double y, double rgb[3]) {
    const double distance = std::hypot(x - CENTRE, y - CENTRE);
    // Glow: red light falling off outside the lens.
    const double glowAmount =
        distance <= BODY_RADIUS ? 1.0
                                : std::pow(1.0 - (distance - BODY_RADIUS) / (GLOW_RADIUS - BODY_RADIUS), 2.2);
    for (int channel = 0; channel < 3; channel++)
        rgb[channel] = BACKGROUND[channel];
    if (distance < GLOW_RADIUS) {
        rgb[0] = mix(BACKGROUND[0], 150, glowAmount * 0.8);
        rgb[1] = mix(BACKGROUND[1], 10, glowAmount * 0.8);
        rgb[2] = mix(BACKGROUND[2], 5, glowAmount * 0.8);
    }
    if (distance <= BODY_RADIUS) {
        // Lens: bright in the middle, deeper red at the rim.
        const double rim = distance / BODY_RADIUS;
        rgb[0] = mix(255, 205, rim * rim);
        rgb[1] = mix(92, 8, rim);
        rgb[2] = mix(60, 4, rim);
        // A soft highlight up and to the left.
        const double highlight = std::hypot(x - (CENTRE - 10), y - (CENTRE - 11)) / 11;
        if (highlight < 1) {
            const double amount = (1 - highlight) * (1 - highlight) * 0.75;
            rgb[0] = mix(rgb[0], 255, amount);
            rgb[1] = mix(rgb[1], 225, amount);
            rgb[2] = mix(rgb[2], 205, amount);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawled <file.png>\n");
        return 2;
    }
    platform::Surface image(SIZE, SIZE, 24);
    platform::LockedPixels pixels = image.lock();
    for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) {
            // 4 x 4 samples a pixel, so the lens edge is smooth.
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    double rgb[3];
                    colourAt(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, rgb);
                    for (int channel = 0; channel < 3; channel++)
                        sum[channel] += rgb[channel];
                }
            uint8_t *pixel = pixels.pixels + y * pixels.pitch + x * 3; // red, green, blue
            for (int channel = 0; channel < 3; channel++)
                pixel[channel] = static_cast<uint8_t>(std::lround(std::clamp(sum[channel] / 16, 0.0, 255.0)));
        }
    image.unlock();
    if (!image.savePng(argv[1])) {
        std::fprintf(stderr, "drawled: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
