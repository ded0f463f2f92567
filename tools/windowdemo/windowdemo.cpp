// windowdemo: shows the "Pianocorder Control" window and the three toolbar icons in a window of
// their own, without the host, so the windows can be tried and looked at.
//
//   windowdemo [--size WIDTHxHEIGHT] [--screenshot FILE.png]
//
// With --screenshot the window is drawn once, written to FILE.png as it shows, and the program
// ends; otherwise it runs until the window is closed. The control window is 350 x 200 unless
// --size gives another size. Needs a display (or QT_QPA_PLATFORM=offscreen).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "klavex/accessories/control/component_windows.h"
#include "klavex/accessories/control/control_window.h"
#include "klavex/accessories/control/gizmel_icon.h"
#include "klavex/settings/settings.h"
#include "platform/surface/surface.h"
#include "platform/window/event_loop.h"
#include "toolkit/skin.h"

namespace {

// Ends the event loop when the window is closed.
struct DemoFrame : platform::WindowProcedure {
    void windowEvent(platform::Window &, const platform::WindowEvent &event) override {
        if (event.type == platform::WindowEventType::closeRequest)
            platform::quitEventLoop(0);
        if (event.type == platform::WindowEventType::paint)
            event.canvas->fill(skin::colour("studio.textBar.background"));
    }
};

} // namespace

int main(int argc, char **argv) {
    std::string screenshot;
    int width = 350, height = 200;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
                   width <= 4000 && height <= 4000) {
            i++;
        } else {
            std::fprintf(stderr, "usage: windowdemo [--size WIDTHxHEIGHT] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    if (!platform::initEventLoop()) {
        std::fprintf(stderr, "windowdemo: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return 1;
    }
    int status = 0;
    {
        DemoFrame frame;
        platform::Window top(
            {nullptr, "windowdemo", "Pianocorder Control", {80, 80, 80 + width, 130 + height}}, &frame);
        const ComponentWindow windows[] = {CONTROL_WINDOW, PIANO_ROLL_WINDOW, SUPERSCAN_WINDOW};
        std::unique_ptr<GizmelIcon> icons[3];
        for (int i = 0; i < 3; i++) {
            icons[i] = std::make_unique<GizmelIcon>(windows[i].guid, windows[i].name, windows[i].iconImage,
                                                    windows[i].hoverImage);
            icons[i]->resize({8 + i * 50, 8, 8 + i * 50 + GizmelIcon::WIDTH, 8 + GizmelIcon::HEIGHT});
            icons[i]->init(&top);
        }
        liveTempoPercent = 120;
        liveVolumeOffset = -5;
        liveTransposeOffset = 1;
        ControlWindow control;
        control.resize({0, 50, width, 50 + height});
        control.init(&top);
        platform::processPendingEvents();
        if (screenshot.empty()) {
            status = platform::runEventLoop();
        } else if (!top.grab().savePng(screenshot)) {
            std::fprintf(stderr, "windowdemo: cannot write %s\n", screenshot.c_str());
            status = 1;
        }
    }
    platform::shutdownEventLoop();
    return status;
}
