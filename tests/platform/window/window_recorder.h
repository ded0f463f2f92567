// A window procedure that records every event it receives, for the window and toolkit tests.
#pragma once

#include <vector>

#include "platform/surface/surface.h"
#include "platform/window/window.h"

struct WindowRecorder : platform::WindowProcedure {
    std::vector<platform::WindowEvent> events;
    platform::Colour paintColour{0, 0, 0, 0}; // filled into the canvas on paint unless transparent
    std::vector<const WindowRecorder *> *destroyOrder = nullptr;

    void windowEvent(platform::Window &, const platform::WindowEvent &event) override {
        events.push_back(event);
        if (event.type == platform::WindowEventType::paint && paintColour.alpha != 0)
            event.canvas->fill(paintColour);
        if (event.type == platform::WindowEventType::destroy && destroyOrder != nullptr)
            destroyOrder->push_back(this);
    }
    std::vector<platform::WindowEvent> ofType(platform::WindowEventType type) const {
        std::vector<platform::WindowEvent> found;
        for (const platform::WindowEvent &event : events)
            if (event.type == type)
                found.push_back(event);
        return found;
    }
};

// Pixels of surface that have exactly this colour.
inline int countPixels(const platform::Surface &surface, platform::Colour colour) {
    int count = 0;
    for (int y = 0; y < surface.height(); y++)
        for (int x = 0; x < surface.width(); x++)
            if (surface.pixel(x, y) == colour)
                count++;
    return count;
}
