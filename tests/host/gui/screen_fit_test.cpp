// A remembered or default window place is fitted to the screen: made no larger than the free area
// (its controls' minimum aside) and moved onto it.
#include "host/gui/screen_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, TheWindowIsFittedToTheScreen) {
    const QRect screen(0, 0, 800, 500); // a 1600 x 1000 screen at scale 2
    const QSize minimum(580, 300);
    struct Case {
        const char *what;
        QRect wanted, fitted;
    };
    const Case cases[] = {
        {"fits as it is", QRect(60, 60, 640, 400), QRect(60, 60, 640, 400)},
        {"larger than the screen", QRect(60, 60, 960, 600), QRect(0, 0, 800, 500)},
        {"partly off the screen", QRect(500, 300, 640, 400), QRect(160, 100, 640, 400)},
        {"off the top left", QRect(-300, -50, 640, 400), QRect(0, 0, 640, 400)},
        {"smaller than its controls", QRect(10, 10, 420, 200), QRect(10, 10, 580, 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::fittedToScreen(c.wanted, minimum, screen), c.fitted);
    }
    // A screen smaller than the controls' minimum: the minimum wins, from the screen's corner.
    EXPECT_EQ(host::fittedToScreen(QRect(50, 50, 960, 600), QSize(900, 550), screen), QRect(0, 0, 900, 550));
}

} // namespace
